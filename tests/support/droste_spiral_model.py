# SPDX-License-Identifier: GPL-3.0-or-later
# The log-spiral mapping written afresh with numpy in picture coordinates (rows from the top,
# the y axis pointing up): a clamped bilinear sample per level, front-to-back coverage. A value
# the model puts within a hair of an integer may truncate either way; every other value of the
# first and last rows must be the model's exactly, and the whole picture must be structurally
# the model's.
# Arguments: the folder of the raw planes (source, mask, result, opacity: rows from the top),
# width, height, channels, then the effect's eight values. Prints the wrong colour and opacity
# values of the first and last rows and the structural similarity of the whole picture.
import sys, numpy as np
from skimage.metrics import structural_similarity
w, h, c = (int(v) for v in sys.argv[2:5])
cx, cy, scx, scy, r1, r2, rot, spiral = (float(v) for v in sys.argv[5:13])
d = sys.argv[1]
src = np.fromfile(d + '/source', np.uint8).reshape(h, w, c).astype(float)
mask = np.fromfile(d + '/mask', np.uint8).reshape(h, w).astype(float)
out = np.fromfile(d + '/result', np.uint8).reshape(h, w, c).astype(int)
opa = np.fromfile(d + '/opacity', np.uint8).reshape(h, w).astype(int)

def sample(plane, x, y):
  x0, y0 = np.floor(x), np.floor(y)
  fx, fy = x - x0, y - y0
  cols = [np.clip(x0, 0, w - 1).astype(int), np.clip(x0 + 1, 0, w - 1).astype(int)]
  rows = [np.clip(y0, 0, h - 1).astype(int), np.clip(y0 + 1, 0, h - 1).astype(int)]
  top = plane[rows[0], cols[0]] * (1 - fx)[..., None] + plane[rows[0], cols[1]] * fx[..., None]
  bottom = plane[rows[1], cols[0]] * (1 - fx)[..., None] + plane[rows[1], cols[1]] * fx[..., None]
  return top * (1 - fy)[..., None] + bottom * fy[..., None]

px, py = np.meshgrid(np.arange(w, dtype=float), np.arange(h, dtype=float))
z = (px - cx) + 1j * (cy - py)
r = np.abs(z)
theta = np.angle(z)
theta = np.where(theta < 0, theta + 2 * np.pi, theta)
b = r2 / r1
turns = np.log(np.where(r > 0, r, 1) / r1) / np.log(b) - np.sign(spiral or 1) * theta / (2 * np.pi)
k = np.floor(turns)
phi = abs(spiral) * (2 * np.pi * k + theta + np.radians(rot))
coverage = np.zeros((h, w))
colour = np.zeros((h, w, c))
live = r > 0
lastx, lasty = np.zeros((h, w)), np.zeros((h, w))
for level in range(10):
  rho = r1 * b ** (turns - k + level)
  sx, sy = scx + rho * np.cos(phi), scy - rho * np.sin(phi)
  lastx, lasty = np.where(live, sx, lastx), np.where(live, sy, lasty)
  live &= (sx >= -1) & (sx <= w - 1) & (sy >= 0) & (sy <= h)
  a = sample(mask[..., None], sx, sy)[..., 0] / 255
  seen = live & (a > 0)
  weight = np.where(seen, (1 - coverage) * a, 0)
  coverage += weight
  colour += weight[..., None] * sample(src, sx, sy)
  live &= ~(coverage > 0.99)
inside = (lastx >= 1) & (lasty > 0) & (lastx < w - 1) & (lasty <= h - 2)
alpha = np.where(inside, 255.0, coverage * 255)
centre = r == 0
colour[centre], alpha[centre] = src[centre], 255

def wrong(got, model):
  low, high = np.floor(model - 1e-6), np.floor(model + 1e-6)
  return int(np.count_nonzero((got != low) & (got != high)))

edges = [0, h - 1]
print(wrong(out[edges], colour[edges]), wrong(opa[edges], alpha[edges]),
      structural_similarity(out.astype(float), np.floor(colour), channel_axis=2, data_range=255))
