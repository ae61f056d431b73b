#!/usr/bin/env python3
"""Looks at WAV files the way an ear would, in numbers: for lack of a listener, this is how the
game's clips and recordings are checked.

Run: python3 tools/audio_report.py clips [FOLDER ...]     one line per clip: rate, channels, length,
                                                         peak and RMS (dBFS), clipped samples,
                                                         strongest frequency, spectral centroid,
                                                         and for loops the jump at the seam
     python3 tools/audio_report.py track FILE [--window S] a recording over time: level, the
                                                         engine's fundamental (strongest peak
                                                         30-400 Hz), the squeal band (800-3200 Hz)
                                                         and the music's share (the rest)

Standard library only (a small FFT of its own).
"""
import argparse
import cmath
import math
import os
import struct
import sys
import wave

LOOPS = ("engine_small", "engine_sports", "engine_van", "engine_taxi", "tyre_squeal", "city", "menu", "drive")


def read(path):
    """Mono floats (-1..1, channels averaged), sample rate, channel count."""
    with wave.open(path, "rb") as w:
        rate, channels, width, frames = w.getframerate(), w.getnchannels(), w.getsampwidth(), w.getnframes()
        raw = w.readframes(frames)
    if width == 2:
        values = struct.unpack("<%dh" % (len(raw) // 2), raw)
        scale = 32768.0
    elif width == 1:
        values = [b - 128 for b in raw]
        scale = 128.0
    else:
        raise SystemExit(f"{path}: {8 * width}-bit samples are not read here")
    mono = [sum(values[i:i + channels]) / (channels * scale) for i in range(0, len(values), channels)]
    return mono, rate, channels, values, scale


def fft(x):
    n = len(x)
    if n == 1:
        return [complex(x[0])]
    even, odd = fft(x[0::2]), fft(x[1::2])
    tw = [cmath.exp(-2j * math.pi * k / n) * odd[k] for k in range(n // 2)]
    return [even[k] + tw[k] for k in range(n // 2)] + [even[k] - tw[k] for k in range(n // 2)]


def spectrum(x, rate, size=8192):
    """Magnitudes of a Hann-windowed block (zero-padded to `size`) and the width of a bin in Hz."""
    block = list(x[:size]) + [0.0] * max(0, size - len(x))
    window = [0.5 - 0.5 * math.cos(2 * math.pi * i / (size - 1)) for i in range(size)]
    mags = [abs(c) for c in fft([a * b for a, b in zip(block, window)])[: size // 2]]
    return mags, rate / size


def band_peak(mags, hz, lo, hi):
    a, b = max(1, int(lo / hz)), min(len(mags) - 1, int(hi / hz))
    k = max(range(a, b + 1), key=lambda i: mags[i])
    return k * hz, mags[k]


def band_energy(mags, hz, lo, hi):
    return sum(m * m for m in mags[int(lo / hz): int(hi / hz) + 1])


def db(v):
    return 20 * math.log10(max(v, 1e-9))


def clips(folders):
    for folder in folders:
        for name in sorted(os.listdir(folder)):
            if not name.endswith(".wav"):
                continue
            path = os.path.join(folder, name)
            x, rate, channels, values, scale = read(path)
            peak = max(abs(v) for v in x) if x else 0.0
            rms = math.sqrt(sum(v * v for v in x) / max(1, len(x)))
            clipped = sum(1 for v in values if abs(v) >= scale - 1)
            mid = x[len(x) // 2 - 4096: len(x) // 2 + 4096] if len(x) > 8192 else x
            mags, hz = spectrum(mid, rate)
            top, _ = band_peak(mags, hz, 20, rate / 2 - hz)
            total = sum(mags) or 1.0
            centroid = sum(i * hz * m for i, m in enumerate(mags)) / total
            line = (f"{folder}/{name}: {rate} Hz, {channels} ch, {len(x) / rate:.2f} s, peak {db(peak):.1f} dBFS, "
                    f"rms {db(rms):.1f} dBFS, clipped {clipped}, strongest {top:.0f} Hz, centroid {centroid:.0f} Hz")
            if name.startswith(LOOPS):
                # A seamless loop steps from its last sample to its first like anywhere else.
                seam = abs(x[0] - x[-1])
                rank = sum(1 for i in range(len(x) - 1) if abs(x[i + 1] - x[i]) < seam) / max(1, len(x) - 1)
                line += f", seam step larger than {100 * rank:.1f} % of steps"
            print(line)


def track(path, window):
    x, rate, _, _, _ = read(path)
    step = int(window * rate)
    print(f"{path}: {len(x) / rate:.1f} s at {rate} Hz")
    print("   time  level dBFS  engine Hz  squeal dB  music-band dB")
    for start in range(0, len(x) - 8192, step):
        block = x[start:start + 8192]
        rms = math.sqrt(sum(v * v for v in block) / len(block))
        mags, hz = spectrum(block, rate)
        f0, _ = band_peak(mags, hz, 30, 400)
        squeal = band_energy(mags, hz, 800, 3200)
        rest = band_energy(mags, hz, 3200, 8000)
        print(f"{start / rate:7.1f}  {db(rms):10.1f}  {f0:9.0f}  {10 * math.log10(squeal + 1e-12):9.1f}"
              f"  {10 * math.log10(rest + 1e-12):13.1f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="what", required=True)
    c = sub.add_parser("clips")
    c.add_argument("folders", nargs="*", default=[os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", f)
                                                  for f in ("Sounds", "HitClips", "Music")])
    t = sub.add_parser("track")
    t.add_argument("file")
    t.add_argument("--window", type=float, default=0.5)
    args = parser.parse_args()
    if args.what == "clips":
        clips(args.folders)
    else:
        track(args.file, args.window)
    return 0


if __name__ == "__main__":
    sys.exit(main())
