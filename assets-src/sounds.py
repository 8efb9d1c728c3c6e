"""Recipes of every sound: a small synthesizer of our own writes WAV, lame makes the MP3.

Music is rendered into a circular buffer exactly one loop long (a whole number of bars):
a note that rings past the end of the loop wraps round to its start, so the last sample
flows into the first. The loop is then turned so that it starts on the quietest zero
crossing just before the first downbeat, which keeps the few silent samples that an MP3
decoder may add at the loop point from clicking. See docs/assets.md.
"""

import math
import os
import random
import struct
import subprocess
import tempfile
import wave

RATE = 44100


# --- building blocks -------------------------------------------------------------------

def midi_hz(n):
    return 440.0 * 2 ** ((n - 69) / 12)


NOTE = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """"C4", "F#3", "Bb5" -> MIDI number."""
    base = NOTE[name[0]]
    rest = name[1:]
    if rest[0] == "#":
        base += 1
        rest = rest[1:]
    elif rest[0] == "b":
        base -= 1
        rest = rest[1:]
    return 12 * (int(rest) + 1) + base


def adsr(i, n, a, d, s, r):
    """Envelope value of sample i of a note n samples long (a, d, r in samples)."""
    if i < a:
        return i / a
    if i < a + d:
        return 1 - (1 - s) * (i - a) / d
    if i < n - r:
        return s
    return max(0.0, s * (n - i) / r)


def osc(kind, phase):
    p = phase % 1.0
    if kind == "sine":
        return math.sin(2 * math.pi * p)
    if kind == "tri":
        return 4 * abs(p - 0.5) - 1
    if kind == "square":
        return 0.8 if p < 0.5 else -0.8
    if kind == "pulse":
        return 0.8 if p < 0.25 else -0.8
    if kind == "saw":
        return 2 * p - 1
    raise ValueError(kind)


def add_tone(buf, start, dur, hz, amp, kind="tri", env=(0.005, 0.08, 0.6, 0.06), vibrato=0.0, vib_rate=5.5,
             glide=0.0, wrap=False, harmonics=None):
    """Adds one tone to buf; with wrap the tail that passes the end lands at the start."""
    n = int(dur * RATE)
    a, d, s, r = (max(1, int(x * RATE)) if i != 2 else x for i, x in enumerate(env))
    s0 = int(start * RATE)
    phase = 0.0
    size = len(buf)
    for i in range(n):
        t = i / RATE
        f = hz * (1 + glide * t) * (1 + vibrato * math.sin(2 * math.pi * vib_rate * t))
        phase += f / RATE
        if harmonics:
            v = sum(h_amp * math.sin(2 * math.pi * phase * h) for h, h_amp in harmonics)
        else:
            v = osc(kind, phase)
        k = s0 + i
        if k >= size:
            if not wrap:
                break
            k %= size
        buf[k] += amp * adsr(i, n, a, d, s, r) * v


def add_noise(buf, start, dur, amp, decay, seed, lowpass=0.3, wrap=False):
    rnd = random.Random(seed)
    n = int(dur * RATE)
    s0 = int(start * RATE)
    y = 0.0
    size = len(buf)
    for i in range(n):
        y += lowpass * (rnd.uniform(-1, 1) - y)
        env = math.exp(-i / (decay * RATE)) * min(1.0, i / 40)
        k = s0 + i
        if k >= size:
            if not wrap:
                break
            k %= size
        buf[k] += amp * env * y


def add_kick(buf, start, amp, wrap=False):
    n = int(0.22 * RATE)
    s0 = int(start * RATE)
    phase = 0.0
    for i in range(n):
        t = i / RATE
        f = 50 + 90 * math.exp(-t * 30)
        phase += f / RATE
        k = s0 + i
        if k >= len(buf):
            if not wrap:
                break
            k %= len(buf)
        buf[k] += amp * math.exp(-t * 14) * min(1.0, i / 30) * math.sin(2 * math.pi * phase)


def biquad_bandpass(samples, hz, q):
    w = 2 * math.pi * hz / RATE
    alpha = math.sin(w) / (2 * q)
    b0, b1, b2 = alpha, 0.0, -alpha
    a0, a1, a2 = 1 + alpha, -2 * math.cos(w), 1 - alpha
    x1 = x2 = y1 = y2 = 0.0
    out = []
    for x in samples:
        y = (b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def normalise(buf, peak=0.89, drive=2.2):
    """Scales to the peak through a soft saturation, which lifts the quiet body of a sound
    (phones have small speakers) without hard clipping."""
    m = max(1e-9, max(abs(v) for v in buf))
    norm = math.tanh(drive)
    return [peak * math.tanh(drive * v / m) / norm for v in buf]


def fade(buf, fade_in=0.004, fade_out=0.03):
    """Short fades at both ends of an effect, so it never starts or stops with a click."""
    n = len(buf)
    fi, fo = int(fade_in * RATE), int(fade_out * RATE)
    for i in range(min(fi, n)):
        buf[i] *= i / fi
    for i in range(min(fo, n)):
        buf[n - 1 - i] *= i / fo
    return buf


def silence(seconds):
    return [0.0] * int(seconds * RATE)


# --- music -----------------------------------------------------------------------------

CHORDS = {"C": ("C", "E", "G"), "F": ("F", "A", "C"), "G": ("G", "B", "D"), "Am": ("A", "C", "E"),
          "Dm": ("D", "F", "A"), "Em": ("E", "G", "B")}


def render_loop(bpm, bars, progression, melody, style):
    beat = 60.0 / bpm
    length = int(round(bars * 4 * beat * RATE))
    buf = [0.0] * length
    for bar in range(bars):
        chord = progression[bar % len(progression)]
        root = CHORDS[chord][0]
        t0 = bar * 4 * beat
        # bass: root on 1 and 3, fifth on 2 and 4 (battle: running eighths)
        fifth = CHORDS[chord][2]
        if style == "battle":
            for e in range(8):
                n = note(root + "2") + (12 if e % 2 else 0)
                add_tone(buf, t0 + e * beat / 2, beat / 2 * 0.9, midi_hz(n), 0.22, "square",
                         env=(0.003, 0.05, 0.5, 0.03), wrap=True)
        else:
            for b, nm in enumerate((root, fifth, root, fifth)):
                n = note(nm + "2")
                if n < note("E2"):
                    n += 12
                add_tone(buf, t0 + b * beat, beat * 0.85, midi_hz(n), 0.26, "tri", env=(0.004, 0.1, 0.7, 0.05),
                         wrap=True)
        # chords: off-beat stabs (menu) or held pads (battle)
        for b in range(4):
            if style == "menu":
                for nm in CHORDS[chord]:
                    add_tone(buf, t0 + b * beat + beat / 2, beat * 0.35, midi_hz(note(nm + "4")), 0.05, "pulse",
                             env=(0.003, 0.05, 0.4, 0.04), wrap=True)
        if style == "battle":
            for nm in CHORDS[chord]:
                add_tone(buf, t0, 4 * beat, midi_hz(note(nm + "3")), 0.045, "saw", env=(0.08, 0.3, 0.6, 0.3),
                         wrap=True)
        # drums
        for b in range(4):
            tb = t0 + b * beat
            if style == "battle" or b % 2 == 0:
                add_kick(buf, tb, 0.5, wrap=True)
            if b % 2 == 1:
                add_noise(buf, tb, 0.18, 0.28, 0.05, seed=bar * 8 + b, lowpass=0.5, wrap=True)
            for h in range(2 if style == "menu" else 4):
                add_noise(buf, tb + h * beat / (2 if style == "menu" else 4), 0.05, 0.07, 0.012,
                          seed=1000 + bar * 16 + b * 4 + h, lowpass=0.95, wrap=True)
    # melody: (bar, beat, length in beats, note)
    lead = "square" if style == "battle" else "tri"
    for bar, b, ln, nm in melody:
        add_tone(buf, (bar * 4 + b) * beat, ln * beat * 0.92, midi_hz(note(nm)), 0.2 if lead == "tri" else 0.1,
                 lead, env=(0.006, 0.08, 0.65, 0.06), vibrato=0.004, wrap=True)
        # a soft echo an octave up gives the lead some sparkle
        add_tone(buf, (bar * 4 + b) * beat + beat * 0.75, ln * beat * 0.6, midi_hz(note(nm) + 12), 0.03, "sine",
                 env=(0.01, 0.1, 0.5, 0.1), wrap=True)
    return buf


def loop_start(buf, window):
    """The quietest rising zero crossing within the last `window` samples before the end."""
    n = len(buf)
    best, best_energy = 0, float("inf")
    for k in range(n - window, n):
        a, b = buf[k - 1], buf[k % n]
        if a <= 0.0 < b or (a == 0.0 and b == 0.0):
            energy = sum(abs(buf[(k + j) % n]) for j in range(-32, 32))
            if energy < best_energy:
                best, best_energy = k % n, energy
    return best


def rotate(buf, k):
    return buf[k:] + buf[:k]


def phrase(notes, start_bar):
    """notes: list of (beats, name or None); returns melody events from start_bar on."""
    out, pos = [], 0.0
    for beats, nm in notes:
        if nm:
            bar, beat = divmod(pos, 4)
            out.append((start_bar + int(bar), beat, beats, nm))
        pos += beats
    return out


def menu_music():
    a = [(1, "E5"), (1, "G5"), (1, "A5"), (1, "G5"), (1.5, "E5"), (0.5, "D5"), (2, "C5"),
         (1, "D5"), (1, "E5"), (1, "G5"), (1, "E5"), (3, "D5"), (1, None)]
    b = [(1, "C5"), (1, "E5"), (1, "F5"), (1, "A5"), (1.5, "G5"), (0.5, "E5"), (2, "C5"),
         (1, "D5"), (1, "E5"), (1, "D5"), (1, "B4"), (4, "C5")]
    mel = phrase(a, 0) + phrase(a, 4) + phrase(b, 8)
    return render_loop(120, 12, ["C", "Am", "F", "G", "C", "Am", "Dm", "G", "F", "G", "Em", "C"], mel, "menu")


def battle_music():
    a = [(0.5, "A4"), (0.5, "C5"), (0.5, "E5"), (0.5, "A5"), (1, "G5"), (1, "E5"),
         (0.5, "F5"), (0.5, "E5"), (0.5, "D5"), (0.5, "C5"), (2, "D5"),
         (0.5, "C5"), (0.5, "D5"), (0.5, "E5"), (0.5, "G5"), (1, "A5"), (1, "G5"),
         (1, "E5"), (1, "D5"), (2, "E5")]
    b = [(1, "A5"), (0.5, "G5"), (0.5, "A5"), (1, "C6"), (1, "A5"),
         (1, "G5"), (0.5, "E5"), (0.5, "G5"), (2, "D5"),
         (1, "F5"), (0.5, "E5"), (0.5, "F5"), (1, "A5"), (1, "F5"),
         (1, "E5"), (1, "D5"), (2, "E5")]
    mel = phrase(a, 0) + phrase(b, 4) + phrase(a, 8)
    return render_loop(132, 12, ["Am", "F", "C", "G", "Am", "F", "Dm", "Em", "Am", "F", "C", "G"], mel, "battle")


def music(kind):
    buf = menu_music() if kind == "menu" else battle_music()
    buf = normalise(buf, 0.85, drive=1.4)
    # start on a quiet zero crossing at most 12 ms before the first downbeat
    return rotate(buf, loop_start(buf, int(0.012 * RATE)))


# --- effects ---------------------------------------------------------------------------

def bell(buf, start, hz, amp, dur=0.9):
    add_tone(buf, start, dur, hz, amp, harmonics=((1, 1.0), (2.0, 0.35), (3.01, 0.15), (4.2, 0.08)),
             env=(0.002, dur * 0.6, 0.2, dur * 0.35))


def help_chime():
    buf = silence(1.5)
    for i, nm in enumerate(("C6", "E6", "G6", "C7")):
        bell(buf, i * 0.12, midi_hz(note(nm)), 0.35, 0.9)
    return fade(normalise(buf))


def bleat(buf, start, hz, dur, amp, seed):
    """"Baa": a buzzy tone with a fast quaver, through two vowel formants."""
    rnd = random.Random(seed)
    n = int(dur * RATE)
    raw = []
    phase = 0.0
    trem = rnd.uniform(24, 32)
    for i in range(n):
        t = i / RATE
        f = hz * (1 + 0.06 * math.exp(-t * 6) - 0.08 * t / dur) * (1 + 0.025 * math.sin(2 * math.pi * trem * t))
        phase += f / RATE
        v = osc("saw", phase) * 0.7 + osc("pulse", phase) * 0.3
        am = 0.65 + 0.35 * math.sin(2 * math.pi * trem * t)
        env = min(1.0, t / 0.04) * (1.0 if t < dur * 0.55 else max(0.0, (dur - t) / (dur * 0.45)))
        raw.append(v * am * env)
    voiced = [a + b * 0.7 for a, b in zip(biquad_bandpass(raw, rnd.uniform(750, 900), 3.0),
                                          biquad_bandpass(raw, rnd.uniform(1300, 1600), 4.0))]
    s0 = int(start * RATE)
    for i, v in enumerate(voiced):
        if s0 + i < len(buf):
            buf[s0 + i] += amp * v


def flock_bleats(count, seed):
    rnd = random.Random(seed)
    length = 0.75 + 0.12 * count ** 0.7
    buf = silence(length + 0.1)
    for k in range(count):
        start = 0.0 if k == 0 else rnd.uniform(0.0, length - 0.55)
        bleat(buf, start, rnd.uniform(260, 420) if count > 1 else 330, rnd.uniform(0.45, 0.65), 1.0 / (1 + 0.25 * k),
              seed * 100 + k)
    return fade(normalise(buf), 0.002, 0.05)


def thump():
    buf = silence(0.3)
    add_kick(buf, 0.0, 0.9)
    add_noise(buf, 0.0, 0.12, 0.35, 0.03, seed=5, lowpass=0.08)
    return fade(normalise(buf, 0.8), 0.001, 0.04)


def brass(buf, start, dur, nm, amp):
    hz = midi_hz(note(nm))
    raw = silence(dur + 0.05)
    add_tone(raw, 0, dur, hz, amp, "saw", env=(0.03, 0.1, 0.75, 0.12), vibrato=0.006)
    add_tone(raw, 0, dur, hz * 2, amp * 0.2, "square", env=(0.03, 0.1, 0.6, 0.12))
    y = 0.0
    s0 = int(start * RATE)
    for i, v in enumerate(raw):
        y += 0.18 * (v - y)  # a gentle lowpass takes the buzz off the saw
        if s0 + i < len(buf):
            buf[s0 + i] += y


def fanfare():
    buf = silence(2.2)
    for t, d, nm in ((0.0, 0.14, "G4"), (0.15, 0.14, "C5"), (0.3, 0.14, "E5"), (0.45, 0.3, "G5"),
                     (0.8, 0.14, "E5"), (0.95, 1.1, "C6")):
        brass(buf, t, d, nm, 0.5)
    for nm in ("C5", "E5", "G5"):
        brass(buf, 0.95, 1.1, nm, 0.22)
    for i, nm in enumerate(("C7", "E7", "G7")):
        bell(buf, 0.95 + i * 0.06, midi_hz(note(nm)), 0.06, 1.0)
    return fade(normalise(buf))


def applause():
    length = 3.0
    buf = silence(length)
    rnd = random.Random(77)
    for k in range(900):
        t = rnd.uniform(0, length - 0.06)
        # the crowd swells in and dies away
        swell = min(1.0, t / 0.4) * min(1.0, (length - t) / 1.2)
        if rnd.random() > swell:
            continue
        add_noise(buf, t, 0.05, rnd.uniform(0.2, 0.5), rnd.uniform(0.006, 0.012), seed=k,
                  lowpass=rnd.uniform(0.35, 0.7))
    return fade(normalise(buf, 0.8), 0.01, 0.3)


def sad_trombone():
    buf = silence(2.6)
    for t, d, nm in ((0.0, 0.42, "G3"), (0.45, 0.42, "F#3"), (0.9, 0.42, "F3")):
        brass(buf, t, d, nm, 0.5)
    hz = midi_hz(note("E3"))
    raw = silence(1.4)
    add_tone(raw, 0, 1.3, hz, 0.5, "saw", env=(0.03, 0.2, 0.8, 0.4), vibrato=0.02, vib_rate=6)
    y = 0.0
    s0 = int(1.35 * RATE)
    for i, v in enumerate(raw):
        y += 0.15 * (v - y)
        if s0 + i < len(buf):
            buf[s0 + i] += y
    return fade(normalise(buf))


def failed_jingle():
    buf = silence(1.8)
    for i, nm in enumerate(("E5", "C5", "A4", "E4")):
        bell(buf, i * 0.2, midi_hz(note(nm)), 0.35, 1.0)
    return fade(normalise(buf))


RECIPES = {
    "bg0.mp3": ("music", lambda: music("menu")),
    "bg.mp3": ("music", lambda: music("battle")),
    "help.mp3": ("effect", help_chime),
    "Sheep_1.mp3": ("effect", lambda: flock_bleats(1, 1)),
    "Sheep_2.mp3": ("effect", lambda: flock_bleats(3, 2)),
    "Sheep_3.mp3": ("effect", lambda: flock_bleats(6, 3)),
    "Sheep_4.mp3": ("effect", lambda: flock_bleats(12, 4)),
    "hit.mp3": ("effect", thump),
    "win.mp3": ("effect", fanfare),
    "applause2.mp3": ("effect", applause),
    "lose.mp3": ("effect", sad_trombone),
    "failed.mp3": ("effect", failed_jingle),
}


def write_wav(path, samples):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(v * 32767)))) for v in samples))


def build_all(out_dir, only=None):
    os.makedirs(out_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        for name, (kind, make) in RECIPES.items():
            if only and name not in only:
                continue
            wav = os.path.join(work, name[:-4] + ".wav")
            write_wav(wav, make())
            # music: 96 kbit/s mono; effects: 64 kbit/s mono. --noreplaygain and no ID3 tag keep
            # the files byte-for-byte reproducible.
            rate = "96" if kind == "music" else "64"
            subprocess.run(["lame", "--quiet", "-m", "m", "-b", rate, "--cbr", "--noreplaygain", wav,
                            os.path.join(out_dir, name)], check=True)
