// SPDX-License-Identifier: GPL-3.0-or-later
// The table's geometry in its frame: grid points and cell quadrilaterals in rotated, sheared and
// distorted frames against numpy's bilinear map of the frame, the header strips, the cell ranges
// and strips, the text margins and text rectangle, and the frame's orientation on screen.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "kba/table_geometry.h"
#include "kba/vector/objects/table_geometry.h"
#include "kba/vector/tests/python_oracle.h"
#include "kba/vector/tests/scaled_mapper.h"
#include "kba/vector/tests/table_records.h"

namespace {

struct Quad {
  POINT p[4];
};

using Block = kelvo::test::TableBlock;

constexpr Quad kUpright{{{0, 0}, {1000, 0}, {1000, 500}, {0, 500}}};

// numpy maps every fraction (s down, t across) to (1-t) L + t R with L = P0 + s (P3 - P0) and
// R = P1 + s (P2 - P1), the fractions the weights' running sums over their counts; it prints
// the largest distance of any of our points from its model.
constexpr const char* kBilinearModel = R"(
import sys
import numpy as np
worst = 0.0
for line in open(sys.argv[1]):
    words = line.split()
    if words[0] == 'table':
        frame = np.array(words[1:9], dtype=float).reshape(4, 2)
        nr, nc = int(words[9]), int(words[10])
        rw = np.array(words[11:11 + nr], dtype=float)
        cw = np.array(words[11 + nr:11 + nr + nc], dtype=float)
        s = np.concatenate([[0], np.cumsum(rw / nr)])
        t = np.concatenate([[0], np.cumsum(cw / nc)])
        t[-1] = 1.0
        def at(si, tj):
            left = frame[0] + si * (frame[3] - frame[0])
            right = frame[1] + si * (frame[2] - frame[1])
            return left + tj * (right - left)
        continue
    i, j = int(words[1]), int(words[2])
    ours = np.array(words[3:], dtype=float).reshape(-1, 2)
    if words[0] == 'grid':
        model = [at(s[i], t[j])]
    else:
        model = [at(s[i], t[j]), at(s[i], t[j + 1]), at(s[i + 1], t[j + 1]), at(s[i + 1], t[j])]
    worst = max(worst, float(np.max(np.abs(ours - np.array(model)))))
print(worst)
)";

TEST(TableGeometry, GridAndCellsFollowTheBilinearMapOfTheFrame) {
  const struct {
    const char* name;
    Quad frame;
  } frames[] = {
      {"upright", {{{1000, 2000}, {41000, 2000}, {41000, 27000}, {1000, 27000}}}},
      {"rotated by 30 degrees", {{{0, 0}, {34641, 20000}, {22141, 41651}, {-12500, 21651}}}},
      {"sheared", {{{5000, 5000}, {45000, 5000}, {57000, 30000}, {17000, 30000}}}},
      {"rotated and mirrored", {{{40000, -3000}, {2000, 9000}, {-4000, -11000}, {34000, -23000}}}},
      {"distorted", {{{-20000, -15000}, {31000, -9000}, {25000, 33000}, {-14000, 21000}}}},
  };
  const std::vector<float> rows = {0.5f, 1.75f, 0.75f}, cols = {1.2f, 0.4f, 1.1f, 1.3f};
  Block table(rows, cols);
  std::ostringstream cases;
  for (const auto& f : frames) {
    cases << "table";
    for (const POINT& p : f.frame.p) cases << ' ' << p.x << ' ' << p.y;
    cases << ' ' << rows.size() << ' ' << cols.size();
    for (float w : rows) cases << ' ' << w;
    for (float w : cols) cases << ' ' << w;
    cases << '\n';
    const std::vector<POINT> grid = tableGetGridPoints(table.get(), f.frame.p);
    ASSERT_EQ(grid.size(), (rows.size() + 1) * (cols.size() + 1)) << f.name;
    for (size_t i = 0; i <= rows.size(); ++i)
      for (size_t j = 0; j <= cols.size(); ++j) {
        const POINT& p = grid[i * (cols.size() + 1) + j];
        cases << "grid " << i << ' ' << j << ' ' << p.x << ' ' << p.y << '\n';
      }
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
      for (int c = 0; c < static_cast<int>(cols.size()); ++c) {
        Quad cell{};
        ASSERT_EQ(GetTableRect(nullptr, table.get(), f.frame.p, r, c, r, c, kTableRectCells, cell.p), 0);
        cases << "cell " << r << ' ' << c;
        for (const POINT& p : cell.p) cases << ' ' << p.x << ' ' << p.y;
        cases << '\n';
      }
  }
  const std::string verdict = PythonVerdict(kBilinearModel, cases.str());
  ASSERT_EQ(verdict.rfind("failed", 0), std::string::npos) << verdict;
  // Each point is rounded from rounded frame-edge points: within three units of the model.
  EXPECT_LT(std::stod(verdict), 3.0) << verdict;
}

TEST(TableGeometry, GridEndsOnTheRightEdgeWhateverTheColumnWeights) {
  {
    Block one({1.0f}, {1.0f});
    EXPECT_EQ(tableGetGridPoints(one.get(), kUpright.p),
              (std::vector<POINT>{kUpright.p[0], kUpright.p[1], kUpright.p[3], kUpright.p[2]}));
  }
  Block short_columns({1.0f, 1.0f}, {0.5f, 0.7f});
  const std::vector<POINT> grid = tableGetGridPoints(short_columns.get(), kUpright.p);
  ASSERT_EQ(grid.size(), 9u);
  EXPECT_EQ(grid[1], (POINT{250, 0}));
  EXPECT_EQ(grid[2], kUpright.p[1]);
  EXPECT_EQ(grid[5], (POINT{1000, 250}));
  EXPECT_EQ(grid[8], kUpright.p[2]);
  EXPECT_TRUE(tableGetGridPoints(short_columns.get(), nullptr).empty());
}

TEST(TableGeometry, HeaderStripsBesideTheFrame) {
  const struct {
    const char* name;
    double scale;  // view pixels per unit, 0 without a mapper
    Quad frame;
    POINT expected[8];
  } cases[] = {
      // 280 up: -280 + 0.5 truncates to -279; 380 across likewise.
      {"no mapper", 0, kUpright,
       {{0, 0}, {1000, 0}, {1000, -279}, {-379, -279}, {-379, 500}, {0, 500}, {0, -279}, {-379, 0}}},
      {"a mapper of 100 units a pixel", 0.01, {{{0, 0}, {10000, 0}, {10000, 5000}, {0, 5000}}},
       {{0, 0}, {10000, 0}, {10000, -2799}, {-3799, -2799}, {-3799, 5000}, {0, 5000}, {0, -2799}, {-3799, 0}}},
      {"turned a quarter", 0, {{{500, 0}, {500, 1000}, {0, 1000}, {0, 0}}},
       {{500, 0}, {500, 1000}, {780, 1000}, {780, -379}, {0, -379}, {0, 0}, {780, 0}, {500, -379}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScaledMapper mapper(c.scale ? c.scale : 1);
    POINT out[8]{};
    GetMainPoint(out, c.scale ? mapper.get() : nullptr, c.frame.p);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(out[i], c.expected[i]) << "point " << i;
  }
}

TEST(TableGeometry, RangesAndStripsOfRowsAndColumns) {
  Block table({1.0f, 1.0f, 1.0f, 1.0f}, {1.5f, 0.5f});
  const Quad frame{{{0, 0}, {1000, 0}, {1000, 800}, {0, 800}}};
  const struct {
    const char* name;
    int row_a, col_a, row_b, col_b;
    uint32_t mode;
    Quad expected;
  } cases[] = {
      {"one cell", 1, 1, 1, 1, kTableRectCells, {{{750, 200}, {1000, 200}, {1000, 400}, {750, 400}}}},
      {"-1 for the row's other end", -1, 0, 2, 0, kTableRectCells, {{{0, 400}, {750, 400}, {750, 600}, {0, 600}}}},
      {"a range given backwards", 3, 1, 1, 0, kTableRectCells, {{{0, 200}, {1000, 200}, {1000, 800}, {0, 800}}}},
      {"the corner box", 0, 0, 0, 0, kTableRectCorner, {{{-379, -279}, {0, -279}, {0, 0}, {-379, 0}}}},
      {"rows with their strip", 2, -1, 3, -1, kTableRectRows, {{{-379, 400}, {1000, 400}, {1000, 800}, {-379, 800}}}},
      {"a column with its strip", 0, 1, 0, 1, kTableRectColumns, {{{750, -279}, {1000, -279}, {1000, 800}, {750, 800}}}},
      {"an unknown mode leaves the output", 0, 0, 0, 0, 0x300, {{{7, 7}, {7, 7}, {7, 7}, {7, 7}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Quad out{{{7, 7}, {7, 7}, {7, 7}, {7, 7}}};
    EXPECT_EQ(GetTableRect(nullptr, table.get(), frame.p, c.row_a, c.col_a, c.row_b, c.col_b, c.mode, out.p), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out.p[i], c.expected.p[i]) << "point " << i;
  }
  Quad out{};
  EXPECT_EQ(GetTableRect(nullptr, nullptr, frame.p, 0, 0, 0, 0, kTableRectCells, out.p), 1);
}

TEST(TableGeometry, TextMarginsAndRectangleInsideTheBorders) {
  Block table({0.5f, 1.5f}, {1.0f, 1.0f, 1.0f});
  const Quad frame{{{0, 0}, {1000, 0}, {1000, 800}, {0, 800}}};
  double row_margin = -1, col_margin = -1;
  GetEditCorect(table.get(), frame.p, &row_margin, &col_margin);
  EXPECT_DOUBLE_EQ(row_margin, 800 * (0.5 * 0.05) / 2);
  EXPECT_NEAR(col_margin, 1000 * 0.05 / 3, 1e-9);
  GetEditCorect(nullptr, frame.p, &row_margin, &col_margin);
  EXPECT_EQ(row_margin, 0);
  EXPECT_EQ(col_margin, 0);

  const struct {
    const char* name;
    int32_t borders[4];  // left, top, right, bottom
    double row_margin, col_margin;
    Quad expected;
  } cases[] = {
      {"no borders, no margins", {0, 0, 0, 0}, 0, 0, kUpright},
      // Halves 50, 20, 30, 10; each step rounds, the later ones from the moved points.
      {"borders and margins", {100, 40, 60, 20}, 10, 20, {{{68, 29}, {954, 29}, {954, 483}, {68, 483}}}},
      // Halves of 1: 1.5 rounds to 1 inward from the left and top, -0.5 to 0 from the right and
      // bottom.
      {"odd widths halve to whole units", {3, 3, 3, 3}, 0, 0, {{{1, 1}, {1000, 1}, {1000, 500}, {1, 500}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Quad out{};
    GetEditRECT(kUpright.p, c.borders, c.row_margin, c.col_margin, out.p);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out.p[i], c.expected.p[i]) << "point " << i;
  }
}

TEST(TableGeometry, QuadrantOfTheFrameOnScreen) {
  const struct {
    const char* name;
    Quad frame;
    int quadrant;
  } cases[] = {
      {"upright", kUpright, 0},
      {"its top-right corner pulled below the bottom", {{{0, 0}, {1000, 1000}, {1000, 500}, {0, 500}}}, 1},
      {"crossed", {{{0, 0}, {1000, 0}, {0, 500}, {1000, 500}}}, 2},
      {"mirrored", {{{1000, 0}, {0, 0}, {0, 500}, {1000, 500}}}, 3},
  };
  ScaledMapper mapper(1);
  for (const auto& c : cases) EXPECT_EQ(GetQuadrant(mapper.get(), c.frame.p), c.quadrant) << c.name;
  EXPECT_EQ(GetQuadrant(nullptr, kUpright.p), 0);
}

}  // namespace
