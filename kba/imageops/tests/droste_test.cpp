// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_droste.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_transparency.h"
#include "tests/support/droste_model.h"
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

// The result scales with the picture: with both radii halved, the pixel at half the offset from
// the centre samples the same direction at half the radius (red codes 3 x the radius). A ring
// ratio of 3 keeps the halving from being a whole number of copies.
TEST(Droste, HalvedRadiiGiveTheResultAtHalfTheScale) {
  const KimImageRef source(DirectionPicture());
  const KimImageRef mask(Mask(255));
  const KimImageRef large(KIMCreateImage(kSize, kSize, 24)), small(KIMCreateImage(kSize, kSize, 24));
  HIMAGE target = large.Get();
  KimDroste(source.Get(), target, mask.Get(), Ring(10, 30), nullptr, nullptr);
  target = small.Get();
  KimDroste(source.Get(), target, mask.Get(), Ring(5, 15), nullptr, nullptr);
  const int c = static_cast<int>(kCentre);
  for (int dy = -19; dy <= 19; ++dy) {
    for (int dx = -19; dx <= 19; ++dx) {
      if (std::hypot(dx, dy) < 3) continue;
      const BYTE* half = PixelAt(small.Get(), c + dx, c + dy);
      const BYTE* whole = PixelAt(large.Get(), c + 2 * dx, c + 2 * dy);
      ASSERT_NEAR(2 * half[2], whole[2], 6) << dx << "," << dy;
      ASSERT_NEAR(half[0], whole[0], 6) << dx << "," << dy;
    }
  }
}

// A destination pixel whose point falls exactly on the line before the first column reads the
// first column (and nothing before the picture).
TEST(Droste, APointJustBeforeTheFirstColumnReadsTheFirstColumn) {
  const KimImageRef source(DirectionPicture());
  const KimImageRef mask(Mask(255));
  HIMAGE destination = KIMCreateImage(kSize, kSize, 24);
  const KimImageRef held(destination);
  // The pixel 4 left of the spiral centre lies on the inner circle, half a turn round: its
  // point is 8 (4 x 4^0.5) left of the ring's centre at column 7, column -1.
  KimDroste(source.Get(), destination, mask.Get(), {kCentre, kCentre, 7, kCentre, 4, 16, 0, 1}, nullptr, nullptr);
  const BYTE* out = PixelAt(destination, static_cast<int>(kCentre) - 4, static_cast<int>(kCentreRow));
  const BYTE* first = PixelAt(source.Get(), 0, static_cast<int>(kCentreRow));
  EXPECT_NEAR(out[0], first[0], 1);
  EXPECT_NEAR(out[2], first[2], 1);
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

    droste_model::ExpectAgrees(droste_model::Judge(
        kelvo::test::MakeTempDir("droste"), kWidth, kHeight, 3, Bytes(source.Get()), Bytes(mask.Get()),
        Bytes(destination), Bytes(opacity),
        {s.centreX, s.centreY, s.sourceCentreX, s.sourceCentreY, s.innerRadius, s.outerRadius, s.rotation, s.spiral}));
  }
}

}  // namespace
