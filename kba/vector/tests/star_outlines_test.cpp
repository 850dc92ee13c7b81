// SPDX-License-Identifier: GPL-3.0-or-later
// Star outlines: the points of a star in a square frame against the analytic star (angle and
// radius of every point), a frame without a centre, normalisation, and the backward
// construction round-tripped from drawn arms, edited arms and turned arms.
#include "kba/vector/geometry/star_outlines.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "kba/vector/geometry/point_geometry.h"

namespace {

// Owns the two arrays that a tagFMEGAPLINE_RT only points into, so a Profile must outlive each use
// of its line, and a copy's line would still point into the source's vectors. The steps must not
// be empty, since kinds.back() marks the last one as the end. Each step pairs a position along the
// arm (x, 0 to 1) with a factor of the frame's radius (y).
struct Profile {
  explicit Profile(std::vector<tagFPOINT> steps) : points(std::move(steps)), kinds(points.size(), kKindLine) {
    kinds.back() = kKindEnd;
    line = tagFMEGAPLINE_RT{points.data(), kinds.data(), static_cast<int32_t>(points.size()), 0};
  }
  // Must stay declared before kinds, whose size is taken from points during construction.
  std::vector<tagFPOINT> points;
  std::vector<int32_t> kinds;
  tagFMEGAPLINE_RT line{};
};

// A five-pointed star's arm: tip, shoulder, notch, shoulder, next tip.
Profile Arm() { return Profile({{0, 1}, {0.3f, 0.6f}, {0.5f, 0.4f}, {0.7f, 0.6f}, {1, 1}}); }

// Large enough that rounding a point to whole units shifts it by about 0.00001 of the radius, far
// below the tolerances used here.
constexpr LONG kRadius = 100000;
const POINT kSquare[4] = {{-kRadius, -kRadius}, {kRadius, -kRadius}, {kRadius, kRadius}, {-kRadius, kRadius}};

// The y axis points down, so y is negated to count angles counterclockwise as seen, from 0 up to a
// full turn: (0, -100000) gives pi/2.
double Angle(const POINT& p) {
  const double a = std::atan2(-static_cast<double>(p.y), static_cast<double>(p.x));
  return a < 0 ? a + 2 * std::numbers::pi : a;
}

// Takes the shorter way round. The first tip belongs at angle 0 but may measure slightly below a
// full turn: 0.01 against 2 pi - 0.01 is a gap of 0.02, not 6.26.
double AngleGap(double a, double b) {
  const double d = std::fabs(a - b);
  return std::min(d, 2 * std::numbers::pi - d);
}

TEST(StarOutlines, AStarInASquareMatchesTheAnalyticStar) {
  Profile arm = Arm();
  tagMEGAPPLINE_RT* star = CreateMegaPPLineAsStar(&kSquare[0], &kSquare[1], &kSquare[2], &kSquare[3], &arm.line, 5);
  ASSERT_NE(star, nullptr);
  const tagMEGAPLINE_RT& line = star->lines[0];
  // Each arm adds four points because its fifth is the next arm's first; one last point closes the
  // ring.
  ASSERT_EQ(line.count, 5 * 4 + 1);
  EXPECT_EQ(line.flags, 1u);
  EXPECT_EQ(line.kinds[line.count - 1], kKindEnd);
  EXPECT_EQ(line.points[0].x, line.points[line.count - 1].x);
  double worst_radius = 0, worst_angle = 0;
  for (int arm_index = 0; arm_index < 5; ++arm_index) {
    for (int j = 0; j < 4; ++j) {
      const POINT& p = line.points[arm_index * 4 + j];
      // Arc length on a circle is angle: each point sits at its position's share of the turn,
      // counted from the right side's middle toward the top.
      const double want_angle = 2 * std::numbers::pi * (arm_index + arm.points[j].x) / 5;
      // For arm 1 and its notch (j = 2) this expects an angle of 2 pi * 1.5 / 5 = 0.6 pi and a
      // radius of 40000.
      const double want_radius = kRadius * arm.points[j].y;
      worst_radius = std::max(worst_radius, std::fabs(std::hypot(p.x, p.y) - want_radius) / kRadius);
      worst_angle = std::max(worst_angle, AngleGap(Angle(p), want_angle));
    }
  }
  // The quarter arcs' constant bends them a little beyond the circle.
  EXPECT_LT(worst_radius, 0.002);
  EXPECT_LT(worst_angle, 0.004);
  Delete(star);

  const POINT flat[4] = {{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}};
  EXPECT_EQ(CreateMegaPPLineAsStar(&flat[0], &flat[1], &flat[2], &flat[3], &arm.line, 5), nullptr);
  // Zero arms yield no outline even in a valid frame.
  EXPECT_EQ(CreateMegaPPLineAsStar(&kSquare[0], &kSquare[1], &kSquare[2], &kSquare[3], &arm.line, 0), nullptr);
}

TEST(StarOutlines, NormalisingKeepsTheOutline) {
  Profile big({{0, 2}, {0.5f, 0.5f}, {1, 2}});
  POINT frame[4] = {kSquare[0], kSquare[1], kSquare[2], kSquare[3]};
  // Drawn first, because NormalizeStar rewrites both the frame and the profile in place.
  tagMEGAPPLINE_RT* before = CreateMegaPPLineAsStar(&frame[0], &frame[1], &frame[2], &frame[3], &big.line, 6);
  NormalizeStar(&frame[0], &frame[1], &frame[2], &frame[3], &big.line);
  // The largest factor, 2, is divided out of the profile and multiplied into the frame, so factor
  // times radius stays: 2 * 100000 = 1 * 200000.
  EXPECT_FLOAT_EQ(big.points[0].y, 1);
  EXPECT_FLOAT_EQ(big.points[1].y, 0.25f);
  EXPECT_NEAR(frame[0].x, -2 * kRadius, 1);  // adding 0.5 before cutting toward zero
  EXPECT_EQ(frame[2].y, 2 * kRadius);
  tagMEGAPPLINE_RT* after = CreateMegaPPLineAsStar(&frame[0], &frame[1], &frame[2], &frame[3], &big.line, 6);
  ASSERT_TRUE(before && after);
  EXPECT_EQ(ComparePPLines(before, after, 40), 1) << "within the flattening of the doubled ellipse";
  Delete(before);
  Delete(after);
}

// Positions count modulo the arms: the star wraps them.
void ExpectProfile(const tagFMEGAPLINE_RT* got, const Profile& want, unsigned long arms, float tolerance) {
  ASSERT_NE(got, nullptr);
  // Checked before the loop, which indexes the expected arrays by the returned count.
  ASSERT_EQ(got->count, want.line.count);
  for (int32_t i = 0; i < got->count; ++i) {
    const double a = static_cast<double>(arms);
    // fmod keeps the sign of the difference, so the two folds below bring it to within half the
    // arms either way. With 3 arms, 2.998 against 0 leaves 2.998, which folds to -0.002.
    double gap = std::fmod(got->points[i].x - want.points[i].x, a);
    if (gap > a / 2) gap -= a;
    if (gap < -a / 2) gap += a;
    EXPECT_NEAR(gap, 0, tolerance) << i;
    EXPECT_NEAR(got->points[i].y, want.points[i].y, tolerance) << i;
    EXPECT_EQ(got->kinds[i], want.kinds[i]) << i;
  }
}

TEST(StarOutlines, TheBackwardConstructionRoundTrips) {
  const POINT oval[4] = {{0, 0}, {300000, 0}, {300000, 180000}, {0, 180000}};
  for (const unsigned long arms : {1ul, 3ul, 5ul, 8ul}) {
    Profile arm = Arm();
    POINT frame[4] = {oval[0], oval[1], oval[2], oval[3]};
    tagMEGAPPLINE_RT* drawn = Get1SegmentFromStar(&frame[0], &frame[1], &frame[2], &frame[3], &arm.line, arms);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->lines[0].flags, 0u);
    // Starts at a value that is neither expected answer, so the check for 0 proves the call wrote
    // it.
    int rotated = -1;
    tagFMEGAPLINE_RT* back =
        CreateRelativeSegmentUsingModifiedAbsoluteOne(&frame[0], &frame[1], &frame[2], &frame[3], &drawn->lines[0],
                                                      arms, &arm.line, rotated);
    EXPECT_EQ(rotated, 0);
    ExpectProfile(back, arm, arms, 0.002f);
    // The recovered profile draws the same arm.
    tagMEGAPPLINE_RT* redrawn = Get1SegmentFromStar(&frame[0], &frame[1], &frame[2], &frame[3], back, arms);
    EXPECT_EQ(ComparePPLines(redrawn, drawn, 3), 1) << arms;
    Delete(redrawn);
    EXPECT_EQ(frame[1].x, oval[1].x) << "an unturned frame stays";
    Delete(back);

    // The notch dragged outward: only its factor changes.
    POINT& notch = drawn->lines[0].points[2];
    POINT centre{150000, 90000};
    // Scaling the offset from the frame's centre by 3/2 keeps the direction, hence the position
    // 0.5, and raises the factor from 0.4 to 0.6.
    notch = POINT{centre.x + (notch.x - centre.x) * 3 / 2, centre.y + (notch.y - centre.y) * 3 / 2};
    back = CreateRelativeSegmentUsingModifiedAbsoluteOne(&frame[0], &frame[1], &frame[2], &frame[3], &drawn->lines[0],
                                                         arms, &arm.line, rotated);
    Profile moved = Arm();
    moved.points[2].y = 0.6f;
    ExpectProfile(back, moved, arms, 0.002f);
    Delete(back);
    Delete(drawn);
  }
}

TEST(StarOutlines, DraggingTheTipTurnsTheFrame) {
  Profile arm = Arm();
  POINT frame[4] = {kSquare[0], kSquare[1], kSquare[2], kSquare[3]};
  tagMEGAPPLINE_RT* drawn = Get1SegmentFromStar(&frame[0], &frame[1], &frame[2], &frame[3], &arm.line, 5);
  ASSERT_NE(drawn, nullptr);
  // The whole arm turned a tenth of a turn toward the top, as a user drags it.
  const double turn = 2 * std::numbers::pi / 10;
  tagMEGAPLINE_RT& line = drawn->lines[0];
  for (int32_t i = 0; i < line.count; ++i) {
    // Both old coordinates are read before the point is overwritten, since each new one needs
    // both. With y down, this turns toward the top: (100000, 0) goes to (80902, -58779).
    const double x = line.points[i].x, y = line.points[i].y;
    line.points[i] = POINT{static_cast<LONG>(std::lround(x * std::cos(turn) + y * std::sin(turn))),
                           static_cast<LONG>(std::lround(y * std::cos(turn) - x * std::sin(turn)))};
  }
  int rotated = 0;
  tagFMEGAPLINE_RT* back = CreateRelativeSegmentUsingModifiedAbsoluteOne(&frame[0], &frame[1], &frame[2], &frame[3],
                                                                         &line, 5, &arm.line, rotated);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(rotated, 1);
  // The corner starts at 45 degrees and the turn adds 36, so it should end at 81.
  EXPECT_NEAR(Angle(frame[1]), std::numbers::pi / 4 + turn, 1e-4) << "the frame's corner turned with the tip";
  // A tenth of a turn is half of one arm's share with five arms. Measured against the old frame
  // the positions would run from 0.5 to 1.5; the turned frame brings them back to 0 and 1.
  EXPECT_FLOAT_EQ(back->points[0].x, 0);
  EXPECT_FLOAT_EQ(back->points[back->count - 1].x, 1);
  EXPECT_EQ(back->kinds[back->count - 1], kKindEnd);
  Delete(back);
  Delete(drawn);

  const POINT flat[4] = {{0, 0}, {1000, 0}, {2000, 0}, {3000, 0}};
  POINT none[4] = {flat[0], flat[1], flat[2], flat[3]};
  EXPECT_EQ(Get1SegmentFromStar(&none[0], &none[1], &none[2], &none[3], &arm.line, 5), nullptr);
}

}  // namespace

namespace {

// The wanted factors keep the largest one fixed and scale each distance below it by (largest -
// sharpness) / (largest - smallest). In the shoulder case that ratio is 0.4 / 0.8, so 0.6 becomes
// 1 - 0.4 * 0.5 = 0.8. With equal factors the divisor would be zero, and the profile is expected
// unchanged.
TEST(StarOutlines, SharpnessIsTheSmallestFactorAndRescalesTowardTheLargest) {
  struct Case {
    const char* name;
    std::vector<tagFPOINT> steps;
    float sharpness;
    std::vector<float> want;
  };
  const Case cases[] = {
      {"notches deepened, tips kept", {{0, 1}, {0.5f, 0.4f}, {1, 1}}, 0.1f, {1, 0.1f, 1}},
      {"shoulders move in proportion", {{0, 1}, {0.3f, 0.6f}, {0.5f, 0.2f}, {1, 1}}, 0.6f, {1, 0.8f, 0.6f, 1}},
      {"the first point counts as the smallest", {{0, 0.3f}, {0.5f, 0.9f}, {1, 0.6f}}, 0.6f, {0.6f, 0.9f, 0.75f}},
      {"equal factors stay", {{0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}}, 0.2f, {0.5f, 0.5f, 0.5f}},
  };
  for (const Case& c : cases) {
    Profile profile(c.steps);
    // Found from the case's own steps, independently of the call under test.
    float least = c.steps[0].y;
    for (const tagFPOINT& p : c.steps) least = std::min(least, p.y);
    EXPECT_FLOAT_EQ(GetStarSharpness(&profile.line), least) << c.name;
    // Changes the profile's factors in place, so the smallest one has to be read before this.
    SetStarSharpness(&profile.line, c.sharpness);
    for (size_t i = 0; i < c.want.size(); ++i) EXPECT_NEAR(profile.points[i].y, c.want[i], 1e-6) << c.name << " " << i;
  }
}

}  // namespace
