#!/usr/bin/env python3
"""Prints the levels per screen of the recordings made by measure-audio.sh:
for every screen (the time between two marks of NAME.events, the first half
second left out for the fades) and every music type, the RMS level and the
peak in dB of full scale of SEKVO's output and of XMIDI's output. "-" is
digital silence; "(none)" is an output that was never opened.

    audio-table.py OUTDIR
"""
import json, math, os, sys

out = sys.argv[1]
types = ["GM", "GS", "XG", "NONE"]


def db(x):
    return "-" if x <= 0 else "%.0f" % (20 * math.log10(x / 32768))


def load(path):
    if not os.path.exists(path):
        return None
    with open(path) as f:
        return {float(k): v for k, v in json.load(f)["bins"].items()}


def level(bins, t0, t1):
    if bins is None:
        return "(none)"
    sq = n = peak = 0
    for t, (s, c, p) in bins.items():
        if t >= t0 and t + 0.25 <= t1:
            sq, n, peak = sq + s, n + c, max(peak, p)
    if n == 0:
        return "(none)"
    return "%s/%s" % (db(math.sqrt(sq / n)), db(peak))


rows, cells = [], {}
for name in types:
    ev = os.path.join(out, name + ".events")
    if not os.path.exists(ev):
        continue
    with open(ev) as f:
        marks = [(float(l.split(" ", 1)[0]), l.split(" ", 1)[1].rstrip("\n")) for l in f if l.strip()]
    sekvo = load(os.path.join(out, name + ".sekvo.json"))
    xmidi = load(os.path.join(out, name + ".xmidi.json"))
    for i, (t0, label) in enumerate(marks[:-1]):
        t1 = marks[i + 1][0]
        key = label.strip() + "#" + str(i)
        if key not in rows:
            rows.append(key)
        cells[(key, name)] = (level(sekvo, t0 + 0.5, t1), level(xmidi, t0 + 0.5, t1))
    # Per quarter second, for a closer look.
    with open(os.path.join(out, name + ".levels.txt"), "w") as f:
        start = marks[0][0]
        keys = sorted(set((sekvo or {}).keys()) | set((xmidi or {}).keys()))
        mi = 0
        for t in keys:
            while mi + 1 < len(marks) and marks[mi + 1][0] <= t:
                mi += 1
            s = (sekvo or {}).get(t)
            x = (xmidi or {}).get(t)
            rs = "%4s/%4s" % (db(math.sqrt(s[0] / s[1])), db(s[2])) if s and s[1] else "   .     "
            rx = "%4s/%4s" % (db(math.sqrt(x[0] / x[1])), db(x[2])) if x and x[1] else "   .     "
            f.write("%7.2f  sekvo %s  xmidi %s  %s\n" % (t - start, rs, rx, marks[mi][1]))

print("RMS/peak dBFS per screen: SEKVO output | XMIDI output")
print("%-38s" % "screen (song)" + "".join("%-24s" % t for t in types))
for key in rows:
    line = "%-38s" % key.split("#")[0]
    for name in types:
        c = cells.get((key, name))
        line += "%-24s" % ("%s | %s" % c if c else "")
    print(line)
