// SPDX-License-Identifier: GPL-3.0-or-later
// Transform paths: the grid's steps as a table, and copies along curves whose places and turns,
// followed step by step as the selection applies them, are checked against numpy's dense
// sampling of the curve by arc length.
#include "kba/vector/geometry/transform_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <vector>

#include "kba/vector/engine/matrices.h"
#include "kba/vector/objects/curve_records.h"
#include "kba/vector/tests/python_oracle.h"
#include "kba/vector/tests/test_paths.h"

namespace {

using kelvo::test::NewPolyPolyline;
using kelvo::test::TestLine;

struct Step {
  double dx, dy, degrees;
};

// Every step the enumerator hands out, as its move and its turn.
std::vector<Step> Walk(IOrvEnumTransformPath* path) {
  std::vector<Step> steps;
  IOrvMatrix* matrix = nullptr;
  while (path->Next(&matrix) == S_OK) {
    double* v = nullptr;
    matrix->GetValues(&v);
    steps.push_back({v[4], v[5], -std::atan2(v[1], v[0]) * 180 / M_PI});
    matrix->Release();
  }
  EXPECT_EQ(matrix, nullptr);
  return steps;
}

CurveBlock CurveOf(std::vector<TestLine> lines) {
  tagMEGAPPLINE_RT* outline = NewPolyPolyline(std::move(lines));
  CurveBlock record = BuildCurveRecord(*outline, nullptr, 0);
  mtFreeMegaline(outline);
  return record;
}

const tagORVTRANSPORTHEADER_RT* Header(const CurveBlock& record) {
  return reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(record.get());
}

TEST(TransformPaths, GridStepsMoveFromEachCopyToTheNextRowByRow) {
  struct Case {
    int32_t columns, rows, dx, dy, count;
    std::vector<std::pair<double, double>> moves;
  };
  const Case cases[] = {
      {3, 2, 100, 50, 5, {{100, 0}, {100, 0}, {-200, 50}, {100, 0}, {100, 0}}},
      {1, 1, 100, 50, 0, {}},
      {1, 3, 7, -20, 2, {{0, -20}, {0, -20}}},
      {2, 2, -30, 40, 3, {{-30, 0}, {30, 40}, {-30, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << "x" << c.rows);
    IOrvEnumTransformPath* path = nullptr;
    ASSERT_EQ(mtGetArrayCopyTransformPath(&path, c.columns, c.rows, c.dx, c.dy), S_OK);
    int32_t count = -1;
    ASSERT_EQ(path->GetCount(&count), S_OK);
    EXPECT_EQ(count, c.count);
    std::vector<std::pair<double, double>> moves;
    for (const Step& s : Walk(path)) {
      moves.emplace_back(s.dx, s.dy);
      EXPECT_EQ(s.degrees, 0);
    }
    EXPECT_EQ(moves, c.moves);
    path->Release();
  }
}

TEST(TransformPaths, ASecondWalkGoesOnFromWhereTheFirstEnded) {
  IOrvEnumTransformPath* grid = nullptr;
  ASSERT_EQ(mtGetArrayCopyTransformPath(&grid, 2, 1, 10, 0), S_OK);
  EXPECT_EQ(Walk(grid).size(), 1u);
  ASSERT_EQ(grid->Reset(), S_OK);
  const std::vector<Step> again = Walk(grid);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].dx, 0) << "the copy already stands at the second place";
  grid->Release();

  const CurveBlock line = CurveOf({{{{0, 0}, {300, 0}}}});
  const POINT origin{0, 0};
  IOrvEnumTransformPath* along = nullptr;
  ASSERT_EQ(mtGetPathBasedTransformPath(&along, &origin, 2, 0, 0, Header(line)), S_OK);
  EXPECT_EQ(Walk(along).size(), 2u);
  ASSERT_EQ(along->Reset(), S_OK);
  const std::vector<Step> back = Walk(along);
  ASSERT_EQ(back.size(), 2u);
  EXPECT_EQ(back[0].dx, -300) << "from the end back to the start";
  along->Release();
}

TEST(TransformPaths, PlacesAlongLinesAndTheirTurns) {
  struct Case {
    const char* name;
    TestLine line;
    uint32_t count;
    int32_t with_angles, half_turn;
    std::vector<std::vector<double>> steps;  // dx, dy, degrees
  };
  const Case cases[] = {
      {"open line", {{{0, 0}, {300, 0}}}, 4, 0, 0, {{0, 0, 0}, {100, 0, 0}, {100, 0, 0}, {100, 0, 0}}},
      {"downward line", {{{0, 0}, {0, 300}}}, 2, 1, 0, {{0, 0, -90}, {0, 300, 0}}},
      {"half turn at the start", {{{0, 0}, {300, 0}}}, 2, 1, 1, {{0, 0, -180}, {300, 0, 0}}},
      // A closed contour's last place meets its first and is never used.
      {"closed square",
       {{{0, 0}, {1000, 0}, {1000, 1000}, {0, 1000}, {0, 0}}, true},
       4,
       0,
       0,
       {{0, 0, 0}, {1000, 0, 0}, {0, 1000, 0}, {-1000, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CurveBlock curve = CurveOf({c.line});
    const POINT origin{0, 0};
    IOrvEnumTransformPath* path = nullptr;
    ASSERT_EQ(mtGetPathBasedTransformPath(&path, &origin, c.count, c.with_angles, c.half_turn, Header(curve)), S_OK);
    int32_t count = 0;
    path->GetCount(&count);
    EXPECT_EQ(count, static_cast<int32_t>(c.count));
    std::vector<std::vector<double>> steps;
    for (const Step& s : Walk(path)) {
      steps.push_back({std::round(s.dx), std::round(s.dy), std::fabs(s.degrees) < 1e-9 ? 0 : std::round(s.degrees)});
    }
    EXPECT_EQ(steps, c.steps);
    path->Release();
  }
}

TEST(TransformPaths, OnlySoundCurveRecordsMakeAPath) {
  const POINT origin{0, 0};
  IOrvEnumTransformPath* path = nullptr;
  EXPECT_EQ(mtGetPathBasedTransformPath(&path, &origin, 3, 0, 0, nullptr), E_INVALIDARG);
  CurveBlock curve = CurveOf({{{{0, 0}, {300, 0}}}});
  EXPECT_EQ(mtGetPathBasedTransformPath(&path, nullptr, 3, 0, 0, Header(curve)), E_INVALIDARG);
  // A record whose outline claims more lines than it holds.
  auto* lines = reinterpret_cast<uint32_t*>(curve.get() + 76 + 20);
  *lines = 1000;
  EXPECT_EQ(mtGetPathBasedTransformPath(&path, &origin, 3, 0, 0, Header(curve)), E_INVALIDARG);
  EXPECT_EQ(path, nullptr);
}

constexpr char kCurveOracle[] = R"(
import sys, numpy as np
bad = 0
for line in open(sys.argv[1]):
    v = [float(x) for x in line.split()]
    ctrl = np.array(v[:8]).reshape(4, 2); n = int(v[8]); got = np.array(v[9:]).reshape(n, 3)
    t = np.linspace(0, 1, 200001)
    u = 1 - t
    b = sum(w[:, None] * ctrl[i] for i, w in enumerate([u**3, 3*u**2*t, 3*u*t**2, t**3]))
    d = sum(w[:, None] * (ctrl[i+1] - ctrl[i]) for i, w in enumerate([3*u**2, 6*u*t, 3*t**2]))
    s = np.concatenate([[0], np.cumsum(np.hypot(*np.diff(b, axis=0).T))])
    for j in range(n):
        k = min(np.searchsorted(s, s[-1] * j / (n - 1)), len(t) - 1)
        want = -np.arctan2(d[k, 1], d[k, 0])
        turn = (got[j, 2] - want + np.pi) % (2 * np.pi) - np.pi
        if np.hypot(*(got[j, :2] - b[k])) > 3 or abs(turn) > 0.1:
            bad += 1; print(j, got[j], b[k], want)
print('bad', bad)
)";

// Copies along a cubic, each step applied about the centre of the previous copy as the selection
// does: every copy's centre lands on its place (within 3 units) and its turn adds up to the
// curve's direction (within the turn of one flattened piece, a cubic being cut into 32).
TEST(TransformPaths, CopiesAlongACurveFollowItsArcLengthAndTangent) {
  const std::vector<std::vector<POINT>> curves = {
      {{0, 0}, {1000, 0}, {1000, 1000}, {2000, 1000}},
      {{500, 2000}, {-800, 300}, {2400, -600}, {3000, 1800}},
      {{0, 0}, {0, -1500}, {1500, -1500}, {1500, 0}},
  };
  std::ostringstream cases;
  for (const auto& ctrl : curves) {
    const CurveBlock curve = CurveOf({{ctrl, false, {2, 3, 4, 100}}});
    const POINT start = ctrl[0];
    constexpr uint32_t kCount = 9;
    IOrvEnumTransformPath* path = nullptr;
    ASSERT_EQ(mtGetPathBasedTransformPath(&path, &start, kCount, 1, 0, Header(curve)), S_OK);
    for (const POINT& p : ctrl) cases << p.x << ' ' << p.y << ' ';
    cases << kCount;
    // The copy's centre and a point 100 units ahead of it on its own x axis.
    double cx = start.x, cy = start.y, ax = start.x + 100.0, ay = start.y;
    IOrvMatrix* matrix = nullptr;
    int steps = 0;
    while (path->Next(&matrix) == S_OK) {
      double* v = nullptr;
      matrix->GetValues(&v);
      const auto apply = [&](double& x, double& y) {
        const double px = x - cx, py = y - cy;
        x = v[0] * px + v[2] * py + v[4] + cx;
        y = v[1] * px + v[3] * py + v[5] + cy;
      };
      apply(ax, ay);
      apply(cx, cy);
      matrix->Release();
      // The turn of the copy in y-down page coordinates, as the engine counts angles.
      cases << ' ' << cx << ' ' << cy << ' ' << -std::atan2(ay - cy, ax - cx);
      ++steps;
    }
    EXPECT_EQ(steps, static_cast<int>(kCount));
    cases << '\n';
    path->Release();
  }
  EXPECT_EQ(PythonVerdict(kCurveOracle, cases.str()), "bad 0\n");
}

}  // namespace
