# SPDX-License-Identifier: GPL-3.0-or-later
# A camera profile's render written afresh with numpy: from a linear ProPhoto render made with
# the photo's own XYZ-to-camera matrix, back to white-balanced camera values, to XYZ D50 through
# the forward matrices (or the colour matrices, Bradford-adapted from the white) blended by
# inverse temperature between the two calibration illuminants, to ProPhoto; then the blended
# hue/saturation map and, after the exposure on 16-bit words, the look table, each read in
# hexcone HSV by interpolation over hue (round the circle), saturation and value.
# Argument: a JSON file naming the two renders (raw 16-bit blue, green, red words, rows packed)
# and giving the matrices, tables, white point and temperature. Prints the number of pixels
# compared and the largest difference in 16-bit levels.
import json, sys
import numpy as np

p = json.load(open(sys.argv[1]))
w, h = p['width'], p['height']


def picture(name):
    words = np.fromfile(name, dtype='<u2').reshape(h, w, 3)
    return words[..., ::-1].astype(np.float64) / 65535


m = lambda key: np.array(p[key], dtype=np.float64).reshape(3, 3)
pp = np.array([[1.3459433, -0.2556075, -0.0511118], [-0.5445989, 1.5081673, 0.0205351], [0, 0, 1.2118128]])
bradford = np.array([[0.8951, 0.2664, -0.1614], [-0.7502, 1.7135, 0.0367], [0.0389, -0.0685, 1.0296]])
xyz = lambda x, y: np.array([x / y, 1, (1 - x - y) / y])
white = p['white']


def adapt(wp):
    scale = (bradford @ xyz(0.3457, 0.3585)) / (bradford @ xyz(*wp))
    return np.linalg.inv(bradford) @ np.diag(scale) @ bradford


def balanced_to_prophoto(xyz_to_camera):
    neutral = xyz_to_camera @ xyz(*white)
    return pp @ adapt(white) @ np.linalg.inv(xyz_to_camera) @ np.diag(neutral)


t1, t2, t = 2856.0, 6504.0, p['temperature']
g = float(np.clip((1 / t - 1 / t2) / (1 / t1 - 1 / t2), 0, 1))
blend = lambda a, b: g * a + (1 - g) * b
if p['forward']:
    to = pp @ blend(m('fm1'), m('fm2'))
else:
    to = balanced_to_prophoto(blend(m('cm1'), m('cm2')))
change = to @ np.linalg.inv(balanced_to_prophoto(m('own')))


def hsv(rgb):
    r, gr, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
    v = rgb.max(-1)
    d = v - rgb.min(-1)
    safe = np.where(d > 0, d, 1)
    hue = np.where(v == r, ((gr - b) / safe) % 6, np.where(v == gr, (b - r) / safe + 2, (r - gr) / safe + 4))
    return np.where(d > 0, hue, 0), np.where(d > 0, d / np.where(v > 0, v, 1), 0), v


def rgb_of(hue, s, v):
    k = np.floor(hue).astype(int) % 6
    f = hue - np.floor(hue)
    lo, fall, rise = v * (1 - s), v * (1 - s * f), v * (1 - s * (1 - f))
    choices = [(v, rise, lo), (fall, v, lo), (lo, v, rise), (lo, fall, v), (rise, lo, v), (v, lo, fall)]
    return np.stack([np.choose(k, [c[i] for c in choices]) for i in range(3)], -1)


def axis(scaled, n, circle):
    low = np.floor(scaled)
    share = scaled - low
    low = low.astype(int)
    if circle:
        low %= n
        return low, (low + 1) % n, share
    top = low >= n - 1
    low = np.minimum(low, n - 1)
    return low, np.where(top, low, low + 1), np.where(top, 0.0, share)


def table(rgb, dims, data, srgb):
    hues, sats, vals = (max(d, 1) for d in dims)
    entries = np.array(data, dtype=np.float64).reshape(vals, hues, sats, 3)
    hue, s, v = hsv(rgb)
    index = np.where(v <= 0.0031308, 12.92 * v, 1.055 * np.power(v, 1 / 2.4) - 0.055) if srgb else v
    h0, h1, fh = axis(hue * hues / 6, hues, True)
    s0, s1, fs = axis(s * (sats - 1), sats, False)
    v0, v1, fv = axis(np.clip(index, 0, 1) * (vals - 1), vals, False)
    got = 0
    for vi, wv in ((v0, 1 - fv), (v1, fv)):
        for hi, wh in ((h0, 1 - fh), (h1, fh)):
            for si, ws in ((s0, 1 - fs), (s1, fs)):
                got = got + (wv * wh * ws)[..., None] * entries[vi, hi, si]
    hue = (hue + got[..., 0] / 60) % 6
    return rgb_of(hue, np.minimum(s * got[..., 1], 1), v * got[..., 2])


rgb = np.clip(picture(p['plain']) @ change.T, 0, 1)
rgb = table(rgb, p['hue_sat_dims'], blend(np.array(p['map1']), np.array(p['map2'])), False)
# The exposure between the two works on 16-bit words.
words = lambda rgb: np.round(np.clip(rgb, 0, 1) * 65535)
rgb = table(words(rgb) / 65535, p['look_dims'], p['look'], p['look_srgb'])
want = words(rgb)
got = np.round(picture(p['profiled']) * 65535)
print(want.shape[0] * want.shape[1], int(np.abs(want - got).max()))
