// SPDX-License-Identifier: GPL-3.0-or-later
// The library's helpers of its own: the file-size text, an image's rectangle in a frame, and an
// image drawn fitted with button-face margins.
#include "kbadlgs/library/library_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "kba/kim_fills.h"
#include "kba/runtime.h"
#include "klu/utils/tests/canvas.h"
#include "platform/ui/sysmetrics.h"

namespace {

TEST(LibraryHelpers, FileSizeTextDividesWhileAbove1024WithOneDecimalBelowTen) {
  KbaInit();
  struct Case {
    int64_t bytes;
    int unit_set;
    const wchar_t* text;
  };
  const Case cases[] = {
      {0, 0, L"0 bytes"},         {1024, 0, L"1024 bytes"},   {1025, 0, L"1 kB"},
      {1536, 0, L"1.4 kB"},       {10840, 0, L"11 kB"},       {1048576, 0, L"1024 kB"},
      {5LL << 40, 0, L"5120 GB"}, {-7, 0, L"-7 bytes"},       {1536, 1, L"1.4 KBytes"},
      {1025, 0, L"1 kB"},  // the short names again after the long ones
  };
  for (const Case& c : cases) {
    wchar_t text[64] = {};
    const int length = FormatFileSizeText(c.bytes, text, 64, c.unit_set);
    EXPECT_EQ(std::wstring(text), c.text) << c.bytes;
    EXPECT_EQ(length, static_cast<int>(std::wstring(c.text).size())) << c.bytes;
  }
  // A text cut by a small buffer is still terminated.
  wchar_t small[4] = {L'x', L'x', L'x', L'x'};
  EXPECT_EQ(FormatFileSizeText(1536, small, 4, 0), 3);
  EXPECT_EQ(std::wstring(small), L"1.4");
  KbaDone();
}

TEST(LibraryHelpers, RectangleOfAnImageInAFrame) {
  struct Case {
    RECT frame;
    int width, height;
    BOOL enlarge;
    RECT fitted;
    BOOL scaled;
  };
  const Case cases[] = {
      {{0, 0, 99, 49}, 100, 50, FALSE, {0, 0, 99, 49}, FALSE},    // the image's inclusive rectangle
      {{0, 0, 100, 60}, 40, 20, FALSE, {30, 20, 70, 40}, FALSE},  // fits: centred at its size
      {{0, 0, 100, 60}, 40, 20, TRUE, {0, 5, 100, 55}, TRUE},     // enlarged to the width
      {{0, 0, 100, 60}, 200, 100, FALSE, {0, 5, 100, 55}, TRUE},  // wider: the width fills
      {{10, 10, 110, 60}, 100, 200, FALSE, {47, 10, 72, 60}, TRUE},  // taller: the height fills
      {{0, 0, 100, 60}, 0, 20, TRUE, {0, 0, 100, 60}, FALSE},     // no pixels: unchanged
  };
  for (const Case& c : cases) {
    RECT rect = c.frame;
    EXPECT_EQ(FitRectToImage(&rect, c.width, c.height, c.enlarge), c.scaled) << c.width << "x" << c.height;
    EXPECT_EQ(rect.left, c.fitted.left);
    EXPECT_EQ(rect.top, c.fitted.top);
    EXPECT_EQ(rect.right, c.fitted.right);
    EXPECT_EQ(rect.bottom, c.fitted.bottom);
  }
}

// A solid image of the colour at the depth (24, or 8 through a palette).
HIMAGE SolidImage(int width, int height, COLORREF colour, int bits) {
  HIMAGE image = KIMCreateImage(width, height, 24);
  KIMFillImageByRGBColor(image, colour);
  if (bits == 24) return image;
  HIMAGE converted = KIMColorConvert(image, static_cast<WORD>(bits), 0, 0, 0, nullptr, nullptr);
  KIMDeleteImage(image);
  return converted;
}

TEST(LibraryHelpers, ImageIsDrawnFittedWithButtonFaceMargins) {
  KbaInit();
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF red = RGB(200, 20, 20);
  struct Case {
    int width, height, bits;
    RECT picture;  // inclusive
  };
  const Case cases[] = {
      {200, 100, 24, {0, 5, 99, 54}},     // resampled down to the frame's width
      {40, 20, 24, {30, 20, 69, 39}},     // drawn at its own size, centred
      {200, 100, 8, {0, 5, 99, 54}},      // a palette image, resampled
      {2000, 1500, 8, {10, 0, 89, 59}},   // a large palette image, stretched
  };
  for (const Case& c : cases) {
    HIMAGE image = SolidImage(c.width, c.height, red, c.bits);
    ASSERT_NE(image, HIMAGE{0});
    klu_test::Canvas canvas(100, 60);
    const RECT frame{0, 0, 100, 60};
    DrawImageFitted(canvas.dc(), image, &frame);
    // A palette image shows the palette's nearest colour.
    const COLORREF drawn = canvas.At(50, 30);
    if (c.bits == 24) EXPECT_EQ(drawn, red);
    EXPECT_NE(drawn, face);
    const RECT box = canvas.BoxOf(drawn);
    EXPECT_EQ(box.left, c.picture.left) << c.width;
    EXPECT_EQ(box.top, c.picture.top) << c.width;
    EXPECT_EQ(box.right, c.picture.right) << c.width;
    EXPECT_EQ(box.bottom, c.picture.bottom) << c.width;
    if (c.picture.top > 0) {
      EXPECT_EQ(canvas.At(50, 0), face);
    }
    if (c.picture.left > 0) {
      EXPECT_EQ(canvas.At(0, 30), face);
    }
    KIMDeleteImage(image);
  }
  KbaDone();
}

}  // namespace
