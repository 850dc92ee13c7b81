#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Colour conversions by Python's colorsys, the independent side of the colour picker's tests.
# Usage: colorsys_table.py rgb STEP   prints "r g b h l s" (h, l, s as colorsys gives them, 0..1)
#                                     for every component 0, STEP, 2 STEP, ... and 255;
#        colorsys_table.py hls STEP   prints "H L S r g b" (r, g, b 0..255 as floats) for hue
#                                     0..359 and lightness and saturation 0..255 in such steps.
import colorsys
import sys


def steps(top, step):
    values = list(range(0, top + 1, step))
    if values[-1] != top:
        values.append(top)
    return values


def main():
    mode, step = sys.argv[1], int(sys.argv[2])
    out = []
    if mode == "rgb":
        for r in steps(255, step):
            for g in steps(255, step):
                for b in steps(255, step):
                    h, l, s = colorsys.rgb_to_hls(r / 255, g / 255, b / 255)
                    out.append("%d %d %d %.17g %.17g %.17g" % (r, g, b, h, l, s))
    else:
        for hue in steps(359, step):
            for light in steps(255, step):
                for sat in steps(255, step):
                    r, g, b = colorsys.hls_to_rgb(hue / 360, light / 255, sat / 255)
                    out.append("%d %d %d %.17g %.17g %.17g" % (hue, light, sat, r * 255, g * 255, b * 255))
    sys.stdout.write("\n".join(out) + "\n")


main()
