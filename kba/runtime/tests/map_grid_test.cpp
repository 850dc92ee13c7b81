// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/map_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

struct Position {
  double latitude;
  double longitude;
};

// Points across the grid's territory, from its western to its eastern end.
const Position kPositions[] = {
    {50.0875, 14.4214}, {49.1951, 16.6068}, {48.1486, 17.1077}, {48.7164, 21.2611}, {50.2103, 12.1260},
    {51.0200, 14.5000}, {47.8500, 18.1000}, {49.4000, 22.4500}, {49.8209, 18.2625}, {48.9747, 14.4743},
};

// The same conversion by PROJ's cs2cs, with the datum shift given by the same seven parameters
// (their source-to-WGS 84 form: metres, arc seconds and parts per million). "+czech" keeps the
// axes positive, and cs2cs writes Y before X.
std::vector<std::pair<double, double>> ReferenceGrid() {
  const auto dir = kelvo::test::MakeTempDir();
  {
    std::ofstream points(dir / "points.txt");
    points.precision(10);
    for (const Position& p : kPositions) points << p.longitude << ' ' << p.latitude << " 0\n";
  }
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/cs2cs", {"-f", "%.5f", "+proj=longlat", "+datum=WGS84", "+to", "+proj=krovak", "+czech", "+lat_0=49.5",
                         "+lon_0=24.83333333333333", "+alpha=30.28813972222222", "+k=0.9999", "+ellps=bessel",
                         "+towgs84=570.69,85.69,462.84,4.99821,1.58676,5.2611,3.543", "+units=m", "+no_defs",
                         (dir / "points.txt").string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::vector<std::pair<double, double>> grid;
  std::istringstream lines(run.out);
  double x = 0, y = 0, z = 0;
  while (lines >> y >> x >> z) grid.emplace_back(x, y);
  return grid;
}

TEST(MapGrid, AgreesWithProjWithinOneCentimetre) {
  const auto reference = ReferenceGrid();
  ASSERT_EQ(reference.size(), std::size(kPositions));
  for (size_t i = 0; i < reference.size(); ++i) {
    SCOPED_TRACE(i);
    double x = 0, y = 0;
    ASSERT_EQ(KbaWgs84ToSjtsk(kPositions[i].latitude, kPositions[i].longitude, 0, &x, &y), 1);
    EXPECT_NEAR(x, reference[i].first, 0.01);
    EXPECT_NEAR(y, reference[i].second, 0.01);
    // On the territory both are positive, X (about a million) above Y (hundreds of thousands).
    EXPECT_GT(y, 100000);
    EXPECT_GT(x, y);
    EXPECT_GT(x, 900000);
    EXPECT_LT(x, 1400000);
  }
}

TEST(MapGrid, HeightActsOnlyThroughTheDatumShift) {
  double x0 = 0, y0 = 0, x100 = 0, y100 = 0;
  KbaWgs84ToSjtsk(50.0875, 14.4214, 0, &x0, &y0);
  KbaWgs84ToSjtsk(50.0875, 14.4214, 100, &x100, &y100);
  EXPECT_LT(std::hypot(x100 - x0, y100 - y0), 0.01);
  EXPECT_NE(x100, x0);
}

}  // namespace
