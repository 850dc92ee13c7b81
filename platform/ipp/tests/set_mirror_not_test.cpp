// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "platform/ipp/ippi_set_mirror_not.h"

namespace {

// Checks region fills, mirroring and bitwise inversion on pictures small enough to work out by
// hand. Steps are given in bytes, while the expected values are looked up by sample index, so a
// 24-byte step is 12 samples of 16 bits. Accepted calls are asserted before their results are
// compared, and refused fills and mirrors are followed by a check that the buffer kept its old
// content. Each test builds its own buffers and depends on no other.
TEST(IppiSet, FillsOnlyTheRegionWithEachChannelsValue) {
  std::vector<Ipp16u> image(4 * 3 * 3, 9);  // 4 × 3 pixels, three channels, step 24 bytes
  const Ipp16u value[3] = {1, 2, 3};
  ASSERT_EQ(ippiSet_16u_C3R(value, image.data() + 3, 24, {2, 2}), ippStsNoErr);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 4; ++x) {
      for (int c = 0; c < 3; ++c) {
        const bool inside = y < 2 && x >= 1 && x < 3;
        EXPECT_EQ(image[y * 12 + x * 3 + c], inside ? c + 1 : 9) << x << "," << y;
      }
    }
  }
  const Ipp32f rgba[4] = {0.5f, 0.25f, 1.0f, 2.0f};
  std::vector<Ipp32f> floats(8, 0.0f);
  ASSERT_EQ(ippiSet_32f_C4R(rgba, floats.data(), 32, {2, 1}), ippStsNoErr);
  // Index 7 is the fourth channel of the second pixel, so this also shows that the fill got past
  // the first one.
  EXPECT_EQ(floats[7], 2.0f);
}

TEST(IppiSet, RefusesBadArgumentsWithoutWriting) {
  std::vector<Ipp8u> image(16, 7);
  struct Case { Ipp8u* target; int step; IppiSize size; IppStatus status; };
  // Each case spoils one argument of a fill that fits the 16 bytes. The last one starts at the
  // bottom row and steps upwards, which would stay inside the buffer, and is refused all the same.
  for (const Case c : {Case{nullptr, 4, {4, 4}, ippStsNullPtrErr}, Case{image.data(), 4, {0, 4}, ippStsSizeErr},
                       Case{image.data(), 4, {4, -1}, ippStsSizeErr}, Case{image.data(), 3, {4, 4}, ippStsStepErr},
                       Case{image.data() + 12, -4, {4, 4}, ippStsStepErr}}) {
    EXPECT_EQ(ippiSet_8u_C1R(1, c.target, c.step, c.size), c.status);
  }
  for (Ipp8u byte : image) EXPECT_EQ(byte, 7);
}

TEST(IppiMirror, EachAxis) {
  // 3 × 2 pixels of three channels: pixel (x, y) holds 10y + x in each channel, plus the channel.
  std::vector<Ipp8u> source(3 * 2 * 3);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      // The largest value is 10 + 2 + 200 = 212, which fits a byte, and no two samples are equal,
      // so a swapped row, pixel or channel shows.
      for (int c = 0; c < 3; ++c) source[(y * 3 + x) * 3 + c] = static_cast<Ipp8u>(10 * y + x + 100 * c);
    }
  }
  struct Case { IppiAxis axis; bool rows; bool pixels; };
  for (const Case k : {Case{ippAxsHorizontal, true, false}, Case{ippAxsVertical, false, true},
                       Case{ippAxsBoth, true, true}}) {
    std::vector<Ipp8u> target(source.size());
    ASSERT_EQ(ippiMirror_8u_C3R(source.data(), 9, target.data(), 9, {3, 2}, k.axis), ippStsNoErr);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 3; ++x) {
        // With both axes, target pixel (0, 0) comes from source pixel (2, 1), whose first channel
        // is 12.
        const int sy = k.rows ? 1 - y : y, sx = k.pixels ? 2 - x : x;
        for (int c = 0; c < 3; ++c)
          EXPECT_EQ(target[(y * 3 + x) * 3 + c], 10 * sy + sx + 100 * c) << k.axis << " " << x << "," << y;
      }
    }
  }
  std::vector<Ipp8u> target(source.size(), 0);
  EXPECT_EQ(ippiMirror_8u_C3R(source.data(), 9, target.data(), 9, {3, 2}, static_cast<IppiAxis>(3)), ippStsBadArgErr);
  for (Ipp8u byte : target) EXPECT_EQ(byte, 0);
  const Ipp32f row[4 * 2] = {1, 2, 3, 4, 5, 6, 7, 8};
  Ipp32f mirrored[8] = {};
  ASSERT_EQ(ippiMirror_32f_C4R(row, 32, mirrored, 32, {2, 1}, ippAxsVertical), ippStsNoErr);
  // Whole pixels change places and their channels keep their order: 5 6 7 8 1 2 3 4.
  EXPECT_EQ(mirrored[0], 5);
  EXPECT_EQ(mirrored[7], 4);
}

TEST(IppiNot, InvertsBytesInPlaceAndIntoADestination) {
  std::vector<Ipp8u> image = {0, 1, 0x5A, 255, 9, 9};  // 2 × 1 three-channel pixels
  std::vector<Ipp8u> copy(6, 0);
  ASSERT_EQ(ippiNot_8u_C3R(image.data(), 6, copy.data(), 6, {2, 1}), ippStsNoErr);
  EXPECT_EQ(copy, (std::vector<Ipp8u>{255, 254, 0xA5, 0, 246, 246}));
  // Six one-channel pixels cover the same bytes as two three-channel ones, so the result must
  // equal the copy made above.
  ASSERT_EQ(ippiNot_8u_C1IR(image.data(), 6, {6, 1}), ippStsNoErr);
  EXPECT_EQ(image, copy);
}

}  // namespace
