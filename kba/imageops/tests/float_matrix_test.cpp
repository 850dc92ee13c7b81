// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/filters/float_matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>

#include "tests/support/test_support.h"

namespace {

// The identity needs no exchange and gives B back; a first column (1, 3, 3) pivots on row 1, the
// first of the two largest, and flips the sign; a zero column or a right-hand side of other
// rows gives an empty answer.
TEST(CFloatLU, EdgeCases) {
  const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1}, rhs[6] = {1, 2, 3, 4, 5, 6};
  const CFloatLU plain(CFloatMatrix(3, 3, identity));
  EXPECT_EQ(plain.PivotSign(), 1);
  const CFloatMatrix b(3, 2, rhs), x = plain.Solve(b);
  ASSERT_EQ(x.Rows(), 3);
  for (int i = 0; i < 3; ++i) {
    for (int c = 0; c < 2; ++c) EXPECT_EQ(x[i][c], b[i][c]);
  }
  const float pivoting[9] = {1, 2, 0, 3, 1, 1, 3, 0, 2};
  const CFloatLU exchanged(CFloatMatrix(3, 3, pivoting));
  EXPECT_EQ(exchanged.Pivot()[0], 1);
  EXPECT_EQ(exchanged.PivotSign(), -1);
  const float zeroColumn[9] = {1, 0, 2, 3, 0, 1, 4, 0, 5};
  EXPECT_TRUE(CFloatLU(CFloatMatrix(3, 3, zeroColumn)).Solve(b).Empty());
  EXPECT_TRUE(plain.Solve(CFloatMatrix(2, 2, rhs)).Empty());
  EXPECT_TRUE(CFloatLU(CFloatMatrix(2, 3, rhs)).Solve(CFloatMatrix(2, 1, rhs)).Empty());
}

// Random well-conditioned systems with three right-hand sides agree with numpy's solver.
TEST(CFloatLU, AgreesWithNumpySolve) {
  const auto dir = kelvo::test::MakeTempDir("lu");
  for (const int n : {2, 5, 12}) {
    std::mt19937 random(n);
    std::uniform_real_distribution<float> value(-4, 4);
    CFloatMatrix a(n, n), b(n, 3);
    std::string text = std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        a[i][j] = value(random) + (i == j ? 3 * n : 0);
        text += std::to_string(a[i][j]) + " ";
      }
      for (int c = 0; c < 3; ++c) {
        b[i][c] = value(random);
        text += std::to_string(b[i][c]) + " ";
      }
      text += "\n";
    }
    // The printed values are what both sides solve.
    std::istringstream parsed(text.substr(text.find('\n') + 1));
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) parsed >> a[i][j];
      for (int c = 0; c < 3; ++c) parsed >> b[i][c];
    }
    kelvo::test::WriteFileBytes(dir / "system.txt", text);
    const std::string script =
        "import sys, numpy as np\n"
        "rows = open(sys.argv[1]).read().split('\\n')\n"
        "n = int(rows[0])\n"
        "m = np.array([[float(v) for v in r.split()] for r in rows[1:n + 1]])\n"
        "x = np.linalg.solve(m[:, :n], m[:, n:])\n"
        "print(' '.join(repr(v) for v in x.flatten()))\n";
    kelvo::test::WriteFileBytes(dir / "solve.py", script);
    const auto run = kelvo::test::RunProgram("/usr/bin/python3", {(dir / "solve.py").string(), (dir / "system.txt").string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    std::istringstream expected(run.out);
    const CFloatMatrix x = CFloatLU(a).Solve(b);
    ASSERT_EQ(x.Rows(), n);
    for (int i = 0; i < n; ++i) {
      for (int c = 0; c < 3; ++c) {
        double e = 0;
        expected >> e;
        EXPECT_NEAR(x[i][c], e, 1e-4 * std::max(1.0, std::fabs(e))) << n << " " << i << " " << c;
      }
    }
  }
}

}  // namespace
