#!/usr/bin/env python3
"""Synthesizes the game's sound clips and music into assets/Resources (committed as data).

Run: python3 tools/synth_sounds.py [--out DIR]   (only the Python standard library is needed; DIR
defaults to assets/Resources). It writes Sounds/ (effects and loops), HitClips/ (the props' hits)
and Music/ (the menu and driving loops): mono 16-bit WAV at 44.1 kHz, every file peak-normalised
below full scale.

Loops are seamless by construction: whatever a loop holds (engine firings, noise, notes that ring
on) is mixed into its buffer modulo the loop's length, and filters run over the loop three times
with the last pass kept, so the end flows into the start. Every random choice comes from a seeded
generator, so a run writes the same bytes each time.

Each file says that it is generated in its INFO comment (a LIST chunk after the samples).
"""
import argparse
import array
import math
import os
import random
import struct
import sys
import wave

RATE = 44100
ROOT = os.path.join(os.path.dirname(__file__), "..", "assets", "Resources")
NOTE = b"Written by tools/synth_sounds.py: change the generator and run it again, not this file."
TAU = 2 * math.pi


# ----------------------------------------------------------------------------- files

def info_chunk(comment):
    """A RIFF LIST/INFO chunk with one ICMT (comment) entry, NUL-terminated and padded to even size."""
    text = comment + b"\0"
    if len(text) % 2:
        text += b"\0"
    icmt = b"ICMT" + struct.pack("<I", len(text)) + text
    return b"LIST" + struct.pack("<I", 4 + len(icmt)) + b"INFO" + icmt


def write(folder, name, samples, peak=0.8, loop=False):
    """Scales the clip to `peak` (of full scale), fades a one-shot's ends, writes 16-bit mono."""
    samples = list(samples)
    if not loop:
        fade_ends(samples)
    top = max(1e-9, max(abs(s) for s in samples))
    k = peak * 32767.0 / top
    pcm = array.array("h", [int(round(s * k)) for s in samples])
    if sys.byteorder != "little":
        pcm.byteswap()
    path = os.path.join(ROOT, folder, name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(pcm.tobytes())
    with open(path, "r+b") as f:
        data = f.read() + info_chunk(NOTE)
        f.seek(0)
        f.write(data[:4] + struct.pack("<I", len(data) - 8) + data[8:])


def fade_ends(samples, attack=0.002, release=0.012):
    """A one-shot starts and ends at silence: a few milliseconds of ramp at each end."""
    a, r = max(1, int(attack * RATE)), max(1, int(release * RATE))
    for i in range(min(a, len(samples))):
        samples[i] *= i / a
    for i in range(min(r, len(samples))):
        samples[-1 - i] *= i / r


# ----------------------------------------------------------------------------- building blocks

def n_of(seconds):
    return int(round(seconds * RATE))


def silence(seconds):
    return [0.0] * n_of(seconds)


def mix_into(out, start, part, gain=1.0, wrap=False):
    """Adds `part` into `out` from sample `start`; past the end it wraps (a loop) or is cut."""
    n = len(out)
    start %= n if wrap else n + 1
    first = min(len(part), n - start)
    for i in range(first):
        out[start + i] += gain * part[i]
    if wrap:
        for i in range(first, len(part)):
            out[(start + i) % n] += gain * part[i]
    return out


def lowpass(x, cutoff, loop=False):
    """One-pole low-pass; on a loop it runs three times round so the state at the seam matches."""
    a = 1.0 - math.exp(-TAU * cutoff / RATE)
    y, out = 0.0, [0.0] * len(x)
    for _ in range(3 if loop else 1):
        for i, v in enumerate(x):
            y += a * (v - y)
            out[i] = y
    return out


def highpass(x, cutoff, loop=False):
    low = lowpass(x, cutoff, loop)
    return [a - b for a, b in zip(x, low)]


def bandpass(x, low, high, loop=False):
    return highpass(lowpass(x, high, loop), low, loop)


def resonator(x, freq, q, loop=False):
    """Two-pole resonant filter (a struck body, a formant); peaks near `freq`."""
    r = math.exp(-math.pi * freq / (q * RATE))
    c1, c2 = 2 * r * math.cos(TAU * freq / RATE), -r * r
    g = 1 - r
    y1 = y2 = 0.0
    out = [0.0] * len(x)
    for _ in range(3 if loop else 1):
        for i, v in enumerate(x):
            y = g * v + c1 * y1 + c2 * y2
            y2, y1 = y1, y
            out[i] = y
    return out


def white(n, seed):
    rnd = random.Random(seed)
    return [rnd.uniform(-1, 1) for _ in range(n)]


def env_exp(n, decay, attack=0.0):
    a = max(1, int(attack * RATE))
    return [min(1.0, i / a) * math.exp(-decay * i / RATE) for i in range(n)]


def shaped(x, env):
    return [a * b for a, b in zip(x, env)]


def tone(freqs, seconds, decay=4.0, attack=0.003, harmonics=(1.0,), detune=0.0):
    """A sum of notes, each with the given harmonic weights, under one exponential decay."""
    n = n_of(seconds)
    out = [0.0] * n
    for f in freqs:
        for h, w in enumerate(harmonics, start=1):
            for d in ((-detune, detune) if detune else (0.0,)):
                step = TAU * f * h * (1 + d) / RATE
                if f * h >= RATE / 2:
                    continue
                for i in range(n):
                    out[i] += w * math.sin(step * i)
    return shaped(out, env_exp(n, decay, attack))


def sweep(f0, f1, seconds, decay=2.0, harmonics=(1.0,)):
    n = n_of(seconds)
    out, phase = [0.0] * n, 0.0
    for i in range(n):
        phase += TAU * (f0 + (f1 - f0) * i / n) / RATE
        out[i] = sum(w * math.sin(h * phase) for h, w in enumerate(harmonics, start=1))
    return shaped(out, env_exp(n, decay))


def square_ish(freq, seconds, decay, attack=0.002):
    """A soft square (odd harmonics falling as 1/k): the chip-like voice of coins and beeps."""
    return tone([freq], seconds, decay, attack, harmonics=(1.0, 0, 1 / 3, 0, 1 / 5, 0, 1 / 7))


def concat(*parts):
    out = []
    for p in parts:
        out.extend(p)
    return out


def sequence(notes, seconds):
    """(start seconds, samples, gain) laid over a silent clip of the given length."""
    out = silence(seconds)
    for start, part, gain in notes:
        mix_into(out, n_of(start), part, gain)
    return out


# ----------------------------------------------------------------------------- engines and tyres

def engine_loop(fire_hz, pattern, body_hz, body_q, rumble, noise, clatter=0.0, seconds=1.0, seed=1):
    """An engine at steady revs: one exhaust pulse per firing (a damped ring of the exhaust's
    body), the cylinders' slight differences as a repeating pulse pattern, intake noise and, for
    a diesel, the clatter of injection. `fire_hz` firings a second, a whole number, so the loop
    holds whole firing cycles; the game changes the pitch to follow the revs."""
    n = n_of(seconds)
    rnd = random.Random(seed)
    out = [0.0] * n
    pulse_n = n_of(0.05)
    ring = [math.exp(-i * body_hz / (body_q * RATE) * math.pi) * math.sin(TAU * body_hz * i / RATE)
            for i in range(pulse_n)]
    # The pressure pulse itself, rising over half a millisecond so it does not click.
    thump = [(1 - math.exp(-i / (0.0005 * RATE))) * math.exp(-i / (0.004 * RATE)) for i in range(pulse_n)]
    tick = shaped(highpass(white(n_of(0.006), seed + 7), 2500), env_exp(n_of(0.006), 700))
    firings = int(round(fire_hz * seconds))
    for k in range(firings):
        at = int(round((k + 0.5) * n / firings + rnd.uniform(-0.0006, 0.0006) * RATE))
        amp = pattern[k % len(pattern)] * (1 + rnd.uniform(-0.06, 0.06))
        mix_into(out, at, ring, 0.8 * amp, wrap=True)
        mix_into(out, at, thump, rumble * amp, wrap=True)
        if clatter:
            mix_into(out, at + n_of(0.003), tick, clatter * (1 + rnd.uniform(-0.3, 0.3)), wrap=True)
    hiss = bandpass(white(n, seed + 1), 300, 2500, loop=True)
    out = [a + noise * b for a, b in zip(out, hiss)]
    return lowpass(out, body_hz * 6, loop=True)


def squeal_loop(seconds=1.0, seed=3):
    """Tyres sliding: a tone near 1 kHz that wavers (whole cycles of its wobble in the loop, so
    the phase closes) over rubber hiss."""
    n = n_of(seconds)
    out = [0.0] * n
    for f0, w, depth, rate in ((960, 1.0, 40, 3), (1440, 0.45, 60, 5), (2910, 0.2, 90, 7)):
        phase = 0.0
        for i in range(n):
            t = i / RATE
            f = f0 + depth * math.sin(TAU * rate * t) + 12 * math.sin(TAU * 11 * t)
            phase += TAU * f / RATE
            flutter = 0.75 + 0.25 * math.sin(TAU * 13 * t)
            out[i] += w * flutter * math.sin(phase)
    hiss = bandpass(white(n, seed), 1500, 6000, loop=True)
    return [a + 0.2 * b for a, b in zip(out, hiss)]


def city_loop(seconds=4.0, seed=7):
    """A city's distant hum: rumbling traffic noise that swells (whole cycles in the loop) and a
    faint mains hum."""
    n = n_of(seconds)
    rumble = lowpass(lowpass(white(n, seed), 180, loop=True), 250, loop=True)
    air = lowpass(bandpass(white(n, seed + 1), 400, 1500, loop=True), 2000, loop=True)
    out = [0.0] * n
    for i in range(n):
        t = i / n
        swell = 0.7 + 0.3 * math.sin(TAU * t) * math.sin(TAU * 3 * t + 1.0)
        out[i] = swell * (6.0 * rumble[i] + 0.4 * air[i]) + 0.04 * math.sin(TAU * 100 * i / RATE)
    return out


def engine_start():
    """A starter motor cranking (whirring at the crank's rate), then the engine catching."""
    crank = engine_loop(14, [1.0, 0.7], 260, 6, 0.3, 0.1, seconds=0.5, seed=11)
    whirr = shaped(tone([180], 0.5, 0.0, harmonics=(1, 0.5, 0.3)), [0.5 + 0.5 * math.sin(TAU * 14 * i / RATE)
                                                                     for i in range(n_of(0.5))])
    catch = engine_loop(60, [1.0, 0.85, 0.95, 0.8], 180, 5, 0.6, 0.08, seconds=0.6, seed=12)
    catch = shaped(catch, [min(1.0, i / (0.05 * RATE)) * (1.4 - 0.5 * i / len(catch)) for i in range(len(catch))])
    return concat([a + 0.15 * b for a, b in zip(crank, whirr)], catch)


# ----------------------------------------------------------------------------- impacts and hits

def crash(seconds, boom_hz, boom, crunch, metal, glass, seed):
    """A car hitting something: a low boom of the body, a crunch of noise, ringing metal panels
    and, in a hard crash, bits of glass tinkling after."""
    n = n_of(seconds)
    out = shaped(sweep(boom_hz * 1.8, boom_hz, seconds, decay=0), env_exp(n, 14))
    out = [boom * v for v in out]
    noise = lowpass(white(n, seed), 2500)
    mix_into(out, 0, shaped(noise, env_exp(n, 18)), crunch)
    if metal:
        panels = tone([347, 563, 911, 1433], seconds, decay=9, harmonics=(1.0, 0.3), detune=0.004)
        mix_into(out, 0, panels, metal)
    if glass:
        rnd = random.Random(seed + 1)
        for _ in range(14):
            at = rnd.uniform(0.05, seconds * 0.7)
            bit = tone([rnd.uniform(2500, 6000)], 0.12, decay=40)
            mix_into(out, n_of(at), bit, glass * rnd.uniform(0.3, 1.0))
    return out


def knock(freq, seconds, seed):
    """A hollow plastic knock: a short noise burst over a quickly falling tone."""
    n = n_of(seconds)
    burst = shaped(lowpass(white(n, seed), 4000), env_exp(n, 40))
    body = sweep(freq * 1.6, freq, seconds, decay=9)
    return [0.6 * a + 0.8 * b for a, b in zip(burst, body)]


def clang(partials, seconds):
    """A struck metal part: inharmonic partials that die away at different rates."""
    n = n_of(seconds)
    out = [0.0] * n
    for k, f in enumerate(partials):
        decay = 6.0 * (1 + 0.6 * k)
        step = TAU * f / RATE
        for i in range(n):
            out[i] += math.exp(-decay * i / RATE) * math.sin(step * i)
    return mix_into(out, 0, shaped(highpass(white(n_of(0.01), 5), 2000), env_exp(n_of(0.01), 300)), 0.5)


def thud(seconds, seed):
    """A heavy dull thud: low-passed noise over a falling low tone."""
    n = n_of(seconds)
    noise = shaped(lowpass(white(n, seed), 600), env_exp(n, 14))
    return [2.0 * a + b for a, b in zip(noise, sweep(110, 45, seconds, decay=6))]


def rattle(seconds, seed):
    """Loose parts settling: a few ever weaker bursts."""
    out = silence(seconds)
    for k, gap in enumerate((0.0, 0.07, 0.15, 0.26)):
        part = shaped(bandpass(white(n_of(0.06), seed + k), 800, 5000), env_exp(n_of(0.06), 45))
        mix_into(out, n_of(gap), part, 0.8 ** k)
    return out


# ----------------------------------------------------------------------------- signals

def horn():
    """A car horn: two reedy notes a major third apart through the horn's bell (a formant)."""
    n = n_of(0.6)
    raw = [0.0] * n
    for f in (415, 523):
        phase = 0.0
        for i in range(n):
            phase += f / RATE
            raw[i] += 2 * (phase % 1.0) - 1   # a sawtooth: the reed's buzz
    bell = resonator(raw, 1200, 2.5)
    env = [min(1.0, i / (0.015 * RATE)) * (1.0 if i < n - n_of(0.05) else (n - i) / n_of(0.05)) for i in range(n)]
    return shaped([a + 0.3 * b for a, b in zip(bell, lowpass(raw, 3000))], env)


def bell(freq, seconds, decay=5.0):
    """A small bell: a fundamental with the inharmonic overtones of a struck bar."""
    return [a + 0.4 * b + 0.2 * c for a, b, c in zip(
        tone([freq], seconds, decay), tone([freq * 2.76], seconds, decay * 1.8), tone([freq * 5.4], seconds, decay * 3))]


def pickup():
    """A bright rising sparkle: three quick bell notes up a major chord."""
    return sequence([(0.0, bell(1047, 0.3, 9), 0.8), (0.06, bell(1319, 0.3, 9), 0.8), (0.12, bell(1568, 0.35, 7), 1.0)], 0.5)


def checkpoint():
    """Passing a gate: a two-note chime, a fifth up, that rings on."""
    return sequence([(0.0, bell(784, 0.9, 4), 1.0), (0.12, bell(1175, 0.9, 4), 0.9)], 1.0)


def coin():
    """A coin: the classic two quick square-ish notes, the second held."""
    return sequence([(0.0, square_ish(988, 0.08, 8), 1.0), (0.07, square_ish(1319, 0.4, 7), 1.0)], 0.47)


def jerrycan():
    """Fuel poured in: a few bubbles whose pitch rises as the tank fills."""
    notes = []
    rnd = random.Random(21)
    for k in range(7):
        f = 320 + 90 * k + rnd.uniform(-20, 20)
        notes.append((k * 0.07, sweep(f, f * 1.5, 0.08, decay=25), 0.8))
    return sequence(notes, 0.6)


def success():
    """A reward: a bright major arpeggio that lands on the octave and rings."""
    notes = [(0.0, bell(523, 0.6, 6), 0.7), (0.1, bell(659, 0.6, 6), 0.7), (0.2, bell(784, 0.6, 6), 0.7),
             (0.3, bell(1047, 0.9, 3.5), 1.0)]
    return sequence(notes, 1.2)


def deny():
    """Refused: two low buzzing notes, the second lower."""
    return sequence([(0.0, square_ish(233, 0.14, 6), 1.0), (0.16, square_ish(185, 0.24, 5), 1.0)], 0.42)


def click():
    """A UI click: a tiny tick of filtered noise over a short high blip."""
    n = n_of(0.03)
    noise = shaped(bandpass(white(n, 31), 1500, 7000), env_exp(n, 300))
    return [a + 0.6 * b for a, b in zip(noise, tone([2000], 0.03, decay=200))]


def beep(freq, seconds):
    """A countdown beep: a pure tone with a soft square's edge, held, then let go."""
    n = n_of(seconds)
    body = tone([freq], seconds, 0.0, harmonics=(1.0, 0, 0.15, 0, 0.05))
    env = [min(1.0, i / (0.004 * RATE)) * (1.0 if i < n * 0.7 else math.exp(-(i - n * 0.7) / (0.03 * RATE)))
           for i in range(n)]
    return shaped(body, env)


def gameover():
    """The end of a drive: three falling notes."""
    return sequence([(0.0, bell(784, 0.5, 5), 1.0), (0.2, bell(659, 0.5, 5), 1.0), (0.4, bell(523, 1.0, 3), 1.0)], 1.4)


# ----------------------------------------------------------------------------- music

def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12)


class Song:
    """A loop of whole bars: every note is mixed in modulo the length, so a note that rings past
    the end sounds at the start, as it would when the loop comes round."""

    def __init__(self, bpm, bars, beats=4):
        self.beat = 60.0 / bpm
        self.bars, self.beats = bars, beats
        self.n = n_of(self.beat * beats * bars)
        self.out = [0.0] * self.n
        self.cache = {}

    def at(self, bar, beat):
        return int(round((bar * self.beats + beat) * self.beat * RATE))

    def add(self, bar, beat, key, make, gain):
        if key not in self.cache:
            self.cache[key] = make()
        mix_into(self.out, self.at(bar, beat), self.cache[key], gain, wrap=True)


def kick():
    n = n_of(0.35)
    body = sweep(130, 42, 0.35, decay=0)
    return shaped(body, env_exp(n, 11, attack=0.001))


def snare():
    n = n_of(0.22)
    noise = shaped(bandpass(white(n, 41), 1200, 8000), env_exp(n, 18))
    return [a + 0.5 * b for a, b in zip(noise, tone([190], 0.22, decay=25))]


def hat(open_=False):
    n = n_of(0.18 if open_ else 0.05)
    return shaped(highpass(white(n, 43), 7000), env_exp(n, 14 if open_ else 70))


def saw_note(freq, seconds, cutoff, decay, attack=0.005, voices=(0.0,), release=0.04):
    """Detuned sawtooths (band-limited sums of harmonics) under a low-pass: pads, bass, leads."""
    n = n_of(seconds + release)
    held = n_of(seconds)
    out = [0.0] * n
    top = max(1, min(12, int(cutoff * 1.5 / freq)))
    for d in voices:
        f = freq * (1 + d)
        for h in range(1, top + 1):
            w = (1.0 / h) / (1 + (f * h / cutoff) ** 2)
            step = TAU * f * h / RATE
            for i in range(n):
                out[i] += w * math.sin(step * i)
    a = max(1, int(attack * RATE))
    rel = max(1, n - held)
    env = [min(1.0, i / a) * math.exp(-decay * i / RATE) * (1.0 if i < held else max(0.0, 1 - (i - held) / rel))
           for i in range(n)]
    return shaped(out, env)


def pluck(freq, seconds):
    """A plucked lead: bright attack, quick fall, a touch of vibrato-free shimmer."""
    return saw_note(freq, seconds, cutoff=2400, decay=5, attack=0.004, voices=(-0.003, 0.003), release=0.08)


def keys(freq, seconds):
    """An electric-piano-like voice: a sine and its octave, bell-struck, for the menu's melody."""
    n = n_of(seconds + 0.3)
    out = tone([freq], seconds + 0.3, 3.0, 0.004, harmonics=(1.0, 0.35, 0.12))
    tine = tone([freq * 4], seconds + 0.3, 14.0, 0.002)
    return [a + 0.15 * b for a, b in zip(out, tine)][:n]


CHORDS = {   # root-position voicings in MIDI notes
    "C": [60, 64, 67], "Cmaj7": [60, 64, 67, 71], "Am": [57, 60, 64], "Am7": [57, 60, 64, 67],
    "F": [53, 57, 60], "Fmaj7": [53, 57, 60, 64], "G": [55, 59, 62], "G6": [55, 59, 62, 64],
    "Em": [52, 55, 59], "Em7": [52, 55, 59, 62], "Dm7": [50, 53, 57, 60], "E": [52, 56, 59],
}


def melody_line(song, chords, rnd, start_bar, bars, scale, make, gain, rhythm):
    """A tune over the chords: chord tones on the strong beats, steps of the scale between, a
    phrase of `rhythm` (beat offsets and lengths) that repeats with small variations."""
    last = None
    for b in range(start_bar, start_bar + bars):
        chord = chords[b % len(chords)]
        tones = [m + 12 for m in CHORDS[chord]]
        for beat, length in rhythm:
            strong = float(beat).is_integer() and int(beat) % 2 == 0
            if strong or last is None:
                m = rnd.choice(tones[:3])
            else:
                steps = [s for s in scale if abs(s - last) <= 4 and s != last]
                m = rnd.choice(steps or tones)
            last = m
            song.add(b, beat, (make.__name__, m, length), lambda m=m, length=length: make(midi_hz(m), length * song.beat),
                     gain)


def menu_music():
    """The menu: a calm loop at 88 BPM in C, 24 bars of I-vi-IV-V in seventh chords with soft
    pads, a walking bass, brushed drums and an electric-piano tune that comes in on the second
    round."""
    song = Song(88, 24)
    chords = ["Cmaj7", "Am7", "Fmaj7", "G6"]
    rnd = random.Random(101)
    for bar in range(song.bars):
        name = chords[bar % 4]
        for m in CHORDS[name]:
            song.add(bar, 0, ("pad", m), lambda m=m: saw_note(midi_hz(m), song.beat * 4, 900, 0.3, attack=0.25,
                                                             voices=(-0.004, 0.004), release=0.3), 0.16)
        root = CHORDS[name][0] - 24
        for beat, m in ((0, root), (1.5, root + 7), (2, root + 12), (3, root + 7)):
            song.add(bar, beat, ("bass", m), lambda m=m: saw_note(midi_hz(m), song.beat * 0.9, 500, 3, attack=0.008), 0.5)
        if bar >= 4:
            for beat in range(4):
                if beat in (0, 2):
                    song.add(bar, beat, "kick", kick, 0.5)
                else:
                    song.add(bar, beat, "snare", snare, 0.16)
                song.add(bar, beat + 0.5, "hat", hat, 0.08)
    scale = [m for m in range(60, 90) if m % 12 in (0, 2, 4, 7, 9)]   # C major pentatonic
    rhythm = [(0, 1.5), (1.5, 0.5), (2, 1), (3, 1)]
    melody_line(song, chords, rnd, 8, 8, scale, keys, 0.22, rhythm)
    melody_line(song, chords, random.Random(102), 16, 8, scale, keys, 0.22, [(0, 1), (1, 0.5), (1.5, 1.5), (3, 1)])
    return song.out


def drive_music():
    """The drive: an upbeat loop at 120 BPM in A minor, 32 bars of i-VI-III-VII with a pulsing
    eighth-note bass, four-on-the-floor drums with a backbeat, stabbed chords and a plucked lead
    in the middle sixteen bars."""
    song = Song(120, 32)
    chords = ["Am", "F", "C", "G"]
    for bar in range(song.bars):
        name = chords[bar % 4]
        root = CHORDS[name][0] - 24
        for e in range(8):
            m = root + (12 if e % 4 == 3 else 0)
            song.add(bar, e * 0.5, ("bass8", m), lambda m=m: saw_note(midi_hz(m), song.beat * 0.45, 700, 5, attack=0.004), 0.45)
        for beat in (0, 1.5, 2.5):
            for m in CHORDS[name]:
                song.add(bar, beat, ("stab", m), lambda m=m: saw_note(midi_hz(m), song.beat * 0.4, 1800, 6,
                                                                      voices=(-0.005, 0.005)), 0.09)
        for beat in range(4):
            song.add(bar, beat, "kick", kick, 0.7)
            if beat in (1, 3):
                song.add(bar, beat, "snare", snare, 0.3)
        for s in range(8):
            song.add(bar, s * 0.5, "hat" if s % 2 == 0 else "openhat", hat if s % 2 == 0 else (lambda: hat(True)),
                     0.07 if s % 2 == 0 else 0.05)
        if bar % 8 == 7:   # a fill into the next phrase
            for s in (3, 3.25, 3.5, 3.75):
                song.add(bar, s, "snare", snare, 0.2)
    scale = [m for m in range(57, 88) if m % 12 in (9, 0, 2, 4, 7)]   # A minor pentatonic
    rnd = random.Random(201)
    rhythm = [(0, 0.5), (0.5, 0.5), (1, 1), (2.5, 0.5), (3, 1)]
    melody_line(song, chords, rnd, 8, 16, scale, pluck, 0.2, rhythm)
    return song.out


# ----------------------------------------------------------------------------- the catalogue

# Engines (steady revs; the game changes pitch with the revs): firings a second, cylinder pattern,
# exhaust body (Hz, Q), thump, intake noise, diesel clatter.
ENGINES = {
    "engine_small": dict(fire_hz=60, pattern=[1.0, 0.86, 0.95, 0.8], body_hz=190, body_q=4, rumble=0.5, noise=0.05),
    "engine_sports": dict(fire_hz=96, pattern=[1.0, 0.7, 0.9, 0.75, 0.95, 0.65], body_hz=310, body_q=7, rumble=0.8,
                          noise=0.08),
    "engine_van": dict(fire_hz=40, pattern=[1.0, 0.9, 0.97, 0.85], body_hz=120, body_q=3, rumble=0.9, noise=0.04,
                       clatter=0.25),
    "engine_taxi": dict(fire_hz=56, pattern=[1.0, 0.92, 0.96, 0.9], body_hz=160, body_q=3, rumble=0.4, noise=0.06),
}


def main():
    global ROOT
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=ROOT, help="folder that receives Sounds/, HitClips/ and Music/")
    ROOT = parser.parse_args().out
    for name, params in ENGINES.items():
        write("Sounds", name, engine_loop(**params, seed=len(name)), peak=0.7, loop=True)
    write("Sounds", "tyre_squeal", squeal_loop(), peak=0.6, loop=True)
    write("Sounds", "city", city_loop(), peak=0.5, loop=True)
    write("Sounds", "engine_start", engine_start(), peak=0.7)
    write("Sounds", "impact_light", crash(0.35, 90, 1.0, 0.5, 0.0, 0.0, seed=51), peak=0.3)
    write("Sounds", "impact_medium", crash(0.6, 70, 1.0, 0.8, 0.35, 0.0, seed=52), peak=0.6)
    write("Sounds", "impact_heavy", crash(1.1, 55, 1.0, 1.0, 0.5, 0.25, seed=53), peak=0.9)
    write("Sounds", "horn", horn(), peak=0.7)
    write("Sounds", "pickup", pickup(), peak=0.6)
    write("Sounds", "checkpoint", checkpoint(), peak=0.6)
    write("Sounds", "coin", coin(), peak=0.5)
    write("Sounds", "jerrycan", jerrycan(), peak=0.6)
    write("Sounds", "countdown_tick", beep(660, 0.22), peak=0.35)
    write("Sounds", "countdown_go", beep(1320, 0.6), peak=0.4)
    write("Sounds", "click", click(), peak=0.45)
    write("Sounds", "success", success(), peak=0.6)
    write("Sounds", "deny", deny(), peak=0.5)
    write("Sounds", "gameover", gameover(), peak=0.6)
    # Props knocked by cars (a random one per hit): plastic, metal, a dull thud, loose parts.
    write("HitClips", "hit1", knock(320, 0.25, seed=1), peak=0.6)
    write("HitClips", "hit2", clang([523, 1247, 2093, 3311], 0.6), peak=0.6)
    write("HitClips", "hit3", thud(0.3, seed=3), peak=0.7)
    write("HitClips", "hit4", rattle(0.4, seed=4), peak=0.5)
    write("Music", "menu", menu_music(), peak=0.7, loop=True)
    write("Music", "drive", drive_music(), peak=0.7, loop=True)


if __name__ == "__main__":
    main()
