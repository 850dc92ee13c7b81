#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# An independent evaluation of a tone curve's 256-entry table: the uniform Catmull-Rom spline
# through the points (end points repeated as their own neighbours), sampled finely, or the
# straight segments between them; inputs before the first point and after the last take
# their outputs. Usage: catmull_rom_table.py spline|linear x,y x,y ...; prints 256 numbers.
import math
import sys


def catmull_rom(p0, p1, p2, p3, t):
    return tuple(
        0.5 * (2 * b + (c - a) * t + (2 * a - 5 * b + 4 * c - d) * t * t + (3 * b - a - 3 * c + d) * t ** 3)
        for a, b, c, d in zip(p0, p1, p2, p3))


def samples(points, spline):
    out = []
    for i in range(len(points) - 1):
        p0, p1, p2 = points[max(i - 1, 0)], points[i], points[i + 1]
        p3 = points[min(i + 2, len(points) - 1)]
        for s in range(2001):
            t = s / 2000
            out.append(catmull_rom(p0, p1, p2, p3, t) if spline else
                       (p1[0] + (p2[0] - p1[0]) * t, p1[1] + (p2[1] - p1[1]) * t))
    return out


def table(points, spline):
    line = samples(points, spline)
    result = []
    for i in range(256):
        if i <= points[0][0]:
            y = points[0][1]
        elif i >= points[-1][0]:
            y = points[-1][1]
        else:
            y = next(a[1] + (b[1] - a[1]) * (i - a[0]) / (b[0] - a[0])
                     for a, b in zip(line, line[1:]) if a[0] <= i <= b[0] and b[0] > a[0])
        result.append(min(255, max(0, math.floor(y + 0.5))))
    return result


points = [tuple(int(v) for v in p.split(',')) for p in sys.argv[2:]]
print(' '.join(str(v) for v in table(points, sys.argv[1] == 'spline')))
