// SPDX-License-Identifier: GPL-3.0-or-later
// Matrix objects built step by step (each step after what the matrix holds), on their own
// values or the caller's, and the mirror, rectangle and degeneracy helpers with worked cases.
#include "kba/vector/geometry/matrix_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/curve_fitting.h"
#include "platform/com/hresult.h"

namespace {

// Builds 2D transforms through the matrix object and the mirror, rectangle and degeneracy helpers,
// then checks raw coefficients and mapped points. Coefficients are held as {m11, m12, m21, m22,
// dx, dy}, so x' = v0·x + v2·y + v4. Map goes through the library and gets its integer rounding,
// while Exact works out the same formula in doubles. The first test depends on call order, since
// each step is applied to the result of the ones before it.
POINT Map(const double* v, POINT p) {
  const tagTRANSFORMMATRIX2D m{v[0], v[1], v[2], v[3], v[4], v[5]};
  mtTransformPointInplace(&p, 1, &m);
  return p;
}

// The exact image, for results that the integer rule (plus 0.5, toward zero) would move.
tagDPOINT Exact(const double* v, double x, double y) { return {v[0] * x + v[2] * y + v[4], v[1] * x + v[3] * y + v[5]}; }

TEST(MatrixObject, StepsApplyAfterWhatItHolds) {
  double values[6] = {7, 7, 7, 7, 7, 7};
  IOrvMatrix* matrix = nullptr;
  ASSERT_EQ(mtCreateMatrixOver(&matrix, values), S_OK);
  EXPECT_EQ(values[0], 1) << "the caller's values became the identity";
  double* in_use = nullptr;
  matrix->GetValues(&in_use);
  EXPECT_EQ(in_use, values);
  // Skewing by zero must leave the identity, or the plain 2, 3 and 0 expected after the scale
  // would not hold.
  matrix->Skew(0, 0);
  matrix->Scale(2, 3);
  EXPECT_EQ(values[0], 2);
  EXPECT_EQ(values[3], 3);
  EXPECT_EQ(values[1], 0);
  matrix->Translate(5, -5);
  matrix->Rotate(90);  // after the scale and shift: (1, 0) → (2, 0) → (7, −5) → (−5, −7)
  const POINT p = Map(values, {1, 0});
  EXPECT_EQ(p.x, -4) << "trunc(-5 + 0.5)";
  EXPECT_EQ(p.y, -6);
  matrix->Reset();
  const double shift[6] = {1, 0, 0, 1, 10, 0};
  matrix->Multiply(shift);
  // Here y' = y − 0.5·x, so the shift (10, 0) held so far becomes (10, −5).
  matrix->SkewRad(0, std::atan(0.5));
  EXPECT_DOUBLE_EQ(values[1], -0.5);
  EXPECT_DOUBLE_EQ(values[5], -5) << "the shift is skewed too";
  matrix->Release();
  IOrvMatrix* own = nullptr;
  ASSERT_EQ(mtCreateMatrix(&own), S_OK);
  own->GetValues(&in_use);
  EXPECT_EQ(in_use[3], 1);
  own->Release();
}

TEST(MatrixObject, MirrorsRectanglesAndDegeneracy) {
  double m[6];
  mtMakeMirrorMatrix(m, nullptr, 0, 0, 100, 0);
  EXPECT_EQ(Map(m, {0, -100}).y, 100);
  // The axis is y = x + 10, which sends (x, y) to (y − 10, x + 10): (110, −80) lands on (−90,
  // 120). Points on the axis stay put.
  mtMakeMirrorMatrix(m, nullptr, 10, 20, 110, 120);
  EXPECT_NEAR(Exact(m, 110, -80).x, -90, 1e-9);
  EXPECT_NEAR(Exact(m, 110, -80).y, 120, 1e-9);
  EXPECT_NEAR(Exact(m, 10, 20).x, 10, 1e-9);
  EXPECT_NEAR(Exact(m, 110, 120).y, 120, 1e-9);
  // A reflection keeps areas but flips orientation, hence a determinant of −1.
  EXPECT_NEAR(m[0] * m[3] - m[1] * m[2], -1, 1e-12);
  std::mt19937 random(201);
  for (int i = 0; i < 50; ++i) {
    const int x1 = static_cast<int>(random() % 2001) - 1000, y1 = static_cast<int>(random() % 2001) - 1000;
    const int x2 = static_cast<int>(random() % 2001) - 1000, y2 = static_cast<int>(random() % 2001) - 1000;
    // Two equal points define no axis, so the pair is skipped.
    if (x1 == x2 && y1 == y2) continue;
    mtMakeMirrorMatrix(m, nullptr, x1, y1, x2, y2);
    const tagTRANSFORMMATRIX2D once{m[0], m[1], m[2], m[3], m[4], m[5]};
    tagTRANSFORMMATRIX2D twice;
    mtCombineTransformMatrix2D(&twice, &once, &once);
    EXPECT_NEAR(twice.m11, 1, 1e-9);
    EXPECT_NEAR(twice.m12, 0, 1e-9);
    EXPECT_NEAR(twice.dx, 0, 1e-6) << "a mirror is its own inverse";
  }
  double forward[6], back[6];
  const RECT from{0, 0, 100, 50}, to{10, 10, 210, 60};
  // Width 100 becomes 200 and height 50 stays 50. The way back is x = (x' − 10) / 2, hence 0.5 and
  // −5.
  mtMakeRectTrnMatrix(forward, back, &from, &to);
  const double expected[6] = {2, 0, 0, 1, 10, 10}, expected_back[6] = {0.5, 0, 0, 1, -5, -10};
  for (int i = 0; i < 6; ++i) {
    EXPECT_DOUBLE_EQ(forward[i], expected[i]);
    EXPECT_DOUBLE_EQ(back[i], expected_back[i]);
  }
  // A source of zero width has no ratio 200 / 0; the scale falls back to 1.
  const RECT thin{5, 0, 5, 50};
  mtMakeRectTrnMatrix(forward, nullptr, &thin, &to);
  EXPECT_EQ(forward[0], 1);
  const double identity[6] = {1, 0, 0, 1, 0, 0}, flat[6] = {1, 0, 0, 0, 0, 0};
  EXPECT_EQ(mtIsDegenerateMatrix(identity), 0);
  EXPECT_EQ(mtIsDegenerateMatrix(flat), 1);
}

}  // namespace
