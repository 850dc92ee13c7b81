// SPDX-License-Identifier: GPL-3.0-or-later
// The cylindrical projection: the image centre, points forward and back, which output pixels a
// projected photo covers (the one-pixel margin at the right and bottom), the empty-pixel marker
// at both depths, refused depths and the roll/shift conversion.
#include "klu/wizards/panorama/cylindrical_projection.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "kba/kim_image_ref.h"

namespace {

// Checks the projection from two sides: single points are mapped forward and back, and whole
// images are projected and compared pixel by pixel with what the inverse point mapping predicts.
// CheckCoverage therefore relies on UnprojectPoint, which the round-trip test examines on the same
// settings. Some functions take the roll in degrees and others in radians, so the tests convert
// with this factor where needed.
constexpr double kRadiansPerDegree = M_PI / 180;

// The roll is kept in degrees, as ProjectImage, ProjectPoint and UnprojectGridPoint take it;
// GetProjectedBounds and UnprojectPoint get it converted to radians.
struct Setting {
  int w, h, focal35;
  double shift, rollDegrees;
};

// Covers landscape, portrait and odd-sized photos, with shift and roll of either sign and also at
// zero.
const Setting kSettings[] = {
    {120, 80, 35, 0, 0}, {120, 80, 20, 0, 0}, {90, 120, 50, 12, 0}, {120, 80, 28, -9, 4}, {101, 77, 35, 5, -7},
};

TEST(CylindricalProjection, TheCentreLandsOnTheTiltedHorizon) {
  for (const double shift : {0.0, 15.0, -40.0}) {
    // These rolls are radians. The expected position does not contain the roll, since turning a
    // photo about its centre leaves the centre in place.
    for (const double roll : {0.0, 0.3, -1.2}) {
      const double F = FocalLengthInPixels(400, 300, 30);
      const ProjectedPoint p = CylProjectPoint(400, 300, 200, 150, F, shift, roll);
      EXPECT_EQ(p.x, 0) << shift << " " << roll;
      // For a shift of 0 this is 0; otherwise it equals the shift times the square root of 1 +
      // (shift / F) squared, slightly more than the shift itself.
      EXPECT_NEAR(p.y, shift / std::cos(std::atan(shift / F)), 1e-4) << shift << " " << roll;
    }
  }
}

TEST(CylindricalProjection, ProjectPointIsUndoneByUnprojectPoint) {
  for (const Setting& s : kSettings) {
    const double roll = s.rollDegrees * kRadiansPerDegree;
    int minX = 0, minY = 0, maxX = 0, maxY = 0, width = 0, height = 0;
    GetProjectedBounds(s.w, s.h, s.focal35, s.shift, roll, &minX, &minY, &maxX, &maxY, &width, &height);
    const double F = FocalLengthInPixels(s.w, s.h, s.focal35);
    // Both borders are included: a width of 120 is sampled at 0, 30, 60, 90 and 120.
    for (float x = 0; x <= s.w; x += s.w / 4.0f) {
      for (float y = 0; y <= s.h; y += s.h / 3.0f) {
        const ProjectedPoint grid = ProjectPoint(s.w, s.h, x, y, s.focal35, s.shift, s.rollDegrees);
        EXPECT_GE(grid.x, -0.5f);
        EXPECT_LE(grid.x, width + 0.5f);
        // Grid positions count from the left and top edge of the output, while UnprojectPoint
        // wants cylinder coordinates with y pointing up; hence minX is added and y is taken from
        // maxY.
        const ProjectedPoint back = UnprojectPoint(s.w, s.h, grid.x + minX, maxY - grid.y, F, s.shift, roll);
        EXPECT_NEAR(back.x, x, 2e-3) << s.focal35 << " " << s.shift << " " << s.rollDegrees;
        EXPECT_NEAR(back.y, y, 2e-3) << s.focal35 << " " << s.shift << " " << s.rollDegrees;
        const ProjectedPoint fromGrid = UnprojectGridPoint(s.w, s.h, grid, s.focal35, s.shift, s.rollDegrees);
        // Compared exactly, not within a tolerance: the grid version must do the same conversion
        // as the line above and nothing else.
        EXPECT_EQ(fromGrid.x, back.x);
        EXPECT_EQ(fromGrid.y, back.y);
      }
    }
  }
}

template <typename Sample>
Sample* PixelOf(HIMAGE image, int column, int rowFromTop) {
  // The rows lie bottom-up in memory, so the top row of an image 80 high is stored row 79. The
  // cast makes the row offset a 64-bit product.
  BYTE* row = KIMGetBits(image) + static_cast<int64_t>(KIMHeight(image) - 1 - rowFromTop) * KIMGetScanBytes(image);
  return reinterpret_cast<Sample*>(row) + 3 * column;
}

// A photo made entirely of the marker colour: every covered output pixel must come out with its
// green raised, every other one as the marker. Whether a pixel is covered follows from the
// inverse mapping: its source corner pixel and the one right of and below it must exist, so the
// last column and row of the source are not enough.
template <typename Sample>
void CheckCoverage(const Setting& s) {
  constexpr Sample kMarker = static_cast<Sample>(sizeof(Sample) == 1 ? 254 : 0xFFFE);
  constexpr Sample kRaised = static_cast<Sample>(sizeof(Sample) == 1 ? 255 : 0xFFFF);
  // One byte per sample gives 24 bits per pixel, two bytes give 48.
  KimImageRef source(KIMCreateImage(s.w, s.h, 24 * sizeof(Sample)));
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x)
      for (int c = 0; c < 3; ++c) PixelOf<Sample>(source.Get(), x, y)[c] = kMarker;
  KimImageRef projected(ProjectImage(source.Get(), s.focal35, s.shift, s.rollDegrees));
  ASSERT_TRUE(projected.Get());
  const double roll = s.rollDegrees * kRadiansPerDegree;
  int minX = 0, minY = 0, maxX = 0, maxY = 0, width = 0, height = 0;
  GetProjectedBounds(s.w, s.h, s.focal35, s.shift, roll, &minX, &minY, &maxX, &maxY, &width, &height);
  ASSERT_EQ(KIMWidth(projected.Get()), width);
  ASSERT_EQ(KIMHeight(projected.Get()), height);
  const double F = FocalLengthInPixels(s.w, s.h, s.focal35);
  int covered = 0, inMargin = 0;
  for (int k = 0; k < height; ++k) {
    for (int i = 0; i < width; ++i) {
      // Repeats the column spacing of the projected image, which spreads maxX - minX over width
      // columns, whereas rows go down from maxY in steps of exactly one.
      const float X = static_cast<float>(minX + i * static_cast<double>(maxX - minX) / width);
      const ProjectedPoint p = UnprojectPoint(s.w, s.h, X, static_cast<float>(maxY - k), F, s.shift, roll);
      const auto near = [](double v, double edge) { return std::fabs(v - edge) < 1e-3; };
      // Positions this close to a limit are left out, because rounding alone would decide whether
      // they count as covered.
      if (near(p.x, -1) || near(p.x, s.w - 1) || near(p.y, -1) || near(p.y, s.h - 1)) continue;
      // Positions between -1 and 0 count as covered, as cutting off the fraction turns -0.4 into
      // pixel 0. On the right, 118.9 in a width of 120 still has its neighbour 119, while 119.2
      // has none.
      const bool inside = p.x > -1 && p.x < s.w - 1 && p.y > -1 && p.y < s.h - 1;
      // Counts output pixels that fall on the photo but only into its last column or row, the ones
      // the margin rule leaves empty.
      if (!inside && p.x > -1 && p.x < s.w && p.y > -1 && p.y < s.h) ++inMargin;
      covered += inside;
      const Sample* out = PixelOf<Sample>(projected.Get(), i, k);
      const Sample green = inside ? kRaised : kMarker;
      ASSERT_TRUE(out[0] == kMarker && out[1] == green && out[2] == kMarker)
          << "pixel " << i << "," << k << " source " << p.x << "," << p.y << " depth " << 8 * sizeof(Sample);
    }
  }
  // Guards against a check that passes because nearly everything is empty; the next line makes
  // sure the margin rule was really exercised.
  EXPECT_GT(covered, width * height / 2);
  EXPECT_GT(inMargin, 0) << "no output pixel maps into the last source column or row";
}

TEST(CylindricalProjection, CoverageAndTheRaisedGreenAtBothDepths) {
  for (const Setting& s : kSettings) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " focal " << s.focal35 << " shift " << s.shift << " roll "
                                    << s.rollDegrees);
    CheckCoverage<uint8_t>(s);
    CheckCoverage<uint16_t>(s);
  }
}

// Without tilt and roll the cylinder bows the top and bottom edges toward the middle row, so
// the output's corners stay empty.
TEST(CylindricalProjection, CornersStayEmptyWithoutTiltOrRoll) {
  KimImageRef source(KIMCreateImage(160, 120, 24));
  // Only the first sample of each pixel is set, and the check at the centre reads only that one.
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 160; ++x) PixelOf<uint8_t>(source.Get(), x, y)[0] = 10;
  KimImageRef projected(ProjectImage(source.Get(), 24, 0, 0));
  ASSERT_TRUE(projected.Get());
  const int w = KIMWidth(projected.Get()), h = KIMHeight(projected.Get());
  // The four corners: top left, top right, bottom left and bottom right.
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}}) {
    const uint8_t* p = PixelOf<uint8_t>(projected.Get(), x, y);
    EXPECT_TRUE(p[0] == 254 && p[1] == 254 && p[2] == 254) << x << "," << y;
  }
  EXPECT_EQ(PixelOf<uint8_t>(projected.Get(), w / 2, h / 2)[0], 10);
}

TEST(CylindricalProjection, OnlyTwentyFourAndFortyEightBitPhotosAreProjected) {
  for (const int bits : {8, 32}) {
    KimImageRef source(KIMCreateImage(64, 48, bits));
    // Makes sure the image exists, so that the 0 below comes from the refused depth and not from a
    // missing source.
    ASSERT_TRUE(source.Get());
    EXPECT_EQ(ProjectImage(source.Get(), 35, 0, 0), 0u) << bits;
  }
  EXPECT_EQ(ProjectImage(0, 35, 0, 0), 0u);
}

TEST(CylindricalProjection, RollAndShiftConvertBothWays) {
  for (const double degrees : {0.5, -2.0, 7.0}) {
    const double shift = RollToShift(600, 400, 35, degrees, 250);
    // Rules out the near-zero shortcut that the last two checks expect, so the conversion back
    // starts from a real shift.
    EXPECT_NE(shift, 0);
    EXPECT_NEAR(ShiftToRoll(600, 400, 35, shift, 250), degrees, 1e-9);
  }
  // A roll or a step this close to zero must give a shift of exactly 0, not just a small one.
  EXPECT_EQ(RollToShift(600, 400, 35, 0.000005, 250), 0);
  EXPECT_EQ(RollToShift(600, 400, 35, 3, 0.000005), 0);
}

}  // namespace
