// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/heal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

constexpr int kSide = 40;

STIEImageDataBufferEx Describe(std::vector<uint8_t>& pixels, TIEImageBufferType type) {
  const int row = kSide * TIEBytesPerPixel(type);
  return TIEDescribeBuffer(pixels.data(), row, kSide, kSide, type, POINT{0, 0});
}

// A disc of radius 10 in the middle, away from the buffer's edge.
std::vector<uint8_t> Disc() {
  std::vector<uint8_t> mask(kSide * kSide, 0);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      if ((x - 20) * (x - 20) + (y - 19) * (y - 19) <= 100) mask[y * kSide + x] = 255;
    }
  }
  return mask;
}

// The heal of a smooth destination and a textured source against scipy's direct solve of the
// same Laplace problem: the ratio destination / lightened source, fixed outside the mask and
// harmonic inside it, times the lightened source.
TEST(Heal, MatchesASparseLaplaceSolve) {
  std::vector<uint8_t> destination(kSide * kSide * 3), source(kSide * kSide * 3), mask = Disc();
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      for (int c = 0; c < 3; ++c) {
        destination[(y * kSide + x) * 3 + c] = static_cast<uint8_t>(60 + 3 * x + 2 * y + 20 * c);
        source[(y * kSide + x) * 3 + c] = static_cast<uint8_t>(90 + ((x * 7 + y * 13 + c * 5) % 40));
      }
    }
  }
  const fs::path dir = kelvo::test::MakeTempDir("heal");
  kelvo::test::WriteFileBytes(dir / "d.raw", std::string(destination.begin(), destination.end()));
  kelvo::test::WriteFileBytes(dir / "s.raw", std::string(source.begin(), source.end()));
  kelvo::test::WriteFileBytes(dir / "m.raw", std::string(mask.begin(), mask.end()));
  std::vector<uint8_t> output = source;
  std::vector<uint8_t> copy = source;
  STIEImageDataBufferEx out = Describe(output, TIEImageBufferType_BGR8);
  STIEImageDataBufferEx dst = Describe(destination, TIEImageBufferType_BGR8);
  STIEImageDataBufferEx src = Describe(copy, TIEImageBufferType_BGR8);
  STIEImageDataBufferEx msk = Describe(mask, TIEImageBufferType_Gray8);
  TIEHeal(&out, &dst, nullptr, &src, &msk);

  const std::string script = R"(
import sys, numpy as np, scipy.sparse as sp, scipy.sparse.linalg as la
n, d = 40, sys.argv[1]
D = np.fromfile(d + '/d.raw', np.uint8).reshape(n, n, 3).astype(float)
S = np.fromfile(d + '/s.raw', np.uint8).reshape(n, n, 3).astype(float)
M = np.fromfile(d + '/m.raw', np.uint8).reshape(n, n) != 0
B = np.clip(np.floor(0.85 * S + 34.425 + 0.5), 0, 255)
R = D / B
inside = list(zip(*np.nonzero(M)))
index = {p: i for i, p in enumerate(inside)}
A = sp.lil_matrix((len(inside), len(inside)))
rhs = np.zeros((len(inside), 3))
for i, (y, x) in enumerate(inside):
    A[i, i] = 4
    for q in ((y - 1, x), (y + 1, x), (y, x - 1), (y, x + 1)):
        if q in index: A[i, index[q]] = -1
        else: rhs[i] += R[q]
X = la.spsolve(A.tocsc(), rhs)
for i, p in enumerate(inside): R[p] = X[i]
sys.stdout.buffer.write(np.clip(np.floor(B * R + 0.5), 0, 255).astype(np.uint8).tobytes())
)";
  kelvo::test::WriteFileBytes(dir / "solve.py", script);
  const auto run = RunProgram("/usr/bin/python3", {(dir / "solve.py").string(), dir.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  ASSERT_EQ(run.out.size(), output.size());
  int worst = 0;
  for (size_t i = 0; i < output.size(); ++i) {
    worst = std::max(worst, std::abs(output[i] - static_cast<uint8_t>(run.out[i])));
  }
  EXPECT_LE(worst, 1);
}

// What must come out whatever the solve: no mask gives the destination, constant colours give
// the destination, two heals give the same, a float type is left alone.
TEST(Heal, KeepsWhatItMustKeep) {
  struct Case {
    const char* what;
    bool withMask;
    bool constant;
  };
  for (const Case c : {Case{"empty mask", false, false}, Case{"constant colours", true, true}}) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> destination(kSide * kSide * 3), source(kSide * kSide * 3);
    std::vector<uint8_t> mask = c.withMask ? Disc() : std::vector<uint8_t>(kSide * kSide, 0);
    for (size_t i = 0; i < destination.size(); ++i) {
      destination[i] = c.constant ? 140 : static_cast<uint8_t>(i * 7);
      source[i] = c.constant ? 60 : static_cast<uint8_t>(i * 3);
    }
    const std::vector<uint8_t> expected = destination;
    std::vector<uint8_t> results[2];
    for (auto& result : results) {
      std::vector<uint8_t> d = destination, s = source;
      result = source;
      STIEImageDataBufferEx out = Describe(result, TIEImageBufferType_BGR8);
      STIEImageDataBufferEx dst = Describe(d, TIEImageBufferType_BGR8);
      STIEImageDataBufferEx src = Describe(s, TIEImageBufferType_BGR8);
      STIEImageDataBufferEx msk = Describe(mask, TIEImageBufferType_Gray8);
      TIEHeal(&out, &dst, nullptr, &src, &msk);
    }
    EXPECT_EQ(results[0], expected);
    EXPECT_EQ(results[1], results[0]);
  }
  std::vector<uint8_t> floats(kSide * kSide * 16, 7), mask = Disc();
  const std::vector<uint8_t> before = floats;
  STIEImageDataBufferEx f = Describe(floats, TIEImageBufferType_RGBAF);
  STIEImageDataBufferEx msk = Describe(mask, TIEImageBufferType_Gray8);
  TIEHeal(&f, &f, nullptr, &f, &msk);
  EXPECT_EQ(floats, before);
}

}  // namespace
