// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/lookup_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

const STIELookupTables& T = TIELookupTables;

int Rounded(double value) { return static_cast<int>(std::floor(value + 0.5)); }

TEST(TIELookupTables, FloatTables) {
  EXPECT_EQ(T.ByteToUnit[0], 0.0f);
  EXPECT_EQ(T.ByteToUnit[255], 1.0f);
  EXPECT_EQ(T.ByteToUnit[51], 51.0f / 255.0f);
  EXPECT_EQ(T.ByteToFloat[200], 200.0f);
  EXPECT_EQ(T.WordToUnit[65535], 1.0f);
  EXPECT_EQ(T.WordToUnit[257], 257.0f / 65535.0f);
}

// Tables that equal their exactly rounded integer formula in every entry.
TEST(TIELookupTables, ExactTablesMatchIntegerFormulas) {
  ASSERT_TRUE(STIELookupTables::BuildBlendTables());
  struct Case {
    const char* name;
    std::function<int(int, int)> entry;
    std::function<int(int, int)> model;
  };
  const auto fixed = [](const STIEFixedTable& table) { return [&table](int a, int d) { return table[a][d]; }; };
  const auto mode = [](int index) { return [index](int a, int d) { return T.BlendTables[index][a][d]; }; };
  const Case cases[] = {
      {"mul", fixed(T.MulTable), [](int a, int d) { return Rounded(a * d / 255.0); }},
      {"mul complement", fixed(T.MulComplementTable), [](int a, int d) { return Rounded(a * (255 - d) / 255.0); }},
      {"darken", mode(0), [](int a, int d) { return std::min(a, d); }},
      {"multiply", mode(1), [](int a, int d) { return Rounded(a * d / 255.0); }},
      {"linear burn", mode(3), [](int a, int d) { return std::max(0, a + d - 255); }},
      {"lighten", mode(4), [](int a, int d) { return std::max(a, d); }},
      {"screen", mode(5), [](int a, int d) { return Rounded(a + d - a * d / 255.0); }},
      {"linear dodge", mode(7), [](int a, int d) { return std::min(255, a + d); }},
      {"difference", mode(14), [](int a, int d) { return std::abs(a - d); }},
      {"negation", mode(16), [](int a, int d) { return 255 - std::abs(255 - a - d); }},
  };
  for (const Case& c : cases) {
    for (int a = 0; a < 256; ++a) {
      for (int d = 0; d < 256; ++d) ASSERT_EQ(c.entry(a, d), c.model(a, d)) << c.name << " " << a << "," << d;
    }
  }
}

TEST(TIELookupTables, QuotientTablesAreOneTableBothWaysRound) {
  for (int a = 0; a < 256; ++a) {
    EXPECT_EQ(T.QuotientTable[0][a], 0);
    EXPECT_EQ(T.RatioTable[a][0], 0);
    EXPECT_EQ(T.QuotientTable[255][a], a);
    for (int v = 0; v < 256; ++v) {
      ASSERT_EQ(T.RatioTable[v][a], T.QuotientTable[a][v]) << v << "," << a;
      if (a == 0) continue;
      const double exact = 255.0 * v / a;
      const int entry = T.QuotientTable[a][v];
      if (exact >= 255.0) ASSERT_EQ(entry, 255);
      else ASSERT_LE(std::fabs(entry - exact), 0.5 + 1e-4) << a << "," << v;
    }
  }
  EXPECT_EQ(T.QuotientTable[6][5], 213);
  EXPECT_EQ(T.RatioTable[5][6], 213);
  EXPECT_EQ(T.MulTable[128][255], 128);
}

TEST(TIELookupTables, UnionAccumulatesCoverage) {
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(T.UnionTable[i][0], i);
    EXPECT_EQ(T.UnionTable[0][i], i);
    EXPECT_EQ(T.UnionTable[255][i], 255);
  }
  EXPECT_EQ(T.UnionTable[254][1], 255);
  EXPECT_EQ(T.UnionTable[100][100], 160);
  // Faint dabs keep raising a coverage until it is full.
  int coverage = 0;
  for (int dab = 0; dab < 255 && coverage < 255; ++dab) {
    const int next = T.UnionTable[coverage][1];
    ASSERT_GT(next, coverage);
    coverage = next;
  }
  EXPECT_EQ(coverage, 255);
}

TEST(TIELookupTables, ModeTableEdges) {
  ASSERT_TRUE(STIELookupTables::BuildBlendTables());
  const STIEByteTable& overlay = T.BlendTables[8];
  const STIEByteTable& color_burn = T.BlendTables[2];
  const STIEByteTable& color_dodge = T.BlendTables[6];
  const STIEByteTable& vivid_light = T.BlendTables[11];
  EXPECT_EQ(overlay[127][255], 254);
  EXPECT_EQ(overlay[128][255], 255);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(color_burn[i][0], i == 255 ? 255 : 0) << i;
    EXPECT_EQ(color_dodge[i][255], 255) << i;
    EXPECT_EQ(vivid_light[i][0], 0) << i;
    EXPECT_EQ(vivid_light[i][255], 255) << i;
  }
}

TEST(TIELookupTables, DistanceMaps) {
  ASSERT_TRUE(STIELookupTables::BuildDistanceMaps());
  const auto at = [](const STIETableGrid& map, int row, int column) {
    return map.entries[row * map.side + column];
  };
  ASSERT_EQ(T.RoundEvenMap.side, 2000);
  ASSERT_EQ(T.RoundOddMap.side, 1999);
  for (int row : {999, 1000}) {
    for (int column : {999, 1000}) EXPECT_EQ(at(T.RoundEvenMap, row, column), 7);
  }
  EXPECT_EQ(at(T.RoundOddMap, 999, 999), 0);
  EXPECT_EQ(at(T.RoundOddMap, 998, 999), 10);
  EXPECT_EQ(at(T.RoundOddMap, 999, 1000), 10);
  EXPECT_EQ(at(T.SquareOddMap, 999, 999), 0);
  EXPECT_EQ(at(T.SquareOddMap, 990, 995), 90);
  EXPECT_EQ(at(T.SquareEvenMap, 0, 1500), 9995);
  // Corners hold each map's largest value; every map is symmetric about both axes.
  for (const STIETableGrid* map : {&T.RoundOddMap, &T.RoundEvenMap, &T.SquareOddMap, &T.SquareEvenMap}) {
    const int last = map->side - 1;
    int largest = 0;
    for (int i = 0; i < map->side * map->side; ++i) largest = std::max<int>(largest, map->entries[i]);
    EXPECT_EQ(at(*map, 0, 0), largest);
    EXPECT_EQ(at(*map, last, last), largest);
    for (int i = 0; i < map->side; i += 37) {
      for (int j = 0; j < map->side; j += 41) {
        ASSERT_EQ(at(*map, i, j), at(*map, last - i, j));
        ASSERT_EQ(at(*map, i, j), at(*map, i, last - j));
      }
    }
  }
  EXPECT_EQ(at(T.RoundEvenMap, 0, 0), static_cast<int>(10.0f * std::sqrt(2.0f * 999.5f * 999.5f) + 0.5f));
}

TEST(TIELookupTables, FreeTwiceThenBuildAgain) {
  ASSERT_TRUE(STIELookupTables::BuildDistanceMaps());
  ASSERT_TRUE(STIELookupTables::BuildBlendTables());
  STIELookupTables::Free();
  EXPECT_EQ(T.BlendTables[16][0], nullptr);
  EXPECT_EQ(T.SquareEvenMap.entries, nullptr);
  STIELookupTables::Free();  // finds nothing to free
  EXPECT_EQ(T.MulTable[128][255], 128);  // the fixed tables stay
  EXPECT_EQ(T.SquareEvenMap.entries, nullptr);  // until a caller asks for them
  EXPECT_EQ(T.BlendTables[4][0], nullptr);      // the same
  ASSERT_TRUE(STIELookupTables::BuildBlendTables());
  EXPECT_EQ(T.BlendTables[4][10][200], 200);  // lighten
  ASSERT_TRUE(STIELookupTables::BuildBlendTables());  // finds them there
  EXPECT_EQ(T.BlendTables[4][200][10], 200);
  ASSERT_TRUE(STIELookupTables::BuildDistanceMaps());
  EXPECT_EQ(T.SquareEvenMap.entries[0], 9995);
}

}  // namespace
