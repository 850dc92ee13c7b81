// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_droste.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_transparency.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::PixelAt;
using imageops_test::PixelBytes;

constexpr int kSize = 81;
constexpr double kCentre = 40;
// The settings' centre row 40 is stored row 81 - 40 = 41, picture row 39.
constexpr double kCentreRow = 39;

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
    std::memset(PixelAt(destination, 40, 39), 77, 3);
    std::vector<int> reports;
    const auto record = [](int done, int, void* log) {
      return static_cast<std::vector<int>*>(log)->push_back(done), 0;
    };
    KimDroste(inPlace ? copy.Get() : source.Get(), destination, mask.Get(), Ring(10, 20), record, &reports);
    EXPECT_EQ(PixelAt(destination, 40, 39)[0], 77);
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

}  // namespace
