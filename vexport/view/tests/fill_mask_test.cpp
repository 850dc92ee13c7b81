// SPDX-License-Identifier: GPL-3.0-or-later
// Fills painted into grey mask images: each kind's grey levels at their places in the image,
// the image's corner standing for the image rectangle's.
#include "vexport/view/fill_mask.h"

#include <gtest/gtest.h>

#include "vexport/view/gradient_fill.h"
#include "vexport/view/tests/fill_image_fixture.h"

namespace {

using namespace vexport::view;
using vexport::CColor;

// The palette index of the image's pixel (x, y), rows from the top.
int IndexAt(HIMAGE image, int x, int y) {
  const bool bottom_up = KIMGetBitmapInfoHeader(image)->biHeight > 0;
  const int row = bottom_up ? KIMHeight(image) - 1 - y : y;
  return KIMGetBits(image)[row * KIMGetScanBytes(image) + x];
}

CFillStyle Style(int32_t type) {
  CFillStyle style;
  style.SetType(type);
  style.SetParamB(10);
  style.CStyleWords::SetParamA(50);  // the centre in the middle
  style.SetParamC(50);
  const CColor main(RGB(77, 77, 77));
  style.SetColor(&main);
  style.AddColorStop(CColor(RGB(0, 0, 0)), 0, 1);
  style.AddColorStop(CColor(RGB(250, 250, 250)), 100, 1);
  return style;
}

TEST(FillMask, GreyLevelsFollowTheFillInsideTheObject) {
  // The object 100 by 50 pixels from (10, 10); the image's corner is at (5, 5).
  const RECT object{10, 10, 110, 60}, image_rect{5, 5, 125, 75};
  const GradientStops stops{{RGB(0, 0, 0), 0}, {RGB(250, 250, 250), 100}};
  struct Case {
    int32_t type;
    int x, y;  // in the object's coordinates
    int grey;
  } const cases[] = {
      {CFillStyle::kSolid, 30, 30, 77},
      {CFillStyle::kLinear, 15, 30, 0},     // the first band
      {CFillStyle::kLinear, 105, 30, 250},  // the last band: the last stop
      {CFillStyle::kLinear, 45, 30, GetRValue(GetGradientColor(stops, 300.0f / 9, false))},
      {CFillStyle::kRadial, 60, 35, 225},   // the innermost ring, 90 percent
      {CFillStyle::kSquare, 60, 35, 250},
      {CFillStyle::kContour, 60, 35, 250},
      {CFillStyle::kSolid, 7, 30, 0},       // outside the object
      {CFillStyle::kBitmap, 30, 30, 0},     // no image bound: nothing painted
  };
  for (const Case& c : cases) {
    const HIMAGE image = RenderFillMask(object, image_rect, Style(c.type));
    ASSERT_NE(image, 0u) << c.type;
    EXPECT_EQ(KIMbpp(image), 8);
    EXPECT_EQ(KIMWidth(image), 120);
    EXPECT_EQ(KIMHeight(image), 70);
    EXPECT_EQ(IndexAt(image, c.x - image_rect.left, c.y - image_rect.top), c.grey) << c.type << " " << c.x;
    const RGBQUAD* palette = reinterpret_cast<const RGBQUAD*>(KIMGetBitmapInfoHeader(image) + 1);
    EXPECT_EQ(palette[c.grey].rgbRed, c.grey);
    KIMDeleteImage(image);
  }
}

TEST(FillMask, BitmapFillsStretchTheStoredImageOverTheObject) {
  vexport::view::test::StoredFill stored("mask.kvd", RGB(40, 40, 40), RGB(200, 200, 200));
  const RECT object{10, 10, 110, 60}, image_rect{5, 5, 125, 75};
  const HIMAGE image = RenderFillMask(object, image_rect, stored.fill);
  ASSERT_NE(image, 0u);
  struct Case {
    int x, y;  // in the object's coordinates
    int grey;
  } const cases[] = {{10, 10, 40}, {59, 59, 40}, {60, 10, 200}, {109, 59, 200}, {110, 30, 0}, {30, 60, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(IndexAt(image, c.x - image_rect.left, c.y - image_rect.top), c.grey) << c.x << "," << c.y;
  KIMDeleteImage(image);
}

}  // namespace
