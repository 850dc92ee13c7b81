// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <hwy/highway.h>
#include <hwy/targets.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/ipp/ippi_rank_filters.h"
#include "platform/ipp/ippi_sample_ops.h"
#include "platform/ipp/src/sample_rows.h"

namespace {

using kp::ipp::SampleOp;

// Every vector target this machine runs gives the scalar rows' bytes, ragged ends included.
TEST(SampleRows, EveryTargetMatchesScalar) {
  // The fixed seed gives the same bytes on each run, so a mismatch can be repeated.
  std::mt19937 random(11);
  std::vector<uint8_t> a(301), b(301);
  for (auto& v : a) v = static_cast<uint8_t>(random());
  for (auto& v : b) v = static_cast<uint8_t>(random());
  int targets_run = 0;
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    ++targets_run;
    for (const SampleOp op : {SampleOp::kAdd, SampleOp::kSubtract, SampleOp::kAnd, SampleOp::kXor}) {
      // 64 is a whole number of 16-, 32- or 64-byte vectors, while 301 leaves 13, 13 or 45 bytes
      // over and 1 is shorter than any of them.
      for (const int length : {1, 31, 64, 301}) {
        std::vector<uint8_t> vector_out(length), scalar_out(length);
        kp::ipp::ConstantRow8(op, a.data(), 200, vector_out.data(), length);
        kp::ipp::ConstantRow8Scalar(op, a.data(), 200, scalar_out.data(), 0, length);
        // An ASSERT here would return at once and skip the reset after the loops.
        EXPECT_EQ(vector_out, scalar_out) << hwy::TargetName(target) << " constant " << static_cast<int>(op);
        kp::ipp::PairRow8(op, a.data(), b.data(), vector_out.data(), length);
        kp::ipp::PairRow8Scalar(op, a.data(), b.data(), scalar_out.data(), 0, length);
        EXPECT_EQ(vector_out, scalar_out) << hwy::TargetName(target) << " pair " << static_cast<int>(op);
      }
    }
  }
  // The narrowing to one target holds for the whole process; 0 lifts it, so tests that run later
  // are not left on the last target.
  hwy::SetSupportedTargetsForTest(0);
  // An empty target list would otherwise pass without comparing anything.
  EXPECT_GT(targets_run, 0);
}

TEST(SampleOps, ConstantFormsLeaveTheFourthChannelOfAC4) {
  std::vector<Ipp8u> pixels = {10, 20, 30, 40, 250, 251, 252, 253};
  const Ipp8u values[4] = {10, 10, 10, 10};
  // 250 + 10 is held at 255, while the fourth samples 40 and 253 stay, although `values` has a
  // fourth entry.
  ASSERT_EQ(ippiAddC_8u_AC4RSfs(pixels.data(), 8, values, pixels.data(), 8, {2, 1}, 0), ippStsNoErr);
  EXPECT_EQ(pixels, (std::vector<Ipp8u>{20, 30, 40, 40, 255, 255, 255, 253}));
  EXPECT_EQ(ippiAddC_8u_C1RSfs(pixels.data(), 8, 1, pixels.data(), 8, {2, 1}, 1), ippStsBadArgErr);
  // Two three-channel pixels fill 6 bytes, so a source step of 5 is too short.
  EXPECT_EQ(ippiXorC_8u_C3R(pixels.data(), 5, values, pixels.data(), 8, {2, 1}), ippStsStepErr);
  EXPECT_EQ(ippiSub_16u_C1RSfs(nullptr, 2, nullptr, 2, nullptr, 2, {1, 1}, 0), ippStsNullPtrErr);
}

// Median and minimum against a sort of each window, on a bordered random picture.
TEST(RankFilters, AgreeWithSortedWindows) {
  std::mt19937 random(5);
  constexpr int kWidth = 23, kHeight = 17, kChannels = 3;
  struct Case {
    IppiSize mask;
    IppiPoint anchor;
  };
  for (const Case& c : {Case{{3, 3}, {1, 1}}, Case{{5, 3}, {4, 0}}, Case{{1, 7}, {0, 3}}}) {
    // The windows reach mask - 1 columns and rows past the region: a 5 × 3 mask needs 27 × 19
    // pixels for 23 × 17 results.
    const int bw = kWidth + c.mask.width - 1, bh = kHeight + c.mask.height - 1;
    std::vector<Ipp8u> bytes(static_cast<size_t>(bw) * bh * kChannels);
    std::vector<Ipp16u> words(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<Ipp8u>(words[i] = static_cast<Ipp16u>(random()));
    const int step8 = bw * kChannels, step16 = step8 * 2;
    // The source pointer names the pixel under the anchor of the first window, so that this window
    // starts at the picture's first byte. With a 5 × 3 mask anchored at (4, 0) it points at column
    // 4 and the window covers columns 0 to 4.
    const Ipp8u* first8 = bytes.data() + c.anchor.y * step8 + c.anchor.x * kChannels;
    // Counted in samples, since the pointer is to 16-bit words; step16 counts bytes and would go
    // twice as far.
    const Ipp16u* first16 = words.data() + c.anchor.y * bw * kChannels + c.anchor.x * kChannels;
    std::vector<Ipp8u> median8(kWidth * kHeight * kChannels), min8(median8.size());
    std::vector<Ipp16u> median16(median8.size());
    ASSERT_EQ(ippiFilterMedian_8u_C3R(first8, step8, median8.data(), kWidth * 3, {kWidth, kHeight}, c.mask, c.anchor), 0);
    ASSERT_EQ(ippiFilterMin_8u_C3R(first8, step8, min8.data(), kWidth * 3, {kWidth, kHeight}, c.mask, c.anchor), 0);
    ASSERT_EQ(ippiFilterMedian_16u_C3R(first16, step16, median16.data(), kWidth * 6, {kWidth, kHeight}, c.mask,
                                       c.anchor),
              0);
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        for (int ch = 0; ch < kChannels; ++ch) {
          std::vector<int> window8, window16;
          for (int j = 0; j < c.mask.height; ++j) {
            for (int i = 0; i < c.mask.width; ++i) {
              // The anchor does not appear here: the shifted source pointers make the window of
              // result (x, y) start at (x, y) of the bordered picture.
              const size_t at = static_cast<size_t>(y + j) * bw * kChannels + (x + i) * kChannels + ch;
              window8.push_back(bytes[at]);
              window16.push_back(words[at]);
            }
          }
          std::sort(window8.begin(), window8.end());
          std::sort(window16.begin(), window16.end());
          const size_t out = (static_cast<size_t>(y) * kWidth + x) * kChannels + ch;
          // The masks hold 9, 15 and 7 samples, all odd counts, so size / 2 is the exact middle,
          // such as index 4 of 9.
          ASSERT_EQ(median8[out], window8[window8.size() / 2]) << x << "," << y;
          ASSERT_EQ(min8[out], window8[0]);
          ASSERT_EQ(median16[out], window16[window16.size() / 2]);
        }
      }
    }
  }
  Ipp8u one = 0;
  EXPECT_EQ(ippiFilterMedian_8u_C1R(&one, 1, &one, 1, {1, 1}, {2, 3}, {0, 0}), ippStsMaskSizeErr);
  // Anchor column 3 lies outside a three-column mask, whose columns are 0 to 2.
  EXPECT_EQ(ippiFilterMin_8u_C1R(&one, 1, &one, 1, {1, 1}, {3, 3}, {3, 0}), ippStsAnchorErr);
}

// A 16-bit table with level i = i: every sample v becomes values[v]; a small region (searched
// levels) and a large one (a whole table) give the same answer, and samples past the last
// level stay.
TEST(SampleOps, SixteenBitLookupThroughKeyIntervals) {
  std::vector<Ipp32s> levels(1001), values(1001);
  for (int i = 0; i <= 1000; ++i) {
    levels[i] = i;
    values[i] = 70000 - 70 * i;  // saturates below 71
  }
  for (const int width : {4, 300}) {
    std::vector<Ipp16u> image(static_cast<size_t>(width) * 300);
    // 7 and 1200 share no factor, so the 4 × 300 image holds each value from 0 to 1199 once, on
    // both sides of the last level.
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<Ipp16u>(i * 7 % 1200);
    std::vector<Ipp16u> out(image.size());
    ASSERT_EQ(ippiLUT_16u_C1R(image.data(), width * 2, out.data(), width * 2, {width, 300}, values.data(),
                              levels.data(), 1001),
              ippStsNoErr);
    for (size_t i = 0; i < image.size(); ++i) {
      const int v = image[i];
      // The last level only closes the interval before it: 1000 stays 1000 and does not become
      // values[1000], which is 0. Below it, 63 gives 65590, held at 65535, and 64 gives 65520.
      const int want = v >= 1000 ? v : std::min(65535, 70000 - 70 * v);
      ASSERT_EQ(out[i], want) << width << " at " << i;
    }
  }
}

TEST(SampleOps, ThresholdsInPlaceAndOnSixteenBits) {
  std::vector<Ipp8u> mask = {0, 127, 128, 200};
  // Both comparisons are strict: 128 is not below 128 and stays, then passes 127 and becomes 255.
  // The two calls together turn the row into a mask of 0 and 255.
  ASSERT_EQ(ippiThreshold_LTVal_8u_C1IR(mask.data(), 4, {4, 1}, 128, 0), ippStsNoErr);
  ASSERT_EQ(ippiThreshold_GTVal_8u_C1IR(mask.data(), 4, {4, 1}, 127, 255), ippStsNoErr);
  EXPECT_EQ(mask, (std::vector<Ipp8u>{0, 0, 255, 255}));
  const std::vector<Ipp16u> alpha = {0, 1, 65535, 0};
  std::vector<Ipp16u> out(4);
  ASSERT_EQ(ippiThreshold_GTVal_16u_C1R(alpha.data(), 4, out.data(), 4, {2, 2}, 0, 65535), ippStsNoErr);
  EXPECT_EQ(out, (std::vector<Ipp16u>{0, 65535, 65535, 0}));
  // A row of two 16-bit samples takes 4 bytes, so a source step of 3 is refused.
  EXPECT_EQ(ippiThreshold_GTVal_16u_C1R(alpha.data(), 3, out.data(), 4, {2, 2}, 0, 65535), ippStsStepErr);
}

}  // namespace
