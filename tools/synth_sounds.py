#!/usr/bin/env python3
"""Synthesizes the game's sound clips into assets/Resources/Sounds and HitClips (committed as data).

Run: python3 tools/synth_sounds.py [--out DIR]   (only the Python standard library is needed; DIR
defaults to assets/Resources)

Each file says that it is generated in its INFO comment (a LIST chunk after the samples).
"""
import argparse
import math
import os
import random
import struct
import wave

RATE = 22050
ROOT = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources")
NOTE = b"Written by tools/synth_sounds.py: change the generator and run it again, not this file."


def info_chunk(comment):
    """A RIFF LIST/INFO chunk with one ICMT (comment) entry, NUL-terminated and padded to even size."""
    text = comment + b"\0"
    if len(text) % 2:
        text += b"\0"
    icmt = b"ICMT" + struct.pack("<I", len(text)) + text
    return b"LIST" + struct.pack("<I", 4 + len(icmt)) + b"INFO" + icmt


def write(folder, name, samples):
    path = os.path.join(ROOT, folder, name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(max(-1, min(1, s)) * 30000)) for s in samples))
    with open(path, "r+b") as f:
        data = f.read() + info_chunk(NOTE)
        f.seek(0)
        f.write(data[:4] + struct.pack("<I", len(data) - 8) + data[8:])


def tone(freqs, seconds, decay=4.0, shape=math.sin):
    n = int(RATE * seconds)
    out = []
    for i in range(n):
        t = i / RATE
        env = math.exp(-decay * t) * min(1.0, i / 200.0)
        out.append(env * sum(shape(2 * math.pi * f * t) for f in freqs) / len(freqs))
    return out


def sweep(f0, f1, seconds, decay=2.0):
    n = int(RATE * seconds)
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        phase += 2 * math.pi * (f0 + (f1 - f0) * t) / RATE
        out.append(math.exp(-decay * t) * math.sin(phase) * min(1.0, i / 200.0))
    return out


def noise(seconds, decay=6.0, seed=1, lowpass=0.2):
    rnd = random.Random(seed)
    n = int(RATE * seconds)
    out, y = [], 0.0
    for i in range(n):
        y += lowpass * (rnd.uniform(-1, 1) - y)
        out.append(y * math.exp(-decay * i / RATE) * 2)
    return out


def engine_loop(seconds):
    # A rough engine hum that loops cleanly: whole cycles of 55 Hz and its harmonics.
    n = int(RATE * seconds)
    return [0.5 * math.sin(2 * math.pi * 55 * i / RATE) + 0.3 * math.sin(2 * math.pi * 110 * i / RATE)
            + 0.15 * math.sin(2 * math.pi * 165 * i / RATE) for i in range(n)]


def city_loop(seconds):
    rnd = random.Random(7)
    n = int(RATE * seconds)
    out, y = [], 0.0
    for i in range(n):
        y += 0.05 * (rnd.uniform(-1, 1) - y)
        hum = 0.1 * math.sin(2 * math.pi * 60 * i / RATE)
        out.append(1.5 * y + hum)
    # Cross-fade the ends so the loop has no click.
    fade = RATE // 10
    for i in range(fade):
        a = i / fade
        out[i] = out[i] * a + out[n - fade + i] * (1 - a)
    return out[: n - fade]


def clang(partials, seconds, decay=7.0):
    # A struck metal part: inharmonic partials that die away at different rates.
    n = int(RATE * seconds)
    return [sum(math.exp(-decay * (1 + k * 0.6) * i / RATE) * math.sin(2 * math.pi * f * i / RATE)
                for k, f in enumerate(partials)) / len(partials) * min(1.0, i / 30.0) for i in range(n)]


def knock(freq, seconds, seed):
    # A hollow plastic knock: a short noise burst over a quickly falling tone.
    burst = noise(seconds, decay=30, seed=seed, lowpass=0.5)
    body = sweep(freq * 1.6, freq, seconds, decay=9)
    return [0.6 * a + 0.7 * b for a, b in zip(burst, body)]


def rattle(seconds, seed):
    # Loose parts settling: a few ever weaker bursts.
    out = []
    for k, gap in enumerate((0.0, 0.07, 0.15, 0.26)):
        part = noise(0.06, decay=40, seed=seed + k, lowpass=0.35)
        start = int(gap * RATE)
        out.extend([0.0] * (start + len(part) - len(out)))
        for i, v in enumerate(part):
            out[start + i] += v * (0.8 ** k)
    return out + [0.0] * max(0, int(RATE * seconds) - len(out))


def main():
    global ROOT
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=ROOT, help="folder that receives Sounds/ and HitClips/")
    ROOT = parser.parse_args().out
    write("Sounds", "pickup", tone([880, 1320], 0.35, decay=8))
    write("Sounds", "jerrycan", sweep(300, 900, 0.4))
    write("Sounds", "checkpoint", tone([660, 990, 1320], 0.6, decay=5))
    write("Sounds", "countdown_tick", tone([440], 0.25, decay=10))
    write("Sounds", "countdown_go", tone([880, 1760], 0.6, decay=4))
    write("Sounds", "engine_start", sweep(40, 120, 1.2, decay=0.5))
    write("Sounds", "engine", engine_loop(1.0))
    write("Sounds", "city", city_loop(3.0))
    write("Sounds", "success", tone([523, 659, 784], 0.8, decay=3))
    write("Sounds", "deny", tone([180, 190], 0.35, decay=6, shape=lambda x: 1 if math.sin(x) > 0 else -1))
    write("Sounds", "click", tone([1200], 0.08, decay=40))
    write("Sounds", "coin", tone([988, 1319], 0.3, decay=9))
    write("Sounds", "horn", tone([400, 500], 0.5, decay=1, shape=lambda x: 1 if math.sin(x) > 0 else -1))
    write("Sounds", "gameover", sweep(600, 200, 1.0, decay=1.5))
    # Props knocked by cars (a random one per hit): plastic, metal, a dull thud, loose parts.
    write("HitClips", "hit1", knock(320, 0.25, seed=1))
    write("HitClips", "hit2", clang([523, 1247, 2093, 3311], 0.6))
    write("HitClips", "hit3", [a + b for a, b in zip(noise(0.3, decay=12, seed=3, lowpass=0.08), sweep(110, 45, 0.3, decay=6))])
    write("HitClips", "hit4", rattle(0.4, seed=4))


if __name__ == "__main__":
    main()
