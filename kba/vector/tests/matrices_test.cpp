// SPDX-License-Identifier: GPL-3.0-or-later
// The matrix family against numpy over seeded random cases (products, inverses within 1e-12 of
// the identity, the three-point solve against numpy.linalg.solve, rotations), and the edge
// cases and rounding rule as tables.
#include "kba/vector/engine/matrices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <sstream>
#include <string>

#include "kba/vector/tests/python_oracle.h"

namespace {

// Each line names its kind, then the inputs, then the result to check. Points are row vectors,
// with dx and dy in the bottom row, so a @ b applies a first. The inverse's error is measured
// against the sizes of the summed terms, because offsets in the thousands cancel and leave
// rounding errors far above 1e-12. For three points, the target x and y are two separate systems
// with the same source matrix, and want interleaves their solutions into the order that Values
// writes.
constexpr char kNumpyCheck[] = R"(
import sys, numpy as np
def m3(v): return np.array([[v[0], v[1], 0], [v[2], v[3], 0], [v[4], v[5], 1]])
bad = 0
for line in open(sys.argv[1]):
    kind, *v = line.split(); v = [float(x) for x in v]
    if kind == 'product':
        a, b, got = m3(v[0:6]), m3(v[6:12]), m3(v[12:18])
        ok = np.allclose(got, a @ b, rtol=1e-12, atol=1e-9)
    elif kind == 'inverse':
        a, got = m3(v[0:6]), m3(v[6:12])
        # within 1e-12 of the identity, each entry relative to the sizes of what was summed
        err = np.abs(got @ a - np.eye(3)); scale = np.abs(got) @ np.abs(a)
        ok = bool(np.all(err <= 1e-12 * scale)) and np.allclose(got, np.linalg.inv(a), rtol=1e-10, atol=1e-10)
    elif kind == 'three':
        src, dst, got = v[0:6], v[6:12], v[12:18]
        a = np.array([[src[0], src[1], 1], [src[2], src[3], 1], [src[4], src[5], 1]])
        x = np.linalg.solve(a, [dst[0], dst[2], dst[4]]); y = np.linalg.solve(a, [dst[1], dst[3], dst[5]])
        want = [x[0], y[0], x[1], y[1], x[2], y[2]]
        ok = np.allclose(got, want, rtol=1e-9, atol=1e-9)
    elif kind == 'rotate':
        cx, cy, deg, px, py, gx, gy = v
        r = np.radians(deg); c, s = np.cos(r), np.sin(r)
        ok = np.allclose([gx, gy], [cx + (px - cx) * c + (py - cy) * s, cy - (px - cx) * s + (py - cy) * c], atol=1e-7)
    if not ok:
        bad += 1; print('mismatch:', line.strip())
print('checked', 'bad' if bad else 'ok')
)";

// Writes the six elements in the order m3 reads them. The leading space lets the text follow the
// kind word or another matrix directly.
std::string Values(const tagTRANSFORMMATRIX2D& m) {
  std::ostringstream out;
  out.precision(17);
  out << ' ' << m.m11 << ' ' << m.m12 << ' ' << m.m21 << ' ' << m.m22 << ' ' << m.dx << ' ' << m.dy;
  return out.str();
}

TEST(Matrices, AgreeWithNumpy) {
  std::mt19937 random(74);
  std::uniform_real_distribution<double> value(-4, 4);
  std::uniform_int_distribution<int> coordinate(-100000, 100000);
  std::ostringstream cases;
  cases.precision(17);
  for (int i = 0; i < 200; ++i) {
    // The braces make the draws run from left to right, so the seed gives the same elements in the
    // same places. The linear part stays within 4 and the offsets within 4000.
    const tagTRANSFORMMATRIX2D a{value(random), value(random), value(random), value(random), value(random) * 1000,
                                 value(random) * 1000};
    const tagTRANSFORMMATRIX2D b{value(random), value(random), value(random), value(random), value(random) * 1000,
                                 value(random) * 1000};
    tagTRANSFORMMATRIX2D product;
    mtCombineTransformMatrix2D(&product, &a, &b);
    cases << "product" << Values(a) << Values(b) << Values(product) << '\n';
    tagTRANSFORMMATRIX2D inverse;
    // A matrix that mtInvertMatrix rejects writes no line, since inverse then holds nothing to
    // compare.
    if (mtInvertMatrix(&inverse, &a)) cases << "inverse" << Values(a) << Values(inverse) << '\n';
    int source[6], target[6];
    for (int& v : source) v = coordinate(random);
    for (int& v : target) v = coordinate(random);
    tagTRANSFORMMATRIX2D three;
    mtMakeThreePointMatrix(&three, source, target);
    cases << "three";
    for (int v : source) cases << ' ' << v;
    for (int v : target) cases << ' ' << v;
    cases << ' ' << three.m11 << ' ' << three.m12 << ' ' << three.m21 << ' ' << three.m22 << ' ' << three.dx << ' '
          << three.dy << '\n';
    const int cx = coordinate(random), cy = coordinate(random);
    const double degrees = value(random) * 90;
    tagTRANSFORMMATRIX2D rotation;
    mtMakeRotationMatrix(&rotation, nullptr, cx, cy, degrees);
    const POINT p{coordinate(random), coordinate(random)};
    tagFPOINT mapped;
    mtTransformPointToFloat(&p, &mapped, 1, &rotation);
    // gx and gy apply the matrix by hand in double. The script judges the matrix through them,
    // while the check below judges the point function; its absolute 1e-3 keeps a tolerance where
    // gx is near 0 and the relative part vanishes.
    const double gx = p.x * rotation.m11 + p.y * rotation.m21 + rotation.dx;
    const double gy = p.x * rotation.m12 + p.y * rotation.m22 + rotation.dy;
    EXPECT_NEAR(mapped.x, gx, std::abs(gx) * 1e-6 + 1e-3);
    cases << "rotate " << cx << ' ' << cy << ' ' << degrees << ' ' << p.x << ' ' << p.y << ' ' << gx << ' ' << gy
          << '\n';
  }
  EXPECT_EQ(PythonVerdict(kNumpyCheck, cases.str()), "checked ok\n");
}

POINT Mapped(const tagTRANSFORMMATRIX2D& m, POINT p) {
  POINT out;
  mtTransformPoint(&p, &out, 1, &m);
  return out;
}

tagFPOINT MappedFloat(const tagTRANSFORMMATRIX2D& m, POINT p) {
  tagFPOINT out;
  mtTransformPointToFloat(&p, &out, 1, &m);
  return out;
}

// Exact results are looked at in float form: the integer rule moves an exact -10 to -9.
TEST(Matrices, WorkedEdgeCases) {
  tagTRANSFORMMATRIX2D m, inverse;
  // A positive angle turns counterclockwise on a y-down surface, so (10, 0) goes to (0, -10). The
  // second matrix receives the inverse, which brings that point back.
  mtMakeRotationMatrix(&m, &inverse, 0, 0, 90);
  EXPECT_NEAR(MappedFloat(m, {10, 0}).x, 0, 1e-6);
  EXPECT_FLOAT_EQ(MappedFloat(m, {10, 0}).y, -10);
  EXPECT_EQ(Mapped(m, {10, 0}).y, -9) << "trunc(-10 + 0.5)";
  EXPECT_EQ(Mapped(inverse, {0, -10}).x, 10);

  tagTRANSFORMMATRIX2D offset, scale, both;
  mtMakeOffsetMatrix(&offset, nullptr, 5, 0);
  mtMakeScaleMatrix(&scale, nullptr, 0, 0, 2, 2);
  // The first operand is applied first: x = 1 gives (1 + 5) * 2 = 12, where the other order would
  // give 1 * 2 + 5 = 7.
  mtCombineTransformMatrix2D(&both, &offset, &scale);
  EXPECT_EQ(Mapped(both, {1, 1}).x, 12);
  EXPECT_EQ(Mapped(both, {1, 1}).y, 2);

  // Angles also run counterclockwise with y down, so straight down is three quarters of a turn and
  // the diagonal to (10, 10) lies in the last quarter. Two equal points have no direction and give
  // 0.
  EXPECT_DOUBLE_EQ(mtGetAngleRad(0, 0, 0, 10), 3 * std::numbers::pi / 2);
  const double diagonal = mtGetAngleRad(0, 0, 10, 10);
  EXPECT_GT(diagonal, 3 * std::numbers::pi / 2);
  EXPECT_LT(diagonal, 2 * std::numbers::pi);
  EXPECT_EQ(mtGetAngleRad(3, 3, 3, 3), 0);

  // The sevens show that a failed inversion leaves its output alone.
  tagTRANSFORMMATRIX2D zero{0, 0, 0, 0, 1, 1}, untouched{7, 7, 7, 7, 7, 7};
  EXPECT_EQ(mtInvertMatrix(&untouched, &zero), 0);
  EXPECT_EQ(untouched.m11, 7);

  tagTRANSFORMMATRIX2D half_turn;
  mtMakeRotationMatrix(&half_turn, nullptr, 0, 0, 180);
  const RECT rect{0, 0, 10, 20};
  RECT turned;
  ASSERT_EQ(mtTransformRect(&rect, &turned, 1, &half_turn), S_OK);
  // The corners are mapped one by one, so after a half turn left stays near 0 while right lands
  // near -10. Code that needs left <= right has to order the sides itself.
  EXPECT_GT(turned.left, turned.right) << "not normalised";
  EXPECT_EQ(mtTransformRect(nullptr, &turned, 1, &half_turn), E_INVALIDARG);

  const POINT p1{0, 0}, p2{10, 0}, p3{0, -20};
  tagTRANSFORMMATRIX2D line;
  // Keeps p1 in place and takes p2 to p3, here a quarter turn with a stretch from length 10 to 20.
  mtMakeLineScaleMatrix(&line, nullptr, &p1, &p2, &p3);
  EXPECT_NEAR(MappedFloat(line, {10, 0}).x, 0, 1e-4);
  EXPECT_NEAR(MappedFloat(line, {10, 0}).y, -20, 1e-4);
  EXPECT_EQ(Mapped(line, {0, 0}).x, 0);

  tagTRANSFORMMATRIX2D length;
  mtMakeLineLengthMatrix(&length, nullptr, &p1, &p2, 25);
  EXPECT_EQ(Mapped(length, {10, 0}).x, 25);

  tagTRANSFORMMATRIX2D skew;
  mtMakeSkewMatrix(&skew, nullptr, 0.5, 0, 0, 10);
  EXPECT_FLOAT_EQ(MappedFloat(skew, {0, 30}).x, -10);  // x − 0.5·(30 − 10)
}

// Integer results add 0.5 and truncate toward zero.
TEST(Matrices, IntegerResultsRoundByTruncatingAHalfUp) {
  const struct {
    double offset;
    LONG expected;
  } cases[] = {{-2.5, -2}, {-1.7, -1}, {-0.4, 0}, {1.5, 2}, {2.4, 2}, {-3.5, -3}, {-279.5, -279}};
  for (const auto& c : cases) {
    // This matrix maps (0, 0) to the offset itself, so only the rounding is tested: -1.7 gives
    // trunc(-1.2) = -1, not the nearest integer -2.
    const tagTRANSFORMMATRIX2D shift{1, 0, 0, 1, c.offset, 0};
    EXPECT_EQ(Mapped(shift, {0, 0}).x, c.expected) << c.offset;
  }
}

TEST(Matrices, PolyPolylinesKeepTheirKindsAndFlags) {
  POINT points[3] = {{0, 0}, {10, 0}, {10, 10}};
  int32_t kinds[3] = {1, 1, 100};
  tagMEGAPLINE_RT line{points, kinds, 3, 1};
  const tagMEGAPPLINE_RT mppl{&line, 1};
  tagTRANSFORMMATRIX2D offset;
  mtMakeOffsetMatrix(&offset, nullptr, 3, -4);
  // The pointer starts as an invalid address, so the transform must set it without reading or
  // freeing what it held.
  tagMEGAPPLINE_RT* moved = reinterpret_cast<tagMEGAPPLINE_RT*>(1);
  ASSERT_EQ(mtTransformMegaline(&mppl, &moved, &offset), S_OK);
  EXPECT_EQ(moved->lines[0].points[2].x, 13);
  EXPECT_EQ(moved->lines[0].points[2].y, 6);
  EXPECT_EQ(moved->lines[0].kinds[2], 100);
  EXPECT_EQ(moved->lines[0].flags, 1u);
  tagFMEGAPPLINE_RT* floats = nullptr;
  // The input is the line already moved once, so x runs 10, 13, 16 here and reaches 19 after the
  // in-place step on the float copy.
  ASSERT_EQ(mtTransformMegalineToFloat(moved, &floats, &offset), S_OK);
  EXPECT_FLOAT_EQ(floats->lines[0].points[1].x, 16);
  tagFMEGAPPLINE_RT* float_copy = mtDuplicateMegalineFF(floats);
  ASSERT_EQ(mtTransformFMegalineInplace(float_copy, &offset), S_OK);
  EXPECT_FLOAT_EQ(float_copy->lines[0].points[1].x, 19);
  tagMEGAPPLINE_RT* copy = mtDuplicateMegaline(moved);
  // Moving the copy from 3 to 6 while moved stays at 3 proves that the duplicate has its own
  // points.
  ASSERT_EQ(mtTransformMegalineInplace(copy, &offset), S_OK);
  EXPECT_EQ(copy->lines[0].points[0].x, 6);
  EXPECT_EQ(moved->lines[0].points[0].x, 3);
  // The caller owns each returned line: integer ones go back through mtFreeMegaline, float ones
  // through Delete. The source line lives on the stack and must go to neither.
  mtFreeMegaline(copy);
  mtFreeMegaline(moved);
  Delete(floats);
  Delete(float_copy);
  EXPECT_EQ(mtDuplicateMegaline(nullptr), nullptr);
}

}  // namespace
