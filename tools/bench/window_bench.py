#!/usr/bin/env python3
"""What a frame costs in a real window: the game runs under Xvfb (or the display you give
it) and writes one line per pass of its window loop (--frame-log); this script reads those
lines and /proc of the game and of the X server.

Figures are CPU per presented frame, frames presented per second and peak memory, each CPU
figure also in units of one opaque full-screen 960x540 copy by the software renderer,
measured in the same run (frame_bench's BM_FullScreenCopy), so runs on other machines
compare.

    tools/bench/window_bench.py [--build build/release] [--seconds 10] [--repeat 3] [--soak 600]
                                [--runs 3]

It ends with the goals of the frame cost, each with its figure and whether it is met; with
--runs 3, everything is measured three times over and each goal's figures are summed up as
the lowest, median and highest of the runs, with the number of runs that met it.

The steady screens are also measured in the Java window (scripts/run-java.sh's program on
the same build's library; --no-java leaves it out), each beside the native one, with the
ratio of their CPU per 1/60 s.

Without a DISPLAY it starts itself again under `xvfb-run -a`.
"""

import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

SCREEN = "1280x720x24"
# Steady screens are measured after this many seconds: the swinging more-games badge draws
# its poses from kept copies from its third swing on (a swing back and forth is 2.8 s).
WARM_UP = 6.0
# The groups button of the home screen, the victory screen's replay button.
GROUPS_BUTTON = 102
REPLAY_AT = (482, 154)


def unit_us(build, benchmark="BM_FullScreenCopy"):
    """CPU time of one of frame_bench's full-screen units, in microseconds (median of three):
    BM_FullScreenCopy (an RGBA picture, converted on the way) or BM_FullScreenBlit (a plain
    blit of a picture in the frame's own pixel order)."""
    bench = os.path.join(build, "engine", "bench", "frame_bench")
    out = subprocess.run(
        [bench, f"--benchmark_filter={benchmark}$", "--benchmark_format=json",
         "--benchmark_repetitions=3", "--benchmark_report_aggregates_only=true"],
        check=True, capture_output=True, text=True).stdout
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            return b["cpu_time"]  # the benchmark reports microseconds
    raise RuntimeError("no median in frame_bench's output")


def copy_unit_us(build):
    """CPU time of one opaque 960x540 copy, in microseconds (median of three)."""
    return unit_us(build, "BM_FullScreenCopy")


def cpu_ticks(pid):
    """utime + stime of a process, in clock ticks."""
    with open(f"/proc/{pid}/stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def thread_cpu_ns(pid):
    """CPU time of all threads of a process and of SDL's audio threads, in nanoseconds (the
    scheduler's own count: finer than the clock ticks of /proc/PID/stat)."""
    total = audio = 0
    for task in os.listdir(f"/proc/{pid}/task"):
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat") as f:
                ns = int(f.read().split()[0])
            with open(f"/proc/{pid}/task/{task}/comm") as f:
                is_audio = f.read().startswith("SDLAudio")
        except OSError:
            continue  # the thread ended meanwhile
        total += ns
        audio += ns if is_audio else 0
    return total, audio


def status_kb(pid, key):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def x_server_pid():
    display = os.environ.get("DISPLAY", "")
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/cmdline", "rb") as f:
                argv = f.read().split(b"\0")
        except OSError:
            continue
        if argv and argv[0].endswith(b"Xvfb") and display.encode() in argv:
            return int(entry)
    return None


def java_command(build, args):
    """The Java window (scripts/run-java.sh without the build): the library the native runs
    use, hosted by the Java program of the same build."""
    game = os.path.join(build, "game")
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return ["java", f"-Djava.library.path={os.path.abspath(game)}",
            f"-Dlumbrix.assets={os.path.join(os.path.dirname(root), 'assets')}",
            "-cp", os.path.join(game, "lumbrix-host.jar") + ":" + os.path.join(game, "lumbrix-engine.jar"),
            "com.tarvolen.lumbrix.LumbrixActivity"] + args


class Game:
    """One run of the game in the window (the native one, or the Java one with java=True),
    with its frame log."""

    def __init__(self, build, work, name, args, renderer, java=False):
        self.log = os.path.join(work, name + ".frames")
        self.data = os.path.join(work, name + ".data")
        self.trace = os.path.join(work, name + ".trace")
        binary = os.path.join(build, "game", "lumbrix")
        env = dict(os.environ, SDL_AUDIODRIVER=os.environ.get("SDL_AUDIODRIVER", "dummy"))
        if java:
            command = java_command(build, ["--data-dir", self.data, "--frame-log", self.log] + args)
        else:
            command = [binary, "--data-dir", self.data, "--frame-log", self.log, "--trace",
                       self.trace, "--renderer", renderer] + args
        self.started = time.monotonic_ns()
        self.proc = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        self.peak_kb = 0
        self.threads = 0
        self.cpu_samples = []

    def sample(self):
        try:  # for the audio thread's share: (when, all threads' CPU, audio threads' CPU)
            self.cpu_samples.append((time.monotonic(),) + thread_cpu_ns(self.proc.pid))
        except OSError:
            pass
        self.peak_kb = max(self.peak_kb, status_kb(self.proc.pid, "VmHWM"))
        self.threads = max(self.threads, status_kb(self.proc.pid, "Threads"))
        return status_kb(self.proc.pid, "VmRSS")

    def wait(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end and self.proc.poll() is None:
            self.sample()
            time.sleep(min(0.5, max(0.0, end - time.monotonic())))

    def stop(self):
        if self.proc.poll() is None:
            self.sample()
            self.proc.terminate()  # SDL turns it into a quit: the frame log is closed
        self.proc.wait(timeout=20)
        with open(self.log + ".cpu", "w") as f:
            json.dump({"started": self.started / 1e9, "samples": self.cpu_samples}, f)
        return read_frame_log(self.log)


def read_frame_log(path):
    """The frame log's lines: wall clock, CPU, shown, transition (and the game's count for the
    frame, 0 where the log has none)."""
    rows = []
    with open(path) as f:
        for line in f:
            values = [int(v) for v in line.split()]
            rows.append(tuple(values[:4]) + (values[4] if len(values) > 4 else 0,))
    return rows


def steady(rows, skip_ns):
    """CPU per presented frame (ms), frames presented per second, the share of a core (%)
    and CPU per 1/60 s (ms), after a warm-up."""
    rows = [r for r in rows if r[0] >= rows[0][0] + skip_ns]
    shown = sum(r[2] for r in rows[1:])
    seconds = (rows[-1][0] - rows[0][0]) / 1e9
    cpu_ms = (rows[-1][1] - rows[0][1]) / 1e6
    return cpu_ms / max(1, shown), shown / seconds, cpu_ms / seconds / 10.0, cpu_ms / seconds / 60


def transition_frames(rows):
    """CPU of each frame drawn while a transition ran (ms), and of each frame in which one
    started (that one also built the next screen)."""
    running = [(b[1] - a[1]) / 1e6 for a, b in zip(rows, rows[1:]) if b[3] == 1]
    starting = [(b[1] - a[1]) / 1e6 for a, b in zip(rows, rows[1:]) if b[3] == 2]
    return running, starting


# What the frames should cost, in blits (BM_FullScreenBlit of the same run).
BATTLE_BLITS = 3.0
BATTLE_P99_BLITS = 8.0
FLOCK_US = 3.0
IDLE_BLITS = 1.0
TRANSITION_MS = 6.0
AUDIO_SHARE = 1.0  # % of the game's CPU
HEADLESS_SPEED = 20000.0
# The more-games badge swings back and forth every 2.8 s; idle figures take whole swings.
SWING = 2.8


def after_warm_up(rows, skip_ns):
    return [r for r in rows if r[0] >= rows[0][0] + skip_ns]


def battle_fit(rows):
    """Each presented frame's CPU (us) against the flocks walking in it: a line through the
    median frame of each flock count (us for a frame without flocks, us per flock; counts seen
    in fewer than 20 frames left out, each count weighed by its frames), so that the frames
    of a gesture or of a new flock, which come at any count, do not tilt it; the 99th
    percentile (us) and the flocks seen (mean, most)."""
    pairs = [((b[1] - a[1]) / 1e3, b[4]) for a, b in zip(rows, rows[1:]) if b[2] == 1]
    n = len(pairs)
    if n < 2:
        return None
    by_count = {}
    for cost, flocks in pairs:
        by_count.setdefault(flocks, []).append(cost)
    points = [(x, sorted(c)[len(c) // 2], len(c)) for x, c in by_count.items() if len(c) >= 20]
    weight = sum(w for _, _, w in points)
    if len(points) < 2:
        return None
    mean_x = sum(x * w for x, _, w in points) / weight
    mean_y = sum(y * w for _, y, w in points) / weight
    sxx = sum(w * (x - mean_x) ** 2 for x, _, w in points)
    slope = sum(w * (x - mean_x) * (y - mean_y) for x, y, w in points) / sxx if sxx > 0 else 0.0
    costs = sorted(y for y, _ in pairs)
    p99 = costs[min(n - 1, int(0.99 * n))]
    return mean_y - slope * mean_x, slope, p99, sum(x for _, x in pairs) / n, max(x for _, x in pairs)


def per_game_frame(rows):
    """CPU per 1/60 s of the game's clock (ms) over whole swings of the badge, and frames
    presented per second over them."""
    start = rows[0]
    swings = int((rows[-1][0] - start[0]) / 1e9 / SWING)
    if swings < 1:
        return None
    end_ns = start[0] + int(swings * SWING * 1e9)
    end = next(r for r in rows if r[0] >= end_ns)
    inside = [r for r in rows if start[0] < r[0] <= end[0]]
    seconds = (end[0] - start[0]) / 1e9
    return (end[1] - start[1]) / 1e6 / (seconds * 60), sum(r[2] for r in inside) / seconds


def audio_share(log_path, warm_up):
    """SDL's audio threads over the steady part of a run: % of the game's CPU, % of a core."""
    with open(log_path + ".cpu") as f:
        record = json.load(f)
    samples = [s for s in record["samples"] if s[0] - record["started"] >= warm_up]
    if len(samples) < 2 or samples[-1][1] == samples[0][1]:
        return None
    (t0, c0, a0), (t1, c1, a1) = samples[0], samples[-1]
    return 100.0 * (a1 - a0) / (c1 - c0), 100.0 * (a1 - a0) / 1e9 / (t1 - t0)


def headless_speed(build, work, runs=5):
    """Ten minutes of level 19 with the bot, headless, from process start to exit, as many
    times real time (median, lowest, highest of the runs)."""
    script = os.path.join(work, "ten-minutes.txt")
    with open(script, "w") as f:
        f.write("wait 600\n")
    binary = os.path.join(build, "game", "lumbrix")
    speeds = []
    for run in range(runs):
        data = os.path.join(work, f"headless{run}.data")
        started = time.perf_counter()
        subprocess.run([binary, "--headless", "--level", "19", "--autoplay", "--script", script,
                        "--data-dir", data], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        speeds.append(600.0 / (time.perf_counter() - started))
    speeds.sort()
    return speeds[len(speeds) // 2], speeds[0], speeds[-1]


def goal_lines(work, repeat, blit_ms, transitions, headless):
    """Each goal of the frame cost with its figure, from the steady runs' frame logs (the
    median run of each), the transitions and the headless runs."""
    lines = []
    skip = int(WARM_UP * 1e9)

    def goal(what, figure, met):
        lines.append((what, figure, met))

    battles = []
    for rep in range(repeat):
        log = os.path.join(work, f"battle{rep}.frames")
        rows = after_warm_up(read_frame_log(log), skip)
        per_frame = steady(rows, 0)[0]
        battles.append((per_frame, battle_fit(rows), audio_share(log, WARM_UP)))
    battles.sort(key=lambda b: b[0])
    per_frame, fit, audio = battles[len(battles) // 2]
    spread = f" (runs {battles[0][0] / blit_ms:.2f} to {battles[-1][0] / blit_ms:.2f})"
    goal(f"battle: CPU per presented frame <= {BATTLE_BLITS:g} blits",
         f"{per_frame / blit_ms:5.2f} blits{spread}", per_frame / blit_ms <= BATTLE_BLITS)
    if fit:
        base, slope, p99, flocks, most = fit
        goal(f"battle: per flock walking <= {FLOCK_US:g} us",
             f"{slope:5.2f} us (frame without flocks {base:.0f} us; {flocks:.1f} flocks on "
             f"average, at most {most})", slope <= FLOCK_US)
        goal(f"battle: 99th percentile frame <= {BATTLE_P99_BLITS:g} blits",
             f"{p99 / 1e3 / blit_ms:5.2f} blits ({p99 / 1e3:.3f} ms)",
             p99 / 1e3 / blit_ms <= BATTLE_P99_BLITS)
    homes = []
    for rep in range(repeat):
        log = os.path.join(work, f"home screen{rep}.frames")
        figures = per_game_frame(after_warm_up(read_frame_log(log), skip))
        if figures:
            homes.append(figures + (audio_share(log, WARM_UP),))
    if homes:
        homes.sort(key=lambda h: h[0])
        cpu, shown, home_audio = homes[len(homes) // 2]
        goal(f"idle home: CPU per 1/60 s over whole swings <= {IDLE_BLITS:g} blit",
             f"{cpu / blit_ms:5.2f} blits (runs {homes[0][0] / blit_ms:.2f} to "
             f"{homes[-1][0] / blit_ms:.2f}; {shown:.1f} frames shown a second)",
             cpu / blit_ms <= IDLE_BLITS)
    else:
        home_audio = None
    for name, share in (("battle", audio), ("idle home", home_audio)):
        if share:
            goal(f"{name}: audio thread < {AUDIO_SHARE:g} % of the game's CPU",
                 f"{share[0]:5.1f} % ({share[1]:.2f} % of a core)", share[0] < AUDIO_SHARE)
    if transitions:
        worst = max(transitions)
        goal(f"every transition frame, starting ones too, <= {TRANSITION_MS:g} ms",
             f"{worst:5.2f} ms at worst ({len(transitions)} frames)", worst <= TRANSITION_MS)
    if headless:
        speed, low, high = headless
        goal(f"headless, 10 minutes of level 19: >= {HEADLESS_SPEED:,.0f} x real time",
             f"{speed:7,.0f} x (runs {low:,.0f} to {high:,.0f})", speed >= HEADLESS_SPEED)
    return lines


def measure(args):
    """One run of every scene: the report's lines, the goals (what, figure, met) and the
    renderer the window chose."""
    unit = copy_unit_us(args.build) / 1000.0  # ms
    blit = unit_us(args.build, "BM_FullScreenBlit") / 1000.0  # ms
    xserver = x_server_pid()
    work = tempfile.mkdtemp(prefix="lumbrix-window-bench-")
    hz = os.sysconf("SC_CLK_TCK")
    report = []
    chosen = []
    goals = []

    def line(what, value):
        report.append(f"{what:<44} {value}")

    def cost(ms):
        return f"{ms:7.3f} ms = {ms / unit:5.2f} copies"

    line("one opaque 960x540 copy", f"{unit:7.3f} ms")
    line("one opaque 960x540 blit (the goals' unit)", f"{blit:7.3f} ms")
    transitions = []

    if not args.only_soak:
        # Steady screens: a busy battle with the bot, the idle home screen; each in the native
        # window and in the Java one (the same library hosted by the Java program, drawing
        # into the canvas's own window, and filling a pixel buffer the canvas shows), their
        # runs taken in turn so that all meet the same machine.
        kinds = [("", None)]
        if args.java:
            kinds += [(" (Java window)", "window"), (" (Java, pixel buffer)", "pixels")]
        for name, game_args in (("battle, level 19, bot playing", ["--level", "19", "--autoplay"]),
                                ("home screen, idle", [])):
            runs = {label: [] for label, _ in kinds}
            for rep in range(args.repeat):
                for label, surface in kinds:
                    tag = f"{name.split(',')[0]}{rep}{surface or ''}"
                    java_args = ["--surface", surface] if surface else []
                    game = Game(args.build, work, tag, game_args + java_args, args.renderer,
                                java=surface is not None)
                    x0 = cpu_ticks(xserver) if xserver else 0
                    game.wait(WARM_UP + args.seconds)
                    x1 = cpu_ticks(xserver) if xserver else 0
                    rows = game.stop()
                    per_frame, fps, share, per_tick = steady(rows, int(WARM_UP * 1e9))
                    first = next(r[0] for r in rows if r[2] == 1) - game.started
                    xvfb = (x1 - x0) / hz / (WARM_UP + args.seconds) * 100
                    runs[label].append((per_frame, fps, share, per_tick, xvfb, first,
                                        game.peak_kb, game.threads))
                    if surface is None:
                        with open(os.path.join(game.data, "log.txt")) as f:
                            chosen = [l.strip() for l in f if l.startswith("window: ")]
            medians = {}
            for label, kind_runs in runs.items():
                # The run of the median CPU per frame stands for all; the spread is given.
                kind_runs.sort()
                per_frame, fps, share, per_tick, xvfb, first, peak_kb, threads = \
                    kind_runs[len(kind_runs) // 2]
                medians[label] = per_tick
                spread = (f" (runs {kind_runs[0][0]:.3f} to {kind_runs[-1][0]:.3f})"
                          if len(kind_runs) > 1 else "")
                label = name + label
                line(label + ": CPU per presented frame", cost(per_frame) + spread)
                line(label + ": CPU per 1/60 s", cost(per_tick))
                line(label + ": frames presented per second", f"{fps:7.1f}")
                line(label + ": game process CPU", f"{share:7.1f} % of a core")
                if xserver:
                    line(label + ": Xvfb CPU", f"{xvfb:7.1f} % of a core")
                line(label + ": peak memory", f"{peak_kb / 1024:7.1f} MB, {threads} threads")
                line(label + ": first frame after start",
                     f"{first / 1e6:7.1f} ms (worst of the runs "
                     f"{max(r[5] for r in kind_runs) / 1e6:.1f})")
            for label, _ in kinds[1:]:
                line(name + label + ": CPU per 1/60 s / native's",
                     f"{medians[label] / medians['']:7.2f}")

    if not args.only_soak and not args.only_steady:
        # Transitions: home to the level groups and back (page turns), a won tutorial (tiles).
        script = os.path.join(work, "pages.txt")
        with open(script, "w") as f:
            f.write(f"wait 2\ntap #{GROUPS_BUTTON}\nwait 2\nkey back\nwait 2\n")
        game = Game(args.build, work, "pages", ["--script", script], args.renderer)
        game.wait(15)
        pages = transition_frames(game.stop())
        game = Game(args.build, work, "tiles", ["--level", "0", "--autoplay"], args.renderer)
        tiles = []
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and not tiles:
            game.wait(2)
            with open(game.trace) as f:
                tiles = [l for l in f if "transition=turnofftiles" in l]
        game.wait(3)
        tiles = transition_frames(game.stop())
        transitions = pages[0] + pages[1] + tiles[0] + tiles[1]
        for name, (frames, starts) in (("page turn", pages), ("tile turn-off", tiles)):
            if frames:
                line(f"{name} frame CPU, mean / worst ({len(frames)})",
                     f"{sum(frames) / len(frames):7.3f} / {max(frames):.3f} ms")
                line(f"{name} starting frame (builds the screen), worst",
                     f"{max(starts):7.3f} ms" if starts else "-")
            else:
                line(f"{name} frame CPU", "not reached")

        # Hidden: the window unmapped (minimising needs a window manager; unmapped, SDL reports
        # the window hidden, which the game treats the same).
        game = Game(args.build, work, "hidden", [], args.renderer)
        game.wait(2)
        window = subprocess.run(["xdotool", "search", "--sync", "--pid", str(game.proc.pid)],
                                capture_output=True, text=True).stdout.split()
        if window:
            subprocess.run(["xdotool", "windowminimize", window[0]], check=False)
            subprocess.run(["xdotool", "windowunmap", window[0]], check=False)
            game.wait(1)
            c0 = cpu_ticks(game.proc.pid)
            game.wait(10)
            c1 = cpu_ticks(game.proc.pid)
            line("minimised: game process CPU over 10 s", f"{(c1 - c0) / hz / 10 * 100:7.1f} % of a core")
        else:
            line("minimised", "window not found")
        game.stop()

    if args.soak > 0:
        # Battles back to back: every two minutes (the bot wins level 19 in one or two) a tap
        # where the victory screen has its replay button, memory sampled every 10 s. A tap
        # by position does nothing where there is no button (a battle still going on).
        script = os.path.join(work, "soak.txt")
        rounds = int(args.soak // 120) + 1
        with open(script, "w") as f:
            f.write("wait 120\ntap %d %d\nwait 1\n" % REPLAY_AT * rounds)
        game = Game(args.build, work, "soak", ["--level", "19", "--autoplay", "--script", script],
                    args.renderer)
        samples = []
        end = time.monotonic() + args.soak
        while time.monotonic() < end and game.proc.poll() is None:
            game.wait(10)
            if game.proc.poll() is None:
                samples.append(game.sample())
        game.stop()
        with open(game.trace) as f:
            battles = sum(1 for l in f if "scene replaced transition=turnofftiles" in l)
        line(f"soak {args.soak:.0f} s: resident memory first / last / max",
             f"{samples[0] / 1024:.1f} / {samples[-1] / 1024:.1f} / {max(samples) / 1024:.1f} MB"
             f" ({battles} battles decided)")
        line("soak: resident memory each minute (MB)",
             " ".join(f"{kb / 1024:.0f}" for kb in samples[::6]))

    if not args.only_soak:
        headless = headless_speed(args.build, work)
        goals = goal_lines(work, args.repeat, blit, transitions, headless)

    if args.keep:
        report.append(f"files kept in {work}")
    else:
        shutil.rmtree(work, ignore_errors=True)
    return report, goals, chosen


def first_number(figure):
    match = re.search(r"-?[\d,]+(\.\d+)?", figure)
    return float(match.group(0).replace(",", "")) if match else float("nan")


def summary(all_goals):
    """Each goal over the runs: its figure's lowest / median / highest and how many runs met it."""
    lines = [f"goals over {len(all_goals)} runs (lowest / median / highest):"]
    for i, (what, _, _) in enumerate(all_goals[0]):
        figures = sorted(first_number(run[i][1]) for run in all_goals if i < len(run))
        met = sum(1 for run in all_goals if i < len(run) and run[i][2])
        shown = " / ".join(f"{f:,.0f}" if abs(f) >= 100 else f"{f:.2f}"
                           for f in (figures[0], figures[len(figures) // 2], figures[-1]))
        lines.append(f"  {what:<66} {shown}  met in {met} of {len(all_goals)}")
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--seconds", type=float, default=10.0)
    parser.add_argument("--repeat", type=int, default=3,
                        help="runs of each steady screen; the median is reported")
    parser.add_argument("--renderer", default="auto", choices=["auto", "gl", "software"])
    parser.add_argument("--soak", type=float, default=0.0,
                        help="also play level 19 over and over for this many seconds")
    parser.add_argument("--only-soak", action="store_true", help="skip the other scenes")
    parser.add_argument("--only-steady", action="store_true",
                        help="only the steady screens (native and Java windows)")
    parser.add_argument("--no-java", dest="java", action="store_false",
                        help="leave out the Java window (a build without a JDK has none)")
    parser.add_argument("--runs", type=int, default=1,
                        help="whole runs of every scene; with more than one, each goal's figures "
                             "over them and how many met it")
    parser.add_argument("--keep", action="store_true",
                        help="keep the frame logs, traces and data folders (the folder is named)")
    args = parser.parse_args()
    if not os.environ.get("DISPLAY"):
        os.execvp("xvfb-run", ["xvfb-run", "-a", "-s", f"-screen 0 {SCREEN}",
                               sys.executable] + sys.argv)

    all_goals = []
    for run in range(args.runs):
        report, goals, chosen = measure(args)
        all_goals.append(goals)
        if args.runs > 1:
            print(f"run {run + 1} of {args.runs}")
        print(f"--renderer {args.renderer}" + (f" ({chosen[0]})" if chosen else ""))
        for r in report:
            print(r)
        if goals:
            print("goals:")
            for what, figure, met in goals:
                print(f"  {what:<66} {figure}  {'met' if met else 'NOT MET'}")
        sys.stdout.flush()
    if args.runs > 1 and all_goals[0]:
        print("\n".join(summary(all_goals)))


if __name__ == "__main__":
    main()
