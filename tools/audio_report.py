#!/usr/bin/env python3
"""Looks at WAV files the way an ear would, in numbers: for lack of a listener, this is how the
game's clips and recordings are checked.

Run: python3 tools/audio_report.py clips [FOLDER ...]     one line per clip: rate, channels, length,
                                                         peak and RMS (dBFS), clipped samples,
                                                         strongest frequency, spectral centroid,
                                                         and for loops the jump at the seam
     python3 tools/audio_report.py track FILE [--window S] [--engine CLIP] [--squeal CLIP] [--baseline S]
                                                         a recording over time: level, the low
                                                         band and the squeal band against the
                                                         first S seconds, and the playback rate
                                                         of an engine loop and how much it
                                                         sounds like the squeal (matched spectra)

Standard library only (a small FFT of its own).
"""
import argparse
import cmath
import math
import os
import struct
import sys

LOOPS = ("engine_small", "engine_sports", "engine_van", "engine_taxi", "tyre_squeal", "city", "menu", "drive")


def read(path):
    """Mono floats (-1..1, channels averaged), sample rate, channel count, raw values, full scale.
    Reads 8/16-bit PCM and 32-bit float, plain or extensible, and a recording whose header sizes
    were never filled in (the data then runs to the end of the file)."""
    with open(path, "rb") as f:
        blob = f.read()
    if blob[:4] != b"RIFF" or blob[8:12] != b"WAVE":
        raise SystemExit(f"{path}: not a WAV file")
    pos, fmt, data = 12, None, None
    while pos + 8 <= len(blob):
        cid, size = blob[pos:pos + 4], struct.unpack("<I", blob[pos + 4:pos + 8])[0]
        body = pos + 8
        if cid == b"fmt ":
            fmt = blob[body:body + size]
        elif cid == b"data":
            end = len(blob) if size in (0, 0xFFFFFFFF) or body + size > len(blob) else body + size
            data = blob[body:end]
            break
        pos = body + size + (size & 1)
    if fmt is None or data is None:
        raise SystemExit(f"{path}: no fmt or data chunk")
    tag, channels, rate = struct.unpack("<HHI", fmt[:8])
    bits = struct.unpack("<H", fmt[14:16])[0]
    if tag == 0xFFFE and len(fmt) >= 26:
        tag = struct.unpack("<H", fmt[24:26])[0]
    width = bits // 8
    data = data[: len(data) - len(data) % (width * channels)]
    if tag == 3 and width == 4:
        values, scale = struct.unpack("<%df" % (len(data) // 4), data), 1.0
    elif tag == 1 and width == 2:
        values, scale = struct.unpack("<%dh" % (len(data) // 2), data), 32768.0
    elif tag == 1 and width == 1:
        values, scale = [b - 128 for b in data], 128.0
    else:
        raise SystemExit(f"{path}: format {tag} with {bits}-bit samples is not read here")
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
            head = x[: rate // 10]
            attack = math.sqrt(sum(v * v for v in head) / max(1, len(head)))
            clipped = sum(1 for v in values if abs(v) >= scale * (1 - 1 / 32768))
            mid = x[len(x) // 2 - 4096: len(x) // 2 + 4096] if len(x) > 8192 else x
            mags, hz = spectrum(mid, rate)
            top, _ = band_peak(mags, hz, 20, rate / 2 - hz)
            total = sum(mags) or 1.0
            centroid = sum(i * hz * m for i, m in enumerate(mags)) / total
            line = (f"{folder}/{name}: {rate} Hz, {channels} ch, {len(x) / rate:.2f} s, peak {db(peak):.1f} dBFS, "
                    f"rms {db(rms):.1f} dBFS (first 100 ms {db(attack):.1f}), clipped {clipped}, strongest {top:.0f} Hz, centroid {centroid:.0f} Hz")
            if name.startswith(LOOPS):
                # A seamless loop steps from its last sample to its first like anywhere else.
                seam = abs(x[0] - x[-1])
                rank = sum(1 for i in range(len(x) - 1) if abs(x[i + 1] - x[i]) < seam) / max(1, len(x) - 1)
                line += f", seam step larger than {100 * rank:.1f} % of steps"
            print(line)


def clip_spectrum(path, size=8192):
    """The average magnitude spectrum of a clip (a loop's timbre), and its bin width."""
    x, rate, _, _, _ = read(path)
    blocks = [x[i:i + size] for i in range(0, max(1, len(x) - size + 1), size // 2)] or [x]
    total = None
    for b in blocks:
        mags, hz = spectrum(b, rate, size)
        total = mags if total is None else [a + c for a, c in zip(total, mags)]
    return total, hz


def best_pitch(mags, hz, template, lo=30.0, hi=1500.0, rates=(0.6, 2.6)):
    """The playback rate at which the template's spectrum best matches this block's (cosine
    similarity over lo..hi Hz, over the given playback rates in steps of 1.5 %)."""
    a, b = int(lo / hz), int(hi / hz)
    seg = mags[a:b]
    norm = math.sqrt(sum(v * v for v in seg)) or 1e-12
    best, best_score, p = 1.0, -1.0, rates[0]
    while p <= rates[1]:
        scaled = [template[int(k / p)] if int(k / p) < len(template) else 0.0 for k in range(a, b)]
        tn = math.sqrt(sum(v * v for v in scaled)) or 1e-12
        score = sum(u * v for u, v in zip(seg, scaled)) / (norm * tn)
        if score > best_score:
            best, best_score = p, score
        p *= 1.015
    return best, best_score


def track(path, window, engine=None, squeal=None, baseline=4.0):
    x, rate, _, _, _ = read(path)
    step = int(window * rate)
    template = clip_spectrum(engine)[0] if engine else None
    tyres = clip_spectrum(squeal)[0] if squeal else None
    rows = []
    for start in range(0, len(x) - 8192, step):
        block = x[start:start + 8192]
        rms = math.sqrt(sum(v * v for v in block) / len(block))
        mags, hz = spectrum(block, rate)
        squeal = band_energy(mags, hz, 850, 1250)
        low = band_energy(mags, hz, 30, 250)
        pitch = best_pitch(mags, hz, template) if template else (None, None)
        tyre = best_pitch(mags, hz, tyres, 600, 4000, (0.8, 1.3))[1] if tyres else None
        rows.append((start / rate, rms, squeal, low, pitch, tyre))
    base = [r for r in rows if r[0] < baseline] or rows[:1]
    squeal0 = sum(r[2] for r in base) / len(base)
    low0 = sum(r[3] for r in base) / len(base)
    print(f"{path}: {len(x) / rate:.1f} s at {rate} Hz; bands in dB against the first {baseline:g} s")
    print("   time  level dBFS  low 30-250 Hz  squeal 850-1250 Hz" + ("  engine rate (match)" if template else "")
          + ("  squeal match" if tyres else ""))
    for t, rms, squeal, low, (p, score), tyre in rows:
        line = f"{t:7.1f}  {db(rms):10.1f}  {10 * math.log10((low + 1e-12) / (low0 + 1e-12)):13.1f}" \
               f"  {10 * math.log10((squeal + 1e-12) / (squeal0 + 1e-12)):18.1f}"
        if template:
            line += f"  {p:11.2f} ({score:.2f})"
        if tyres:
            line += f"  {tyre:12.2f}"
        print(line)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    sub = parser.add_subparsers(dest="what", required=True)
    c = sub.add_parser("clips")
    c.add_argument("folders", nargs="*", default=[os.path.join(os.path.dirname(__file__), "..", "assets", "Resources", f)
                                                  for f in ("Sounds", "HitClips", "Music")])
    t = sub.add_parser("track")
    t.add_argument("file")
    t.add_argument("--window", type=float, default=0.5)
    t.add_argument("--engine", help="an engine loop whose playback rate to follow in the recording")
    t.add_argument("--squeal", help="the tyre squeal loop, to tell how much the recording sounds like it")
    t.add_argument("--baseline", type=float, default=4.0, help="seconds at the start that bands are compared with")
    args = parser.parse_args()
    if args.what == "clips":
        clips(args.folders)
    else:
        track(args.file, args.window, args.engine, args.squeal, args.baseline)
    return 0


if __name__ == "__main__":
    sys.exit(main())
