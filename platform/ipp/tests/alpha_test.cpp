// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <hwy/aligned_allocator.h>
#include <pixman.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <vector>

#include "platform/ipp/ippi_alpha.h"
#include "platform/ipp/src/alpha_rows.h"

namespace {

// The Porter-Duff weights of A and B for alphas a and b (fractions).
void Factors(int type, double a, double b, double* fa, double* fb) {
  const double table[6][2] = {{1, 1 - a}, {b, 0}, {1 - b, 0}, {b, 1 - a}, {1 - b, 1 - a}, {1, 1}};
  *fa = table[type % 6][0];
  *fb = table[type % 6][1];
}

// Every alpha type, both depths, per-pixel and constant alphas, against the formulas in double.
TEST(IppiAlphaComp, EveryTypeMatchesTheFormulas) {
  const std::vector<Ipp8u> a = {200, 10, 90, 128, 255, 0, 255, 255};
  const std::vector<Ipp8u> b = {30, 250, 120, 64, 17, 99, 3, 0};
  for (int type = ippAlphaOver; type <= ippAlphaPlusPremul; ++type) {
    std::vector<Ipp8u> d(8);
    ASSERT_EQ(ippiAlphaComp_8u_AC4R(a.data(), 16, b.data(), 16, d.data(), 16, {2, 1}, IppiAlphaType(type)), ippStsNoErr);
    std::vector<Ipp16u> a16(a.begin(), a.end()), b16(b.begin(), b.end()), d16(8);
    for (auto* v : {&a16, &b16}) std::transform(v->begin(), v->end(), v->begin(), [](Ipp16u s) { return s * 257; });
    ASSERT_EQ(ippiAlphaComp_16u_AC4R(a16.data(), 16, b16.data(), 16, d16.data(), 16, {2, 1}, IppiAlphaType(type)),
              ippStsNoErr);
    for (int p = 0; p < 2; ++p) {
      const double alpha_a = a[p * 4 + 3] / 255.0, alpha_b = b[p * 4 + 3] / 255.0;
      double fa = 0, fb = 0;
      Factors(type, alpha_a, alpha_b, &fa, &fb);
      const bool premul = type >= ippAlphaOverPremul;
      for (int c = 0; c < 4; ++c) {
        const double wa = c == 3 || premul ? fa : fa * alpha_a, wb = c == 3 || premul ? fb : fb * alpha_b;
        const double sa = c == 3 ? alpha_a * 255 : a[p * 4 + c], sb = c == 3 ? alpha_b * 255 : b[p * 4 + c];
        const double expected = std::min(255.0, wa * sa + wb * sb);
        EXPECT_NEAR(d[p * 4 + c], expected, 0.5 + 1e-9) << type << " pixel " << p << " channel " << c;
        EXPECT_NEAR(d16[p * 4 + c], std::min(65535.0, expected * 257), 0.5 + 1e-6) << type << " " << p << " " << c;
      }
    }
    // Constant alphas over three channels; the AC4 form leaves the fourth sample alone.
    std::vector<Ipp8u> constant(8, 7);
    ASSERT_EQ(ippiAlphaCompC_8u_AC4R(a.data(), 16, 100, b.data(), 16, 200, constant.data(), 16, {2, 1}, IppiAlphaType(type)),
              ippStsNoErr);
    double fa = 0, fb = 0;
    Factors(type, 100 / 255.0, 200 / 255.0, &fa, &fb);
    const bool premul = type >= ippAlphaOverPremul;
    const double wa = premul ? fa : fa * 100 / 255.0, wb = premul ? fb : fb * 200 / 255.0;
    EXPECT_NEAR(constant[4], std::min(255.0, wa * a[4] + wb * b[4]), 0.5 + 1e-9) << type;
    EXPECT_EQ(constant[3], 7);
  }
  std::vector<Ipp8u> d(8);
  EXPECT_EQ(ippiAlphaComp_8u_AC4R(a.data(), 16, b.data(), 16, d.data(), 16, {2, 1}, IppiAlphaType(12)), ippStsBadArgErr);
  EXPECT_EQ(ippiAlphaComp_8u_AC4R(a.data(), 4, b.data(), 16, d.data(), 16, {2, 1}, ippAlphaOver), ippStsStepErr);
}

// Every vector target this processor runs gives the scalar row's bytes for every alpha type:
// all pairs of alphas with varied colours, in place as well, and a row end that is not a
// whole vector.
TEST(IppiAlphaComp, EveryTargetMatchesTheScalarRow) {
  constexpr int kWidth = 256 * 256 + 3;
  std::vector<Ipp8u> a(4 * kWidth), b(4 * kWidth);
  for (int i = 0; i < kWidth; ++i) {
    for (int c = 0; c < 3; ++c) {
      a[4 * i + c] = static_cast<Ipp8u>(i * 7 + c * 85 + (i >> 9));
      b[4 * i + c] = static_cast<Ipp8u>(i * 13 + c * 31 + (i >> 11));
    }
    a[4 * i + 3] = static_cast<Ipp8u>(i);
    b[4 * i + 3] = static_cast<Ipp8u>(i >> 8);
  }
  const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
  ASSERT_GT(targets.size(), 1u);
  for (int type = ippAlphaOver; type <= ippAlphaPlusPremul; ++type) {
    std::vector<Ipp8u> expected(4 * kWidth);
    kp::ipp::AlphaCompRow8Scalar(a.data(), b.data(), expected.data(), 0, kWidth, type);
    for (const int64_t target : targets) {
      hwy::SetSupportedTargetsForTest(target);
      std::vector<Ipp8u> d(4 * kWidth, 7), in_place = b;
      kp::ipp::AlphaCompRow8(a.data(), b.data(), d.data(), kWidth - 1, type);
      kp::ipp::AlphaCompRow8(a.data(), in_place.data(), in_place.data(), kWidth, type);
      EXPECT_TRUE(std::equal(expected.begin(), expected.end() - 4, d.begin())) << hwy::TargetName(target) << " " << type;
      EXPECT_EQ(d.back(), 7) << "wrote beyond the row";
      EXPECT_EQ(in_place, expected) << hwy::TargetName(target) << " in place, type " << type;
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

// A region large enough to be shared by a team of threads, rows padded beyond their pixels:
// every row gets the scalar row's bytes and the padding is left alone.
TEST(IppiAlphaComp, RegionSharedByThreadsMatchesTheScalarRows) {
  constexpr int kWidth = 1021, kHeight = 613, kStep = 4 * kWidth + 12;
  std::vector<Ipp8u> a(static_cast<size_t>(kStep) * kHeight), b(a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<Ipp8u>(i * 7 + (i >> 10));
    b[i] = static_cast<Ipp8u>(i * 13 + (i >> 12));
  }
  std::vector<Ipp8u> expected(a.size(), 7), d(a.size(), 7);
  for (int y = 0; y < kHeight; ++y) {
    const size_t row = static_cast<size_t>(y) * kStep;
    kp::ipp::AlphaCompRow8Scalar(&a[row], &b[row], &expected[row], 0, kWidth, ippAlphaOver);
  }
  ASSERT_EQ(ippiAlphaComp_8u_AC4R(a.data(), kStep, b.data(), kStep, d.data(), kStep, {kWidth, kHeight}, ippAlphaOver),
            ippStsNoErr);
  EXPECT_EQ(d, expected);
}

// Every vector target against the scalar row over edge values (alphas and samples of 0, 1,
// 127, 128, 254 and 255 in every pairing), for rows of a few pixels to a few vectors that
// start on and off vector and pixel boundaries, out of place and in place; nothing beyond
// the row is written.
TEST(IppiAlphaComp, EveryTargetMatchesTheScalarRowAtEdges) {
  constexpr Ipp8u kEdges[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
  constexpr int kEdgeCount = static_cast<int>(std::size(kEdges));
  constexpr int kPixels = kEdgeCount * kEdgeCount * kEdgeCount;
  constexpr int kGuard = 64;
  // Byte offsets from a 64-byte boundary and widths in pixels.
  const struct {
    int offset;
    int width;
  } cases[] = {{0, 1}, {4, 2}, {8, 3}, {12, 5}, {0, 15}, {4, 16}, {60, 17}, {1, 31}, {2, 33}, {3, 64},
               {0, 65}, {20, 257}, {0, kPixels}, {4, kPixels - 1}, {1, kPixels - 2}};
  const auto a = hwy::AllocateAligned<Ipp8u>(4 * kPixels + 2 * kGuard);
  const auto b = hwy::AllocateAligned<Ipp8u>(4 * kPixels + 2 * kGuard);
  const auto d = hwy::AllocateAligned<Ipp8u>(4 * kPixels + 2 * kGuard);
  const auto expected = hwy::AllocateAligned<Ipp8u>(4 * kPixels + 2 * kGuard);
  const std::vector<int64_t> targets = hwy::SupportedAndGeneratedTargets();
  for (const auto& [offset, width] : cases) {
    // Pixel i pairs A's alpha, B's alpha and one sample value of each in turn.
    for (int i = 0; i < kPixels + 2 * kGuard / 4; ++i) {
      const int e0 = i % kEdgeCount, e1 = i / kEdgeCount % kEdgeCount, e2 = i / (kEdgeCount * kEdgeCount) % kEdgeCount;
      const Ipp8u pa[4] = {kEdges[e2], kEdges[(e2 + 3) % kEdgeCount], kEdges[e1], kEdges[e0]};
      const Ipp8u pb[4] = {kEdges[e0], kEdges[e2], kEdges[(e0 + 5) % kEdgeCount], kEdges[e1]};
      for (int c = 0; c < 4 && 4 * i + c < 4 * kPixels + 2 * kGuard - offset; ++c) {
        a[static_cast<size_t>(offset + 4 * i + c)] = pa[c];
        b[static_cast<size_t>(offset + 4 * i + c)] = pb[c];
      }
    }
    for (int type = ippAlphaOver; type <= ippAlphaPlusPremul; ++type) {
      std::fill_n(expected.get(), 4 * kPixels + 2 * kGuard, Ipp8u{7});
      kp::ipp::AlphaCompRow8Scalar(a.get() + offset, b.get() + offset, expected.get() + offset, 0, width, type);
      for (const int64_t target : targets) {
        hwy::SetSupportedTargetsForTest(target);
        std::fill_n(d.get(), 4 * kPixels + 2 * kGuard, Ipp8u{7});
        kp::ipp::AlphaCompRow8(a.get() + offset, b.get() + offset, d.get() + offset, width, type);
        EXPECT_TRUE(std::equal(expected.get(), expected.get() + 4 * kPixels + 2 * kGuard, d.get()))
            << hwy::TargetName(target) << " type " << type << " offset " << offset << " width " << width;
        std::copy_n(b.get(), 4 * kPixels + 2 * kGuard, d.get());
        kp::ipp::AlphaCompRow8(a.get() + offset, d.get() + offset, d.get() + offset, width, type);
        std::vector<Ipp8u> in_place(b.get(), b.get() + 4 * kPixels + 2 * kGuard);
        std::copy_n(expected.get() + offset, 4 * width, in_place.begin() + offset);
        EXPECT_TRUE(std::equal(in_place.begin(), in_place.end(), d.get()))
            << hwy::TargetName(target) << " in place, type " << type << " offset " << offset << " width " << width;
      }
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

// The premultiplied over of every pair of a byte and an alpha, which its vector rows compute
// in 16-bit lanes, on every target.
TEST(IppiAlphaComp, PremultipliedOverOfEveryByteAndAlpha) {
  constexpr int kWidth = 256 * 256;
  std::vector<Ipp8u> a(4 * kWidth), b(4 * kWidth);
  for (int i = 0; i < kWidth; ++i) {
    const auto alpha = static_cast<Ipp8u>(i >> 8), sample = static_cast<Ipp8u>(i);
    const Ipp8u pa[4] = {alpha, static_cast<Ipp8u>(255 - alpha), static_cast<Ipp8u>(alpha / 2), alpha};
    for (int c = 0; c < 4; ++c) a[4 * i + c] = pa[c], b[4 * i + c] = sample;
  }
  std::vector<Ipp8u> expected(4 * kWidth);
  kp::ipp::AlphaCompRow8Scalar(a.data(), b.data(), expected.data(), 0, kWidth, ippAlphaOverPremul);
  for (int i = 0; i < kWidth; ++i) {
    const int alpha = i >> 8, sample = i & 255;
    ASSERT_EQ(expected[4 * i + 3], std::min(255L, alpha + std::lround((255 - alpha) * sample / 255.0))) << i;
  }
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    std::vector<Ipp8u> d(4 * kWidth);
    kp::ipp::AlphaCompRow8(a.data(), b.data(), d.data(), kWidth, ippAlphaOverPremul);
    EXPECT_EQ(d, expected) << hwy::TargetName(target);
  }
  hwy::SetSupportedTargetsForTest(0);
}

// The premultiplied over of every byte under every alpha, colour bytes above their alpha
// included, gives pixman's OVER of its premultiplied 32-bit pixels byte for byte, on every
// target; the rows' odd width puts pixels in every vector tail.
TEST(IppiAlphaComp, PremultipliedOverGivesPixmansOver) {
  constexpr int kWidth = 253, kHeight = 260;
  constexpr size_t kPixels = size_t{kWidth} * kHeight;
  std::vector<uint32_t> a(kPixels), b(kPixels);
  for (size_t i = 0; i < kPixels; ++i) {
    const uint32_t alpha = (i >> 8) & 255, sample = i & 255;
    a[i] = alpha << 24 | (255 - alpha) << 16 | (alpha / 2) << 8 | (alpha * 7 & 255);
    b[i] = sample * 0x01010101u;
  }
  std::vector<uint32_t> expected = b;
  pixman_image_t* source = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, a.data(), 4 * kWidth);
  pixman_image_t* dest = pixman_image_create_bits(PIXMAN_a8r8g8b8, kWidth, kHeight, expected.data(), 4 * kWidth);
  ASSERT_TRUE(source && dest);
  pixman_image_composite32(PIXMAN_OP_OVER, source, nullptr, dest, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
  pixman_image_unref(source);
  pixman_image_unref(dest);
  const auto bytes = [](const uint32_t* pixels) { return reinterpret_cast<const Ipp8u*>(pixels); };
  for (const int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    std::vector<uint32_t> d = b;
    ASSERT_EQ(ippiAlphaComp_8u_AC4R(bytes(a.data()), 4 * kWidth, bytes(d.data()), 4 * kWidth,
                                    reinterpret_cast<Ipp8u*>(d.data()), 4 * kWidth, {kWidth, kHeight},
                                    ippAlphaOverPremul),
              ippStsNoErr);
    for (size_t i = 0; i < kPixels; ++i) {
      ASSERT_EQ(d[i], expected[i]) << hwy::TargetName(target) << ", pixel " << i << std::hex << " of " << a[i]
                                   << " over " << b[i];
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

TEST(IppiAlphaComp, MaskedCopiesAndAnd) {
  const std::vector<Ipp8u> source = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<Ipp8u> mask = {0, 255};
  std::vector<Ipp8u> target(8, 0);
  ASSERT_EQ(ippiCopy_8u_AC4MR(source.data(), 8, target.data(), 8, {2, 1}, mask.data(), 2), ippStsNoErr);
  EXPECT_EQ(target, (std::vector<Ipp8u>{0, 0, 0, 0, 5, 6, 7, 0}));
  std::vector<Ipp8u> plane = {255, 255, 15, 0};
  const std::vector<Ipp8u> other = {0, 255, 255, 255};
  ASSERT_EQ(ippiAnd_8u_C1IR(other.data(), 2, plane.data(), 2, {2, 2}), ippStsNoErr);
  EXPECT_EQ(plane, (std::vector<Ipp8u>{0, 255, 15, 0}));
}

}  // namespace
