// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/border_step.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kba/kim/image_object.h"
#include "kba/runtime/last_error.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

HIMAGE Picture(int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Row(image, y)[3 * x] = static_cast<BYTE>(x), Row(image, y)[3 * x + 1] = 77;
  }
  return image;
}

constexpr uint32_t kMiddle = 0x00FF00, kInner = 0x0000FF, kOuter = 0xFF0000;

// Red channel (byte 2) of pixel (x, y) from the top.
int Red(HIMAGE image, int x, int y) { return Row(image, y)[3 * x + 2]; }

// One band all round is ImageMagick's border.
TEST(KimConvertAddBorder, SingleBandMatchesImageMagickBorder) {
  const auto dir = kelvo::test::MakeTempDir("border");
  const KimImageRef picture(Picture(60, 40));
  WritePicture(picture.Get(), dir / "in.ppm");
  const KimImageRef ours(KimConvertAddBorder(picture.Get(), RECT{10, 6, 10, 6}, RECT{}, RECT{}, 0x3366CC, 0, 0, 0));
  ASSERT_TRUE(ours);
  RunTool({"convert", (dir / "in.ppm").string(), "-bordercolor", "#CC6633", "-border", "10x6", (dir / "out.ppm").string()});
  const KimImageRef theirs(ReadPicture(dir / "out.ppm"));
  ASSERT_EQ(KIMWidth(ours.Get()), KIMWidth(theirs.Get()));
  ASSERT_EQ(KIMHeight(ours.Get()), KIMHeight(theirs.Get()));
  EXPECT_EQ(Compare(ours.Get(), theirs.Get(), 0).largest, 0);
}

TEST(KimConvertAddBorder, BandsOutsideInsideAndOnTheAspectCanvas) {
  if (!KbaSetLastError(0)) KbaErrorInit();  // the thread's error code needs the library's slot
  const KimImageRef picture(Picture(100, 50));
  const KimImageRef outside(
      KimConvertAddBorder(picture.Get(), RECT{10, 10, 10, 10}, RECT{2, 2, 2, 2}, RECT{3, 3, 3, 3}, kMiddle, kInner, kOuter, 0));
  ASSERT_TRUE(outside);
  EXPECT_EQ(KIMWidth(outside.Get()), 120);
  EXPECT_EQ(KIMHeight(outside.Get()), 70);
  // From the top at column 50: two outer rows, five middle, three inner, then the picture.
  const int want[] = {0, 0, 0, 0, 0, 0, 0, 255, 255, 255};
  for (int y = 0; y < 10; ++y) EXPECT_EQ(Red(outside.Get(), 50, y), want[y]) << y;
  EXPECT_EQ(Row(outside.Get(), 1)[0], 255);   // blue of the outer band
  EXPECT_EQ(Row(outside.Get(), 4)[3 * 50 + 1], 255);  // green of the middle band
  EXPECT_EQ(Row(outside.Get(), 10)[3 * 10], 0);       // the picture's first pixel
  EXPECT_EQ(Row(outside.Get(), 10)[3 * 10 + 1], 77);
  // Inside: the same size, bands over the edges.
  const KimImageRef inside(
      KimConvertAddBorder(picture.Get(), RECT{10, 10, 10, 10}, RECT{2, 2, 2, 2}, RECT{3, 3, 3, 3}, kMiddle, kInner, kOuter, 1));
  EXPECT_EQ(KIMWidth(inside.Get()), 100);
  EXPECT_EQ(Red(inside.Get(), 50, 8), 255);
  EXPECT_EQ(Row(inside.Get(), 10)[3 * 10 + 1], 77);
  // The aspect canvas: 200 x 100 with widths 10 becomes 220 x 110, the picture at (10, 5),
  // its top and bottom five rows under the bands.
  const KimImageRef wide(Picture(200, 100));
  const KimImageRef aspect(
      KimConvertAddBorder(wide.Get(), RECT{10, 10, 10, 10}, RECT{2, 2, 2, 2}, RECT{3, 3, 3, 3}, kMiddle, kInner, kOuter, 2));
  ASSERT_TRUE(aspect);
  EXPECT_EQ(KIMWidth(aspect.Get()), 220);
  EXPECT_EQ(KIMHeight(aspect.Get()), 110);
  EXPECT_EQ(Row(aspect.Get(), 10)[3 * 10 + 1], 77);
  EXPECT_EQ(Row(aspect.Get(), 10)[3 * 15], 5);
  EXPECT_EQ(Red(aspect.Get(), 50, 8), 255);
  // Refusals and the all-zero copy.
  EXPECT_EQ(KimConvertAddBorder(picture.Get(), RECT{4, 4, 4, 4}, RECT{2, 2, 2, 2}, RECT{3, 3, 3, 3}, 0, 0, 0, 0), 0u);
  EXPECT_EQ(KbaGetLastError(), -3);
  EXPECT_EQ(KimConvertAddBorder(0, RECT{4, 4, 4, 4}, RECT{}, RECT{}, 0, 0, 0, 0), 0u);
  const KimImageRef copy(KimConvertAddBorder(picture.Get(), RECT{}, RECT{}, RECT{}, 0, 0, 0, 0));
  ASSERT_TRUE(copy);
  EXPECT_NE(copy.Get(), picture.Get());
  EXPECT_EQ(std::memcmp(KIMGetBits(copy.Get()), KIMGetBits(picture.Get()), KIMSizeImage(picture.Get())), 0);
}

TEST(KimConvertAddBorder, GreyAndWideBands) {
  const KimImageRef grey(KimCreateImageEx(20, 20, 8, 1, 0));
  const KimImageRef framed(KimConvertAddBorder(grey.Get(), RECT{2, 2, 2, 2}, RECT{}, RECT{}, 0x0000FF, 0, 0, 0));
  ASSERT_TRUE(framed);
  EXPECT_EQ(Row(framed.Get(), 0)[0], static_cast<int>(0.3 * 255));
  const KimImageRef wide(KimCreateImageEx(20, 20, 48, 1, 1));
  const KimImageRef wide_framed(KimConvertAddBorder(wide.Get(), RECT{2, 2, 2, 2}, RECT{}, RECT{}, 0x0000FF, 0, 0, 0));
  ASSERT_TRUE(wide_framed);
  EXPECT_EQ(reinterpret_cast<const uint16_t*>(Row(wide_framed.Get(), 0))[2], 65535);
}

}  // namespace
