// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_droste.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_transparency.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using imageops_test::PixelAt;
using imageops_test::PixelBytes;

constexpr int kSize = 81;
constexpr double kCentre = 40;
// Rows of the settings count from the top like the picture's own.
constexpr double kCentreRow = kCentre;

KimDrosteSettings Ring(double inner, double outer, double spiral = 1, double rotation = 0) {
  return {kCentre, kCentre, kCentre, kCentre, inner, outer, rotation, spiral};
}

// A 24-bit picture whose blue and green code the direction from the centre and red its
// distance.
HIMAGE DirectionPicture() {
  const HIMAGE image = KIMCreateImage(kSize, kSize, 24);
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      const double angle = std::atan2(y - kCentreRow, x - kCentre);
      BYTE* p = PixelAt(image, x, y);
      p[0] = static_cast<BYTE>(128 + 100 * std::cos(angle));
      p[1] = static_cast<BYTE>(128 + 100 * std::sin(angle));
      p[2] = static_cast<BYTE>(std::hypot(x - kCentre, y - kCentreRow) * 3);
    }
  }
  return image;
}

HIMAGE Mask(int value) {
  const HIMAGE mask = KIMCreateGrayScaleImage(kSize, kSize);
  std::memset(KIMGetBits(mask), value, KIMSizeImage(mask));
  return mask;
}

TEST(Droste, UnusableSettingsAndImagesLeaveTheDestination) {
  const KimImageRef source(DirectionPicture());
  const KimImageRef mask(Mask(255));
  const KimImageRef small(KIMCreateGrayScaleImage(10, 10));
  struct Case {
    KimDrosteSettings settings;
    HIMAGE mask;
  };
  const std::vector<Case> cases = {{Ring(0, 20), mask.Get()},
                                   {Ring(10, 10), mask.Get()},
                                   {Ring(-10, 20), mask.Get()},
                                   {Ring(10, std::nan("")), mask.Get()},
                                   {Ring(10, 20), small.Get()},
                                   {Ring(10, 20), 0}};
  for (const auto& c : cases) {
    HIMAGE destination = KIMCreateImage(kSize, kSize, 24);
    const KimImageRef held(destination);
    std::memset(KIMGetBits(destination), 9, KIMSizeImage(destination));
    const auto before = PixelBytes(destination);
    KimDroste(source.Get(), destination, c.mask, c.settings, nullptr, nullptr);
    EXPECT_EQ(PixelBytes(destination), before);
  }
  HIMAGE other = KIMCreateImage(kSize, kSize, 32);
  const KimImageRef held(other);
  const auto before = PixelBytes(other);
  KimDroste(source.Get(), other, mask.Get(), Ring(10, 20), nullptr, nullptr);
  EXPECT_EQ(PixelBytes(other), before);
}

// Spiral 1, no rotation, one centre: every pixel samples the ring along its own direction, so
// the direction code comes back everywhere but at the centre, which keeps its content, and the
// radius code is folded into the ring (3 x 10 to 3 x 20). Also in place.
TEST(Droste, OpaqueRingKeepsDirectionsAndFoldsRadii) {
  const KimImageRef source(DirectionPicture());
  const KimImageRef mask(Mask(255));
  for (const bool inPlace : {false, true}) {
    SCOPED_TRACE(inPlace);
    const KimImageRef copy(KIMCreateImageFrom(source.Get(), 0));
    HIMAGE destination = inPlace ? copy.Get() : KIMCreateImage(kSize, kSize, 24);
    const KimImageRef held(inPlace ? 0 : destination);
    const HIMAGE opacity = KIMCreateGrayScaleImage(kSize, kSize);
    ASSERT_TRUE(KIMSetImageTransparentEx(destination, opacity));
    std::memset(PixelAt(destination, 40, 40), 77, 3);
    std::vector<int> reports;
    const auto record = [](int done, int, void* log) {
      return static_cast<std::vector<int>*>(log)->push_back(done), 0;
    };
    KimDroste(inPlace ? copy.Get() : source.Get(), destination, mask.Get(), Ring(10, 20), record, &reports);
    EXPECT_EQ(PixelAt(destination, 40, 40)[0], 77);
    for (int y = 0; y < kSize; ++y) {
      for (int x = 0; x < kSize; ++x) {
        if (std::hypot(x - kCentre, y - kCentreRow) < 3) continue;
        const BYTE* out = PixelAt(destination, x, y);
        const BYTE* in = PixelAt(source.Get(), x, y);
        ASSERT_NEAR(out[0], in[0], 6) << x << "," << y;
        ASSERT_NEAR(out[1], in[1], 6) << x << "," << y;
        ASSERT_GE(out[2], 29);
        ASSERT_LE(out[2], 63);
        ASSERT_EQ(*PixelAt(opacity, x, y), 255);
      }
    }
    for (const int done : reports) EXPECT_EQ(done % 16, 0);
  }
}

// A transparent window over the inner half of the ring: its radii (3 x 10 to 3 x 15) never
// show; the copy one ring ratio farther out (3 x 20 to 3 x 30) does.
TEST(Droste, ATransparentWindowShowsTheNextCopy) {
  const KimImageRef source(DirectionPicture());
  const KimImageRef mask(Mask(255));
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (std::hypot(x - kCentre, y - kCentreRow) < 15) *PixelAt(mask.Get(), x, y) = 0;
    }
  }
  HIMAGE destination = KIMCreateImage(kSize, kSize, 24);
  const KimImageRef held(destination);
  KimDroste(source.Get(), destination, mask.Get(), Ring(10, 20), nullptr, nullptr);
  int nextCopy = 0;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (std::hypot(x - kCentre, y - kCentreRow) < 3) continue;
      const int radius = PixelAt(destination, x, y)[2];
      EXPECT_FALSE(radius > 33 && radius < 42) << x << "," << y << ": " << radius;
      nextCopy += radius > 61;
    }
  }
  EXPECT_GT(nextCopy, kSize * kSize / 10);
}

// The log-spiral mapping written afresh with numpy in picture coordinates (rows from the top,
// the y axis pointing up): a clamped bilinear sample per level, front-to-back coverage. A value
// the model puts within a hair of an integer may truncate either way; every other value of the
// first and last rows must be the model's exactly, and the whole picture must be structurally
// the model's.
constexpr char kSpiralModel[] = R"(import sys, numpy as np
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
turns = np.log(np.where(r > 0, r, 1)) / np.log(b) - np.sign(spiral or 1) * theta / (2 * np.pi)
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
)";

// A picture of fine stripes and diagonal waves, so that one row off shows everywhere.
HIMAGE TexturedPicture(int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      BYTE* p = PixelAt(image, x, y);
      p[0] = static_cast<BYTE>(y % 4 < 2 ? 30 + 5 * x % 200 : 220);
      p[1] = static_cast<BYTE>(128 + 120 * std::sin(0.7 * x + 1.3 * y));
      p[2] = static_cast<BYTE>(9 * y % 256);
    }
  }
  return image;
}

std::string Bytes(HIMAGE image) {
  const auto bytes = PixelBytes(image);
  return {bytes.begin(), bytes.end()};
}

TEST(Droste, AgreesWithAnIndependentLogSpiralModel) {
  constexpr int kWidth = 64, kHeight = 48;
  const KimImageRef source(TexturedPicture(kWidth, kHeight));
  // Opaque with a transparent window inside the ring and a soft edge, so deeper copies and
  // partial coverage both appear.
  const KimImageRef mask(KIMCreateGrayScaleImage(kWidth, kHeight));
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const double d = std::hypot(x - 33, y - 22);
      *PixelAt(mask.Get(), x, y) = static_cast<BYTE>(d < 9 ? 0 : d < 12 ? (d - 9) * 85 : 255);
    }
  }
  const std::vector<KimDrosteSettings> cases = {{28, 19, 32, 23, 7, 17, 30, 1},
                                                {40, 30, 30, 20, 6, 15, -45, -1.5},
                                                {20, 26, 33, 22, 8, 19, 0, 0.75}};
  for (const KimDrosteSettings& s : cases) {
    SCOPED_TRACE(testing::Message() << s.centreX << "," << s.centreY << " spiral " << s.spiral);
    HIMAGE destination = KIMCreateImageFrom(source.Get(), 0);
    const KimImageRef held(destination);
    const HIMAGE opacity = KIMCreateGrayScaleImage(kWidth, kHeight);
    std::memset(KIMGetBits(opacity), 255, KIMSizeImage(opacity));
    ASSERT_TRUE(KIMSetImageTransparentEx(destination, opacity));
    KimDroste(source.Get(), destination, mask.Get(), s, nullptr, nullptr);

    const auto dir = kelvo::test::MakeTempDir("droste");
    kelvo::test::WriteFileBytes(dir / "source", Bytes(source.Get()));
    kelvo::test::WriteFileBytes(dir / "mask", Bytes(mask.Get()));
    kelvo::test::WriteFileBytes(dir / "result", Bytes(destination));
    kelvo::test::WriteFileBytes(dir / "opacity", Bytes(opacity));
    kelvo::test::WriteFileBytes(dir / "model.py", kSpiralModel);
    std::vector<std::string> args = {(dir / "model.py").string(), dir.string(), std::to_string(kWidth),
                                     std::to_string(kHeight), "3"};
    for (const double v : {s.centreX, s.centreY, s.sourceCentreX, s.sourceCentreY, s.innerRadius, s.outerRadius,
                           s.rotation, s.spiral}) {
      std::ostringstream text;
      text.precision(17);
      text << v;
      args.push_back(text.str());
    }
    const auto run = kelvo::test::RunProgram("/usr/bin/python3", args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::istringstream answer(run.out);
    int wrongColours = -1, wrongOpacities = -1;
    double similarity = 0;
    answer >> wrongColours >> wrongOpacities >> similarity;
    EXPECT_EQ(wrongColours, 0) << run.out;
    EXPECT_EQ(wrongOpacities, 0) << run.out;
    EXPECT_GT(similarity, 0.99) << run.out;
  }
}

}  // namespace
