// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "platform/ipp/ippi_morphology.h"

namespace {

// Checks the 8-bit dilate and erode calls against a direct window search, and checks the statuses
// returned for unusable arguments. Disc makes a square mask of side 2r+1, and an Element joins a
// mask to its size and anchor. BruteForce and the calls under test read the same bordered image,
// so their outputs can be compared byte for byte. The in-place calls work on a fresh copy, which
// keeps the shared image intact for the next element.
std::vector<Ipp8u> Disc(int r) {
  std::vector<Ipp8u> mask((2 * r + 1) * (2 * r + 1));
  for (int i = -r; i <= r; ++i) {
    for (int j = -r; j <= r; ++j) mask[(i + r) * (2 * r + 1) + j + r] = std::hypot(i, j) <= r ? 255 : 0;
  }
  return mask;
}

struct Element {
  std::vector<Ipp8u> mask;
  IppiSize size;
  IppiPoint anchor;
};

// The extreme of every window, pixel by pixel, as the definition reads.
std::vector<Ipp8u> BruteForce(const std::vector<Ipp8u>& bordered, int stride, int border, IppiSize size,
                              const Element& e, bool dilate) {
  std::vector<Ipp8u> out(size.width * size.height);
  for (int y = 0; y < size.height; ++y) {
    for (int x = 0; x < size.width; ++x) {
      // These starting values lose to any pixel: 0 under max, 255 under min. A mask with no set
      // cell would return them unchanged.
      int best = dilate ? 0 : 255;
      for (int i = 0; i < e.size.height; ++i) {
        for (int j = 0; j < e.size.width; ++j) {
          if (!e.mask[i * e.size.width + j]) continue;
          // The anchor cell lands on the pixel itself. With a 4x3 mask anchored at (3, 0), pixel
          // (x, y) reads columns x-3 to x and rows y to y+2. The border must cover that reach,
          // since the index is not checked.
          const int v = bordered[(y + border + i - e.anchor.y) * stride + x + border + j - e.anchor.x];
          best = dilate ? std::max(best, v) : std::min(best, v);
        }
      }
      out[y * size.width + x] = static_cast<Ipp8u>(best);
    }
  }
  return out;
}

TEST(IppiMorphology, DilateAndErodeTakeTheExtremeOfTheElementInPlaceOrNot) {
  const std::vector<Element> elements = {
      {Disc(1), {3, 3}, {1, 1}},
      {Disc(4), {9, 9}, {4, 4}},
      {{255, 0, 255, 0, 255, 255, 0, 0, 0, 255, 255, 255}, {4, 3}, {3, 0}},  // gaps, anchor in a corner
      {{1}, {1, 1}, {0, 0}},
  };
  std::mt19937 random(17);
  // The farthest reach is 4 pixels, from the radius 4 disc, so a border of 5 keeps the windows
  // inside the image.
  constexpr int kBorder = 5, kWidth = 37, kHeight = 23;
  constexpr int kStride = kWidth + 2 * kBorder;
  std::vector<Ipp8u> bordered(kStride * (kHeight + 2 * kBorder));
  for (auto& v : bordered) v = static_cast<Ipp8u>(random() % 7 == 0 ? 255 : random());
  Ipp8u* first = bordered.data() + kBorder * kStride + kBorder;
  const IppiSize size{kWidth, kHeight};
  for (const Element& e : elements) {
    for (const bool dilate : {true, false}) {
      const std::vector<Ipp8u> want = BruteForce(bordered, kStride, kBorder, size, e, dilate);
      std::vector<Ipp8u> got(kWidth * kHeight);
      const auto run = dilate ? ippiDilate_8u_C1R : ippiErode_8u_C1R;
      ASSERT_EQ(run(first, kStride, got.data(), kWidth, size, e.mask.data(), e.size, e.anchor), ippStsNoErr);
      EXPECT_EQ(got, want) << e.size.width << "x" << e.size.height << (dilate ? " dilate" : " erode");
      std::vector<Ipp8u> in_place = bordered;
      const auto run_in_place = dilate ? ippiDilate_8u_C1IR : ippiErode_8u_C1IR;
      ASSERT_EQ(run_in_place(in_place.data() + kBorder * kStride + kBorder, kStride, size, e.mask.data(), e.size,
                             e.anchor),
                ippStsNoErr);
      // Rows are compared one at a time because the copy has a stride of 47 while the expected
      // image is packed at 37.
      for (int y = 0; y < kHeight; ++y) {
        EXPECT_TRUE(std::equal(want.begin() + y * kWidth, want.begin() + (y + 1) * kWidth,
                               in_place.begin() + (y + kBorder) * kStride + kBorder))
            << "in place, row " << y;
      }
    }
  }
}

TEST(IppiMorphology, RefusesWithoutWriting) {
  std::vector<Ipp8u> image(100, 40), target(100, 7);
  const std::vector<Ipp8u> disc = Disc(1), empty(9, 0);
  // Offset 11 is row 1, column 1 of a 10x10 image, leaving a one-pixel border around the 8x8
  // region.
  Ipp8u* first = image.data() + 11;
  EXPECT_EQ(ippiDilate_8u_C1R(first, 10, target.data(), 8, {8, 8}, empty.data(), {3, 3}, {1, 1}), ippStsMaskSizeErr);
  // Anchor x may be 0 to 2 for a mask 3 wide, so 3 is just outside.
  EXPECT_EQ(ippiDilate_8u_C1R(first, 10, target.data(), 8, {8, 8}, disc.data(), {3, 3}, {3, 1}), ippStsAnchorErr);
  EXPECT_EQ(ippiErode_8u_C1R(first, 10, target.data(), 7, {8, 8}, disc.data(), {3, 3}, {1, 1}), ippStsStepErr);
  EXPECT_EQ(ippiErode_8u_C1IR(first, 10, {0, 8}, disc.data(), {3, 3}, {1, 1}), ippStsSizeErr);
  EXPECT_EQ(ippiErode_8u_C1IR(first, 10, {8, 8}, nullptr, {3, 3}, {1, 1}), ippStsNullPtrErr);
  EXPECT_EQ(target, std::vector<Ipp8u>(100, 7));
  EXPECT_EQ(image, std::vector<Ipp8u>(100, 40));
}

}  // namespace
