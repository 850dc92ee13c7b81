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
// harmonic inside it, times the lightened source. The ratio read back from the output is held
// to 1e-3 of the solve's, beside the output's rounding to whole levels (half a level over the
// lightened source, which is only visible on 16-bit channels).
TEST(Heal, MatchesASparseLaplaceSolve) {
  struct Case {
    TIEImageBufferType type;
    int scale;  // channel values of the 8-bit pattern times this
  };
  for (const Case c : {Case{TIEImageBufferType_BGR8, 1}, Case{TIEImageBufferType_BGR16, 256}}) {
    SCOPED_TRACE(c.scale);
    const bool wide = c.scale > 1;
    std::vector<uint16_t> destination_levels, source_levels;
    for (int y = 0; y < kSide; ++y) {
      for (int x = 0; x < kSide; ++x) {
        for (int ch = 0; ch < 3; ++ch) {
          const int smooth = (40 + 2 * x + 2 * y + 20 * ch) * c.scale + (x * y) % c.scale;
          destination_levels.push_back(static_cast<uint16_t>(smooth));
          source_levels.push_back(static_cast<uint16_t>((90 + ((x * 7 + y * 13 + ch * 5) % 40)) * c.scale));
        }
      }
    }
    const auto bytes = [wide](const std::vector<uint16_t>& values) {
      std::vector<uint8_t> out;
      for (const uint16_t v : values) {
        if (wide) out.insert(out.end(), {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)});
        else out.push_back(static_cast<uint8_t>(v));
      }
      return out;
    };
    std::vector<uint8_t> destination = bytes(destination_levels), source = bytes(source_levels), mask = Disc();
    const fs::path dir = kelvo::test::MakeTempDir("heal");
    const auto write_doubles = [&dir](const char* name, const std::vector<uint16_t>& levels) {
      const std::vector<double> values(levels.begin(), levels.end());
      kelvo::test::WriteFileBytes(dir / name, std::string(reinterpret_cast<const char*>(values.data()),
                                                          values.size() * sizeof(double)));
    };
    write_doubles("d.raw", destination_levels);
    write_doubles("s.raw", source_levels);
    kelvo::test::WriteFileBytes(dir / "m.raw", std::string(mask.begin(), mask.end()));
    std::vector<uint8_t> output = source, copy = source;
    STIEImageDataBufferEx out = Describe(output, c.type);
    STIEImageDataBufferEx dst = Describe(destination, c.type);
    STIEImageDataBufferEx src = Describe(copy, c.type);
    STIEImageDataBufferEx msk = Describe(mask, TIEImageBufferType_Gray8);
    TIEHeal(&out, &dst, nullptr, &src, &msk);

    const std::string script = R"(
import sys, numpy as np, scipy.sparse as sp, scipy.sparse.linalg as la
n, d, wide = 40, sys.argv[1], sys.argv[2] == '1'
D = np.fromfile(d + '/d.raw', np.float64).reshape(n, n, 3)
S = np.fromfile(d + '/s.raw', np.float64).reshape(n, n, 3)
M = np.fromfile(d + '/m.raw', np.uint8).reshape(n, n) != 0
B = np.clip(np.rint(0.85 * S + (8847.225 if wide else 34.425)), 0, 65535 if wide else 255)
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
sys.stdout.buffer.write(np.stack([B, R]).astype(np.float64).tobytes())
)";
    kelvo::test::WriteFileBytes(dir / "solve.py", script);
    const auto run = RunProgram("/usr/bin/python3", {(dir / "solve.py").string(), dir.string(), wide ? "1" : "0"});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_EQ(run.out.size(), 2 * destination_levels.size() * sizeof(double));
    std::vector<double> solved(2 * destination_levels.size());
    std::memcpy(solved.data(), run.out.data(), run.out.size());
    double worst = 0;
    for (size_t i = 0; i < destination_levels.size(); ++i) {
      const double healed = wide ? output[2 * i] | output[2 * i + 1] << 8 : output[i];
      const double lightened = solved[i], ratio = solved[destination_levels.size() + i];
      worst = std::max(worst, std::fabs(healed / lightened - ratio) - 0.5 / lightened);

    }
    EXPECT_LE(worst, 1e-3);
  }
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
