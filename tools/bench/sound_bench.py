#!/usr/bin/env python3
"""How much of the game's sound is clipped and how loud it is, as a sound card gets it: the
game plays in a real window under Xvfb (or the display you give it) with SDL's disk audio
driver, which writes every sample the mixer hands the device to a file, in real time.

Scenes: a busy battle (level 19, the bot playing the player's side, music on, 40 s) and one
effect alone (the tutorial's opening bells, snd/help.mp3, with the music off).

    tools/bench/sound_bench.py [--game build/release/game/lumbrix] [--before OTHER_BINARY]
                               [--seconds 40] [--keep]

Figures: samples at or past full scale (what a 16-bit device would clip), over the run and
in its worst half second; the peak; the loudness (RMS, dBFS) of the sounding part and of the
loudest half second. --before plays the same scenes with another build (today's, say) and
prints both side by side, with the differences in loudness.
"""

import argparse
import array
import math
import os
import shutil
import subprocess
import sys
import tempfile

SCREEN = "1280x720x24"
RATE = 44100  # what the game asks of the device, in frames a second
CHANNELS = 2
HALF_SECOND = RATE // 2
SOUNDING = 1e-4  # -80 dBFS: below this a frame counts as silence
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def db(value):
    return 20 * math.log10(value) if value > 0 else float("-inf")


def read_samples(path, fmt):
    """The recorded samples as floats in -1..1 (16-bit ones scaled), and the format read."""
    with open(path, "rb") as f:
        raw = f.read()
    raw = raw[: len(raw) // 4 * 4]
    if fmt == "auto":
        # A 16-bit recording read as floats gives NaNs and absurd magnitudes at once.
        probe = array.array("f", raw[: 4 * 200000])
        fmt = "f32" if all(math.isfinite(v) and abs(v) < 64 for v in probe) else "s16"
    if fmt == "f32":
        samples = array.array("f", raw)
        return list(samples), fmt
    shorts = array.array("h", raw)
    return [v / 32768.0 for v in shorts], fmt


def figures(samples):
    """Clipping and loudness of interleaved stereo samples."""
    frames = len(samples) // CHANNELS
    sounding = [i for i in range(0, frames, 64) if any(
        abs(samples[i * CHANNELS + c]) > SOUNDING for c in range(CHANNELS))]
    if not sounding:
        return None
    first = sounding[0] * CHANNELS
    last = min(len(samples), (sounding[-1] + 64) * CHANNELS)
    part = samples[first:last]
    # A float past full scale, or a 16-bit sample at either end of its range.
    clipped = [abs(v) >= 32767 / 32768 for v in part]
    worst = 0.0
    loudest = 0.0
    step = HALF_SECOND * CHANNELS
    for start in range(0, max(1, len(part) - step + 1), step):
        window = part[start:start + step]
        worst = max(worst, sum(clipped[start:start + step]) / len(window))
        loudest = max(loudest, math.sqrt(sum(v * v for v in window) / len(window)))
    return {
        "seconds": len(part) / CHANNELS / RATE,
        "clipped": sum(clipped),
        "samples": len(part),
        "worst": worst,
        "peak": max(abs(v) for v in part),
        "rms": math.sqrt(sum(v * v for v in part) / len(part)),
        "loudest": loudest,
    }


def record(game, work, name, args, script, settings, fmt):
    """Plays one scene with the disk driver; returns the figures of what it recorded."""
    data = os.path.join(work, name + ".data")
    os.makedirs(data)
    if settings:
        subprocess.run(["sqlite3", os.path.join(data, "settings.sqlite"), settings], check=True)
    script_file = os.path.join(work, name + ".txt")
    with open(script_file, "w") as f:
        f.write("\n".join(script) + "\n")
    sound = os.path.join(work, name + ".raw")
    env = dict(os.environ, SDL_AUDIODRIVER="disk", SDL_DISKAUDIOFILE=sound)
    env.pop("SDL_DISKAUDIODELAY", None)  # real time
    subprocess.run([game, "--data-dir", data, "--script", script_file, "--no-focus-pause",
                    "--assets", os.path.join(REPO, "assets")] + args,
                   env=env, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   timeout=300)
    samples, fmt = read_samples(sound, fmt)
    result = figures(samples)
    if result is not None:
        result["format"] = fmt
    return result


def store(music):
    """A settings store as a later launch finds it, with the music switch as given."""
    return ("CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, type TEXT NOT NULL CHECK "
            "(type IN ('bool','int','string')), value NOT NULL) WITHOUT ROWID; "
            "INSERT INTO settings VALUES ('isFirstTime','bool',0), ('taskFinished','int',1), "
            f"('data_lvl','int',20), ('backGroundMusic','bool',{1 if music else 0}), "
            "('sound','bool',1);")


def scenes(game, work, label, seconds, fmt):
    battle = record(game, work, label + "-battle", ["--level", "19", "--autoplay"],
                    [f"wait {seconds:g}"], store(music=True), fmt)
    single = record(game, work, label + "-effect", ["--level", "0"], ["wait 1.8"],
                    store(music=False), fmt)
    return battle, single


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--game", default="build/release/game/lumbrix")
    parser.add_argument("--before", help="another build's binary, measured the same way")
    parser.add_argument("--seconds", type=float, default=40.0, help="of the busy battle")
    parser.add_argument("--format", default="auto", choices=["auto", "f32", "s16"],
                        help="the samples the disk driver wrote (auto: told apart by reading)")
    parser.add_argument("--keep", action="store_true", help="keep the recordings")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", f"-screen 0 {SCREEN}",
                               sys.executable] + sys.argv)
    work = tempfile.mkdtemp(prefix="lumbrix-sound-bench-")
    builds = [("now", args.game)] + ([("before", args.before)] if args.before else [])
    results = {label: scenes(game, work, label, args.seconds, args.format)
               for label, game in builds}

    def row(what, text):
        print(f"{what:<52} " + "   ".join(f"{t:>16}" for t in text))

    row("", [label for label, _ in builds])
    for index, scene in ((0, "busy battle"), (1, "one effect alone")):
        for label, _ in builds:
            if results[label][index] is None:
                sys.exit(f"sound_bench: the {scene} of '{label}' recorded nothing")
        figs = [results[label][index] for label, _ in builds]
        row(f"{scene}: seconds recorded, format", [f"{f['seconds']:.1f} s, {f['format']}"
                                                   for f in figs])
        row(f"{scene}: clipped samples", [f"{100 * f['clipped'] / f['samples']:.4f} %"
                                          for f in figs])
        row(f"{scene}: clipped in the worst half second", [f"{100 * f['worst']:.2f} %"
                                                            for f in figs])
        row(f"{scene}: peak", [f"{db(f['peak']):+.2f} dBFS" for f in figs])
        row(f"{scene}: loudness (RMS of the sounding part)", [f"{db(f['rms']):+.2f} dBFS"
                                                               for f in figs])
        row(f"{scene}: loudest half second (RMS)", [f"{db(f['loudest']):+.2f} dBFS"
                                                    for f in figs])
    if args.before:
        now_battle, now_single = results["now"]
        _, before_single = results["before"]
        row("one effect: now against before", [f"{db(now_single['rms'] / before_single['rms']):+.2f} dB"])
        row("busy battle now against one effect before",
            [f"{db(now_battle['rms'] / before_single['rms']):+.2f} dB"])
    if args.keep:
        print(f"recordings in {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
