// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/ipl/neighbourhood.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "kba/kim/image_object.h"
#include "tests/support/picture_files.h"

namespace {

using imageops_test::RandomPicture;
using imageops_test::Row;

// Medians of 3 x 3 and 5 x 5 windows equal libvips' rank filter away from the edges (where
// the tools repeat the edge pixels in their own way). The reference ranks float samples:
// libvips 8.14's 8-bit rank path misplaces the rank of windows above 3 x 3.
TEST(IplMedianFilter, AgreesWithVipsRank) {
  const auto dir = kelvo::test::MakeTempDir("median");
  const KimImageRef picture(RandomPicture(41, 29, 24, 1));
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  for (const int size : {3, 5}) {
    const KimImageRef median(IPLMedianFilter(picture.Get(), size, size, size / 2, size / 2));
    ASSERT_TRUE(median.Get());
    const auto out = dir / ("median" + std::to_string(size) + ".ppm");
    const auto floats = dir / "in.v", ranked = dir / "ranked.v";
    imageops_test::RunTool({"vips", "cast", (dir / "in.ppm").string(), floats.string(), "float"});
    imageops_test::RunTool({"vips", "rank", floats.string(), ranked.string(), std::to_string(size),
                            std::to_string(size), std::to_string(size * size / 2)});
    imageops_test::RunTool({"vips", "cast", ranked.string(), out.string(), "uchar"});
    const KimImageRef reference(imageops_test::ReadPicture(out));
    ASSERT_TRUE(reference.Get());
    EXPECT_EQ(imageops_test::Compare(median.Get(), reference.Get(), size / 2).largest, 0) << size;
  }
}

// Box means of 5 x 5 and 15 x 15 windows agree with libvips' separable convolution in float,
// rounded to the nearest level, within one level.
TEST(IplBlur, AgreesWithVipsConvsep) {
  const auto dir = kelvo::test::MakeTempDir("box");
  const KimImageRef picture(RandomPicture(60, 45, 24, 2));
  imageops_test::WritePicture(picture.Get(), dir / "in.ppm");
  for (const int size : {5, 15}) {
    const KimImageRef blurred(KIMCreateImage(60, 45, 24));
    ASSERT_EQ(IPLBlurCenter(picture.Get(), blurred.Get(), size), 1);
    std::string mask = std::to_string(size) + " 1 " + std::to_string(size) + " 0\n";
    for (int i = 0; i < size; ++i) mask += "1 ";
    kelvo::test::WriteFileBytes(dir / "mask.mat", mask + "\n");
    const KimImageRef reference(imageops_test::VipsRounded(dir, "convsep", dir / "in.ppm",
                                                           {(dir / "mask.mat").string(), "--precision", "float"}));
    ASSERT_TRUE(reference.Get());
    EXPECT_LE(imageops_test::Compare(blurred.Get(), reference.Get(), size / 2).largest, 1) << size;
  }
}

TEST(IplBlur, WindowsAnchorsAndEdges) {
  // Edges repeat: the first pixel of 0, 30, 60 averages 0, 0, 30.
  const KimImageRef row(KIMCreateImage(3, 1, 8)), blurred(KIMCreateImage(3, 1, 8));
  const BYTE levels[] = {0, 30, 60};
  std::memcpy(Row(row.Get(), 0), levels, 3);
  ASSERT_EQ(IPLBlurCenter(row.Get(), blurred.Get(), 3), 1);
  EXPECT_EQ(Row(blurred.Get(), 0)[0], 10);
  EXPECT_EQ(Row(blurred.Get(), 0)[1], 30);
  EXPECT_EQ(Row(blurred.Get(), 0)[2], 50);

  const KimImageRef picture(RandomPicture(20, 14, 24, 3)), a(KIMCreateImage(20, 14, 24)), b(KIMCreateImage(20, 14, 24));
  ASSERT_EQ(IPLBlur(picture.Get(), a.Get(), 1, 1, 0, 0), 1);
  EXPECT_EQ(std::memcmp(KIMGetBits(a.Get()), KIMGetBits(picture.Get()), KIMSizeImage(a.Get())), 0);
  ASSERT_EQ(IPLBlurCenter(picture.Get(), a.Get(), 4), 1);
  ASSERT_EQ(IPLBlur(picture.Get(), b.Get(), 4, 4, 2, 2), 1);
  EXPECT_EQ(std::memcmp(KIMGetBits(a.Get()), KIMGetBits(b.Get()), KIMSizeImage(a.Get())), 0);
  EXPECT_EQ(IPLBlur(picture.Get(), a.Get(), 3, 3, 3, 1), 0);
  const KimImageRef grey(RandomPicture(20, 14, 8, 4)), wide(KIMCreateImage(21, 14, 24));
  EXPECT_EQ(IPLBlur(picture.Get(), grey.Get(), 3, 3, 1, 1), 0);
  EXPECT_EQ(IPLBlur(picture.Get(), wide.Get(), 3, 3, 1, 1), 0);
  const KimImageRef deep(KIMCreateImage(20, 14, 48)), deep_out(KIMCreateImage(20, 14, 48));
  std::memset(KIMGetBits(deep.Get()), 0x12, KIMSizeImage(deep.Get()));
  ASSERT_EQ(IPLBlurCenter(deep.Get(), deep_out.Get(), 7), 1);
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(Row(deep_out.Get(), 5))[7], 0x1212);
}

// No fixed filter exists: every kind leaves the destination alone and answers 0.
TEST(IplFixedFilter, FiltersNothingAndSaysSo) {
  const KimImageRef picture(RandomPicture(6, 4, 24, 5)), target(RandomPicture(6, 4, 24, 6)),
      before(RandomPicture(6, 4, 24, 6));
  for (const int kind : {0, 1, 7, -1}) {
    EXPECT_EQ(IPLFixedFilter(picture.Get(), target.Get(), static_cast<KIMIplFilter>(kind)), 0) << kind;
    EXPECT_EQ(std::memcmp(KIMGetBits(target.Get()), KIMGetBits(before.Get()), KIMSizeImage(target.Get())), 0);
  }
  EXPECT_EQ(IPLFixedFilter(0, 0, static_cast<KIMIplFilter>(0)), 0);
}

TEST(IplMedianFilter, DepthsAndWindows) {
  // Grey pictures come back at 24 bits.
  const KimImageRef grey(RandomPicture(9, 7, 8, 5));
  const KimImageRef from_grey(IPLMedianFilter(grey.Get(), 3, 3, 1, 1));
  ASSERT_TRUE(from_grey.Get());
  EXPECT_EQ(KIMbpp(from_grey.Get()), 24);

  // 48 bits with a centred 3 x 3 window keep every bit; with 5 x 5 they pass through 24 bits.
  const KimImageRef deep(KIMCreateImage(9, 7, 48));
  auto* words = reinterpret_cast<uint16_t*>(KIMGetBits(deep.Get()));
  for (DWORD i = 0; i < KIMSizeImage(deep.Get()) / 2; ++i) words[i] = 1000;
  reinterpret_cast<uint16_t*>(Row(deep.Get(), 3))[12] = 60000;  // one outlier
  const KimImageRef fine(IPLMedianFilter(deep.Get(), 3, 3, 1, 1));
  ASSERT_TRUE(fine.Get());
  EXPECT_EQ(KIMbpp(fine.Get()), 48);
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(Row(fine.Get(), 3))[12], 1000);
  const KimImageRef coarse(IPLMedianFilter(deep.Get(), 5, 5, 2, 2));
  ASSERT_TRUE(coarse.Get());
  EXPECT_EQ(KIMbpp(coarse.Get()), 48);
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(Row(coarse.Get(), 3))[12], 3 * 257);

  // An even side grows by one, the anchor stays.
  const KimImageRef colour(RandomPicture(15, 11, 24, 6));
  const KimImageRef even(IPLMedianFilter(colour.Get(), 4, 4, 2, 2)), odd(IPLMedianFilter(colour.Get(), 5, 5, 2, 2));
  ASSERT_TRUE(even.Get() && odd.Get());
  EXPECT_EQ(std::memcmp(KIMGetBits(even.Get()), KIMGetBits(odd.Get()), KIMSizeImage(odd.Get())), 0);
  EXPECT_EQ(IPLMedianFilter(colour.Get(), 3, 3, 3, 0), 0);
  EXPECT_EQ(IPLMedianFilter(0, 3, 3, 1, 1), 0);
  const KimImageRef bits(RandomPicture(15, 11, 1, 7));
  EXPECT_EQ(IPLMedianFilter(bits.Get(), 3, 3, 1, 1), 0);
}

}  // namespace
