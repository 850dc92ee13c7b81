# SPDX-License-Identifier: GPL-3.0-or-later
# Area-coverage reference of a resize: every destination pixel is the average of the source
# area its window covers, each source pixel weighted by the covered length on each axis.
# Arguments: input (top-down B, G, R bytes), width, height, source left, top, right, bottom,
# destination width, height, output (float32 lanes B, G, R per pixel, 0..1).
import sys

import numpy as np


def coverage(edge, extent, source_size, destination_size):
    step = extent / destination_size
    half = 0.5 if step < 1 else step / 2
    weights = np.zeros((destination_size, source_size))
    for i in range(destination_size):
        centre = (i + 0.5) * step + edge
        start, end = centre - half, centre + half
        for pixel in range(source_size):
            lo = max(start, pixel if pixel > 0 else -np.inf)
            hi = min(end, pixel + 1 if pixel < source_size - 1 else np.inf)
            weights[i, pixel] = max(0.0, hi - lo)
        weights[i] /= weights[i].sum()
    return weights


def main():
    path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    left, top, right, bottom = map(float, sys.argv[4:8])
    out_width, out_height, out_path = int(sys.argv[8]), int(sys.argv[9]), sys.argv[10]
    picture = np.fromfile(path, dtype=np.uint8).reshape(height, width, 3).astype(np.float64)
    wx = coverage(left, right - left, width, out_width)
    wy = coverage(top, bottom - top, height, out_height)
    result = np.einsum('yh,hwc,xw->yxc', wy, picture, wx) / 255.0
    result.astype(np.float32).tofile(out_path)


main()
