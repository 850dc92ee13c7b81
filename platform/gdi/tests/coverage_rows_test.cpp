// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/coverage_rows.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Every vector target this processor runs gives the scalar row's pixels: every coverage over
// varied colours and alphas, in rows of every width a glyph has (vector parts and tails),
// downwards and upwards in memory, touching nothing between the rows.
TEST(CoverageRows, EveryTargetMatchesTheScalarRows) {
  constexpr int kRows = 3;
  constexpr int kStride = 40;
  std::vector<uint32_t> paper(kRows * kStride);
  std::vector<uint8_t> coverage(kRows * kStride);
  for (size_t i = 0; i < paper.size(); ++i) {
    paper[i] = static_cast<uint32_t>(i) * 2654435761u;  // alpha bytes set too: they must go
    coverage[i] = static_cast<uint8_t>(i * 37);
  }
  const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
  for (const uint32_t ink : {0x000000u, 0xFFFFFFu, 0x3A7FC1u}) {
    for (int width = 1; width <= 33; ++width) {
      std::vector<uint32_t> expected = paper;
      for (int row = 0; row < kRows; ++row)
        kp::gdi::BlendCoverageRowScalar(expected.data() + row * kStride, coverage.data() + row * width, width, ink);
      for (const int64_t target : targets) {
        hwy::SetSupportedTargetsForTest(target);
        std::vector<uint32_t> down = paper, up = paper;
        kp::gdi::BlendCoverageRows(down.data(), kStride, coverage.data(), width, kRows, ink);
        // Upwards: the last row in memory is the first row of the mask.
        std::vector<uint8_t> flipped(coverage.begin(), coverage.begin() + kRows * width);
        for (int row = 0; row < kRows; ++row)
          std::copy_n(coverage.begin() + row * width, width, flipped.begin() + (kRows - 1 - row) * width);
        kp::gdi::BlendCoverageRows(up.data() + (kRows - 1) * kStride, -kStride, flipped.data(), width, kRows, ink);
        EXPECT_EQ(down, expected) << hwy::TargetName(target) << ", width " << width;
        EXPECT_EQ(up, expected) << hwy::TargetName(target) << " upwards, width " << width;
      }
      hwy::SetSupportedTargetsForTest(0);
    }
  }
}

// Spans of a row on every target equal the scalar row run over each span in turn: edge
// coverages (none, one, half, all but one, full) and edge colours, spans of one pixel to a
// few vectors starting on and off vector boundaries, and spans that overlap, whose shared
// pixels take the first span before the second.
TEST(CoverageRows, EveryTargetMatchesTheScalarRowsOverSpans) {
  constexpr uint8_t kCoverages[] = {0, 1, 127, 128, 254, 255};
  constexpr uint32_t kPapers[] = {0xFF000000u, 0x00FFFFFFu, 0x80FF0001u, 0x01807F7Eu};
  constexpr int kRow = 96;
  std::vector<uint32_t> paper(kRow);
  std::vector<uint8_t> coverage(kRow);
  for (int i = 0; i < kRow; ++i) {
    paper[static_cast<size_t>(i)] = kPapers[i % 4] ^ static_cast<uint32_t>(i / 4);
    coverage[static_cast<size_t>(i)] = kCoverages[(i * 5) % 6];
  }
  const std::vector<std::vector<kp::gdi::CoverageSpan>> cases = {
      {{0, 1, coverage.data()}},
      {{1, 3, coverage.data() + 1}, {5, 4, coverage.data() + 7}},
      {{3, 7, coverage.data()}, {8, 9, coverage.data() + 20}},  // overlapping
      {{2, 33, coverage.data() + 3}, {30, 17, coverage.data() + 40}, {60, 2, coverage.data() + 90}},
      {{0, kRow, coverage.data()}},
  };
  for (const uint32_t ink : {0x000000u, 0xFFFFFFu, 0x3A7FC1u}) {
    for (const auto& spans : cases) {
      std::vector<uint32_t> expected = paper;
      for (const kp::gdi::CoverageSpan& span : spans) {
        kp::gdi::BlendCoverageRowScalar(expected.data() + span.x, span.coverage, span.width, ink);
      }
      for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        std::vector<uint32_t> row = paper;
        kp::gdi::BlendCoverageSpans(row.data(), spans.data(), spans.size(), ink);
        EXPECT_EQ(row, expected) << hwy::TargetName(target) << ", " << spans.size() << " spans from " << spans[0].x;
      }
      hwy::SetSupportedTargetsForTest(0);
    }
  }
}

// No coverage leaves the colour, full coverage gives the ink; both clear the alpha byte.
TEST(CoverageRows, EndsOfTheCoverageScale) {
  EXPECT_EQ(kp::gdi::BlendCoverage(0x102030, 0x405060, 0), 0x405060u);
  EXPECT_EQ(kp::gdi::BlendCoverage(0x102030, 0x405060, 255), 0x102030u);
  std::vector<uint32_t> pixels = {0xFF405060, 0xFF405060};
  const std::vector<uint8_t> coverage = {0, 255};
  kp::gdi::BlendCoverageRows(pixels.data(), 0, coverage.data(), 2, 1, 0x102030);
  EXPECT_EQ(pixels, (std::vector<uint32_t>{0x405060, 0x102030}));
}

}  // namespace
