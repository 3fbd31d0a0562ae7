#!/usr/bin/python3
"""Measures a recording of the game: loudness over time, dropouts, and where a stretch of it recurs.

  rms WAV START END WINDOW     one "time rms" line per WINDOW seconds (rms of full scale 1.0) over the
                               frames that are no dropout; "time gap" for a window that is all dropout
  onset WAV AFTER LEVEL        first time after AFTER whose 10 ms rms exceeds LEVEL
  gaps WAV START END           dropouts: 10 ms frames below GAP_LEVEL in a row; prints "count seconds",
                               then one "start length" line per dropout
  tonal WAV START END          median over 40 ms windows (every 0.25 s) of the strongest correlation of the
                               sound with itself 1-20 ms later: near 1 for pitched notes, near 0 for noise
  match WAV REF LEN FROM TO    best likeness of WAV[REF, REF+LEN] to WAV[t, t+LEN], t in [FROM, TO]:
                               prints "t likeness"; likeness is the mean over frequency bands of the
                               correlation of their loudness curves (1.0 = the same music). The
                               stretch is compared in PIECES parts, each one allowed to come up to
                               JITTER s later or earlier than the part before: a starved stream
                               may also play a piece of its buffer twice.
  expect WAV START1 AT START2  when the sound that came AT - START1 after START1 comes again after START2
  match and expect count sound only: dropouts delay the stream without losing any of it, so they are cut
  out of the recording's timeline first.
"""
import os
import subprocess
import sys
import tempfile

import numpy as np
from numpy.lib.stride_tricks import sliding_window_view

RATE = 11025          # analysis rate: the game's stream is 22000 Hz
FRAME = 110           # 10 ms frames
FRAMES_PER_S = RATE / FRAME
GAP_LEVEL = 0.001     # the tune's 10 ms frames measure > 0.003, a dropout ~0.00002
BANDS = [(40, 200), (200, 500), (500, 1200), (1200, 3000), (3000, 5400)]
PIECES = 3
JITTER = 0.2
FLAT = 1e-9           # a stretch whose variance is below this has no shape to correlate


def mono(path, sinc=None):
    """The recording as mono 16-bit samples at RATE (as floats), optionally band-passed by sox."""
    with tempfile.TemporaryDirectory() as tmp:
        raw = os.path.join(tmp, "m.raw")
        cmd = ["sox", path, "-t", "raw", "-e", "signed", "-b", "16", "-c", "1", "-r", str(RATE), raw]
        if sinc:
            cmd += ["sinc", sinc]
        subprocess.run(cmd, check=True, stderr=subprocess.DEVNULL)
        return np.fromfile(raw, dtype="<i2").astype(np.float64)


def frames(samples):
    """The rms of each whole 10 ms frame."""
    count = len(samples) // FRAME
    blocks = samples[:count * FRAME].reshape(count, FRAME)
    return np.sqrt(np.mean(blocks * blocks, axis=1)) / 32768.0


def correlations(a, rows):
    """The correlation of a with each row of rows; NaN where either has no shape."""
    a = a - a.mean()
    rows = rows - rows.mean(axis=1, keepdims=True)
    va = float(np.dot(a, a))
    vb = np.einsum("ij,ij->i", rows, rows)
    with np.errstate(invalid="ignore", divide="ignore"):
        values = rows @ a / np.sqrt(va * vb)
    values[(vb < FLAT) | (va < FLAT)] = np.nan
    return values


def gaps(levels, first, last):
    """(start s, length s) of each run of dropout frames that starts (or is under way) in [first, last)."""
    below = np.concatenate(([False], levels < GAP_LEVEL, [False])).astype(np.int8)
    edges = np.diff(below)
    starts, ends = np.nonzero(edges == 1)[0], np.nonzero(edges == -1)[0]
    stop = min(last, len(levels))
    found = []
    for start, end in zip(starts, ends):
        start = max(start, first)
        if start < stop and end > start:
            found.append((start / FRAMES_PER_S, (end - start) / FRAMES_PER_S))
    return found


def sound_frames(path):
    """Indexes of the frames that are no dropout."""
    return np.nonzero(frames(mono(path)) >= GAP_LEVEL)[0]


def to_sound(keep, t):
    return int(np.searchsorted(keep, int(round(t * FRAMES_PER_S)), side="left"))


def likeness_table(bands, r0, first, last, n):
    """For t in [first, last]: the mean over the bands of the correlation of frames r0.. with frames t..
    (NaN where no band has shape)."""
    if last < first:
        return np.full(0, np.nan)
    values = np.array([correlations(curve[r0:r0 + n], sliding_window_view(curve, n)[first:last + 1])
                       for curve in bands])
    with np.errstate(invalid="ignore"):
        counted = np.sum(~np.isnan(values), axis=0)
        return np.where(counted > 0, np.nansum(values, axis=0) / np.maximum(counted, 1), np.nan)


def rms_windows(path, start, end, window):
    levels = frames(mono(path))
    t = start
    while t + window <= end + 1e-9:
        part = levels[int(t * FRAMES_PER_S):int((t + window) * FRAMES_PER_S)]
        sound = part[part >= GAP_LEVEL]
        print("%.2f %.5f" % (t, np.sqrt(np.mean(sound * sound))) if len(sound) else "%.2f gap" % t)
        t += window


def onset(path, after, level):
    samples = mono(path)
    i = int(after * RATE)
    count = max(len(samples) - i, 0) // FRAME
    above = np.nonzero(frames(samples[i:i + count * FRAME]) > level)[0]
    print("%.3f" % ((i + above[0] * FRAME) / RATE) if len(above) else "none")


def tonal(path, start, end):
    # Differences whiten noise of any colour; pitched notes stay periodic.
    samples = np.diff(mono(path))
    size = int(0.04 * RATE)
    lag_first, lag_last = int(0.001 * RATE), int(0.02 * RATE)
    peaks = []
    t = start
    while t + 0.04 + 0.02 <= end + 1e-9:
        i = int(t * RATE)
        later = sliding_window_view(samples[i + lag_first:i + lag_last + size], size)
        values = correlations(samples[i:i + size], later)
        peaks.append(float(np.max(np.nan_to_num(values, nan=0.0))))
        t += 0.25
    peaks.sort()
    print("%.3f" % peaks[len(peaks) // 2] if peaks else "none")


def match(path, ref, length, first, last):
    keep = sound_frames(path)
    # Loudness on a log scale, so quiet and loud bands weigh alike.
    bands = []
    for band in BANDS:
        levels = frames(mono(path, "%d-%d" % band))
        bands.append(np.log(1e-4 + levels[keep[keep < len(levels)]]))
    size = min(len(curve) for curve in bands)
    bands = [curve[:size] for curve in bands]
    piece = int(length * FRAMES_PER_S) // PIECES
    jitter = int(JITTER * FRAMES_PER_S)
    r0 = to_sound(keep, ref)
    lo, hi = to_sound(keep, first), to_sound(keep, last)
    if r0 + piece * PIECES > size:
        print("none -2")
        return
    # tables[k][t - starts[k]]: likeness of piece k of the reference to the sound from frame t.
    tables, starts = [], []
    for k in range(PIECES):
        begin = max(lo + k * (piece - jitter), 0)
        end = min(hi + k * (piece + jitter), size - piece)
        tables.append(likeness_table(bands, r0 + k * piece, begin, end, piece))
        starts.append(begin)

    def value(k, t):
        at = t - starts[k]
        return tables[k][at] if 0 <= at < len(tables[k]) else np.nan

    best = (None, -2.0)
    for t0 in range(lo, hi + 1):
        total = value(0, t0)
        if np.isnan(total):
            continue
        at = t0
        for k in range(1, PIECES):
            options = [(value(k, t), t) for t in range(at + piece - jitter, at + piece + jitter + 1)
                       if not np.isnan(value(k, t))]
            if not options:
                total = None
                break
            gained, at = max(options)
            total += gained
        if total is not None and total / PIECES > best[1]:
            best = (keep[t0] / FRAMES_PER_S, total / PIECES)
    print("none -2" if best[0] is None else "%.2f %.3f" % best)


def expect(path, start1, at, start2):
    keep = sound_frames(path)
    i = to_sound(keep, start2) + to_sound(keep, at) - to_sound(keep, start1)
    print("%.2f" % (keep[i] / FRAMES_PER_S) if i < len(keep) else "none")


def main():
    cmd, path = sys.argv[1], sys.argv[2]
    args = [float(v) for v in sys.argv[3:]]
    if cmd == "rms":
        rms_windows(path, *args)
    elif cmd == "onset":
        onset(path, *args)
    elif cmd == "gaps":
        start, end = args
        found = gaps(frames(mono(path)), int(start * FRAMES_PER_S), int(end * FRAMES_PER_S))
        print("%d %.2f" % (len(found), sum(length for _, length in found)))
        for at, length in found:
            print("%.2f %.2f" % (at, length))
    elif cmd == "tonal":
        tonal(path, *args)
    elif cmd == "match":
        match(path, *args)
    elif cmd == "expect":
        expect(path, *args)
    else:
        sys.exit("unknown command " + cmd)


main()
