#!/usr/bin/env python3
"""Reads 16-bit stereo little-endian audio from a named pipe as a program
writes it, and keeps the level of what arrives in each quarter second of
wall-clock time. The writer may close and reopen the pipe (a sound device
closed and opened again); each opening may start with a header of SKIP bytes.

    fifo-levels.py FIFO SKIP OUT.json

Runs until SIGTERM, then writes {"bins": {start_time: [sum_sq, count, peak]}}.
"""
import json, math, os, signal, sys, time

fifo, skip, out = sys.argv[1], int(sys.argv[2]), sys.argv[3]
bins = {}
running = True


def stop(*_):
    global running
    running = False
    raise KeyboardInterrupt


signal.signal(signal.SIGTERM, stop)
try:
    while running:
        fd = os.open(fifo, os.O_RDONLY)
        to_skip, carry = skip, b""
        while True:
            data = os.read(fd, 65536)
            if not data:
                break
            now = time.time()
            if to_skip:
                cut = min(to_skip, len(data))
                data, to_skip = data[cut:], to_skip - cut
            data = carry + data
            n = len(data) // 2 * 2
            carry = data[n:]
            if n == 0:
                continue
            samples = memoryview(data[:n]).cast("h")
            key = math.floor(now * 4) / 4
            b = bins.setdefault(key, [0.0, 0, 0])
            b[0] += float(sum(s * s for s in samples))
            b[1] += len(samples)
            b[2] = max(b[2], max(abs(s) for s in samples))
        os.close(fd)
except KeyboardInterrupt:
    pass
with open(out, "w") as f:
    json.dump({"bins": bins}, f)
