// SPDX-License-Identifier: GPL-3.0-or-later
// Outlined text (its colours on a keyed subtitle picture, checked by ImageMagick, its
// placement and outline), drop shadows, pictures fitted into rectangles and the chessboard.
#include "kmo/engine/caption_drawing.h"

#include <gtest/gtest.h>
#include <kba/kim_fills.h>

#include <set>

#include "kmo/engine/tests/engine_pictures.h"
#include "tests/support/test_support.h"

namespace {

using kmo_test::Image;

// Draws captions, shadows and pictures onto small images of one solid colour and judges the result
// by reading pixels back. Filled makes the canvas and Text the caption settings; after the drawing
// call, Colours reduces the image to its set of colours and Ink to the box of pixels that left the
// background, both reading through At. The tests share no state, so each expected position follows
// from the sizes and margins written in the test itself.
constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kReplacement = RGB(254, 0, 254);

HIMAGE Filled(int width, int height, COLORREF colour) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  KIMFillImageByRGBColor(image, colour);
  return image;
}

// Rows are stored bottom-up and each pixel as blue, green, red, while y counts from the top: in an
// image 100 rows high, y = 10 reads stored row 89. The step between rows is the scan width,
// because rows may be padded beyond width x 3. x and y must lie inside the image.
COLORREF At(HIMAGE image, int x, int y) {
  const BYTE* p = KIMGetBits(image) + static_cast<size_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + x * 3;
  return RGB(p[2], p[1], p[0]);
}

std::set<COLORREF> Colours(HIMAGE image) {
  std::set<COLORREF> colours;
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < KIMWidth(image); ++x) colours.insert(At(image, x, y));
  }
  return colours;
}

// The bounding box of the pixels that differ from the background, exclusive edges.
RECT Ink(HIMAGE image, COLORREF background) {
  // The box starts inside out, so the first differing pixel sets all four edges: one pixel at (5,
  // 7) gives {5, 7, 6, 8}. An image without ink returns the starting value, with left at the
  // image's width and right at 0.
  RECT box{KIMWidth(image), KIMHeight(image), 0, 0};
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < KIMWidth(image); ++x) {
      if (At(image, x, y) == background) continue;
      box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x + 1),
             std::max<LONG>(box.bottom, y + 1)};
    }
  }
  return box;
}

// As the tests below show, align 0 puts the text at the top left, 17 centres it both ways and 33
// centres it at the bottom.
SKmoTextParams Text(COLORREF face, COLORREF outline, int width, int align) {
  SKmoTextParams params;
  params.cFaceName = L"DejaVu Sans";
  params.iSize = 32;
  params.clTextColor = face;
  params.clOutlineColor = outline;
  params.iOutlineWidth = width;
  params.dwAlign = align;
  return params;
}

TEST(OutlinedText, KeyedSubtitleTextKeepsThreeColours) {
  Image subtitle(Filled(320, 120, kMagenta));
  // The face has the key's own colour, so it must come out as the replacement, one step away in
  // red and blue; otherwise it could not be told from the background. Comparing the whole set also
  // rules out blended edge pixels, which would add colours.
  ASSERT_EQ(DrawOutlinedText(subtitle.handle, nullptr, L"Harbour at dawn", Text(kMagenta, RGB(0, 0, 0), 2, 17), FALSE,
                             TRUE, kMagenta, kReplacement, 1),
            1);
  EXPECT_EQ(Colours(subtitle.handle), (std::set<COLORREF>{kMagenta, kReplacement, RGB(0, 0, 0)}));

  // A second count by ImageMagick, whose %k prints the number of unique colours. The size in the
  // header must match the canvas, as the pixel bytes follow it without any row marks.
  const auto dir = kelvo::test::MakeTempDir("subtitle");
  std::string ppm = "P6\n320 120\n255\n";
  for (uint8_t byte : kmo_test::PixelsOf(subtitle.handle)) ppm += static_cast<char>(byte);  // channels swapped alike
  kelvo::test::WriteFileBytes(dir / "subtitle.ppm", ppm);
  const auto counted = kelvo::test::RunProgram("/usr/bin/identify", {"-format", "%k", (dir / "subtitle.ppm").string()});
  ASSERT_EQ(counted.exit_code, 0) << counted.err;
  EXPECT_EQ(counted.out, "3");

  // Burned into a frame the magenta text stays magenta.
  Image frame(Filled(320, 120, RGB(40, 40, 40)));
  DrawOutlinedText(frame.handle, nullptr, L"Harbour", Text(kMagenta, RGB(0, 0, 0), 2, 17), TRUE, FALSE, 0, 0, 1);
  EXPECT_TRUE(Colours(frame.handle).count(kMagenta)) << "no key replacement";
}

TEST(OutlinedText, AlignmentPlacesTheTextInTheMarginRectangle) {
  // The margin's centre is ((20 + 380) / 2, (10 + 190) / 2) = (200, 100), the point the centred
  // texts are measured against.
  const RECT margin{20, 10, 380, 190};
  Image bottom(Filled(400, 200, RGB(255, 255, 255)));
  DrawOutlinedText(bottom.handle, &margin, L"Sea", Text(RGB(0, 0, 0), RGB(0, 0, 0), 0, 33), FALSE, FALSE, 0, 0, 1);
  const RECT low = Ink(bottom.handle, RGB(255, 255, 255));
  EXPECT_NEAR((low.left + low.right) / 2.0, 200, 4);
  EXPECT_GT(low.bottom, 170);
  EXPECT_LE(low.bottom, 190);

  Image middle(Filled(400, 200, RGB(255, 255, 255)));
  DrawOutlinedText(middle.handle, &margin, L"Sea", Text(RGB(0, 0, 0), RGB(0, 0, 0), 0, 17), FALSE, FALSE, 0, 0, 1);
  const RECT centred = Ink(middle.handle, RGB(255, 255, 255));
  EXPECT_NEAR((centred.left + centred.right) / 2.0, 200, 4);
  // The vertical tolerance is wider than the horizontal one: "Sea" has no descenders, so its ink
  // need not sit in the middle of the text line.
  EXPECT_NEAR((centred.top + centred.bottom) / 2.0, 100, 12);

  Image left(Filled(400, 200, RGB(255, 255, 255)));
  DrawOutlinedText(left.handle, &margin, L"Sea", Text(RGB(0, 0, 0), RGB(0, 0, 0), 0, 0), FALSE, FALSE, 0, 0, 1);
  EXPECT_LT(Ink(left.handle, RGB(255, 255, 255)).left, 30);
  EXPECT_LT(Ink(left.handle, RGB(255, 255, 255)).top, 30);

  // Twice the scale: about twice the ink.
  Image large(Filled(400, 200, RGB(255, 255, 255)));
  DrawOutlinedText(large.handle, &margin, L"Sea", Text(RGB(0, 0, 0), RGB(0, 0, 0), 0, 17), FALSE, FALSE, 0, 0, 2);
  const RECT big = Ink(large.handle, RGB(255, 255, 255));
  EXPECT_NEAR(static_cast<double>(big.right - big.left) / (centred.right - centred.left), 2.0, 0.25);
}

TEST(OutlinedText, OutlineSurroundsTheFace) {
  // With outline width 0 the ink is the face alone, which gives the reference box for the outlined
  // text further down.
  Image plain(Filled(300, 100, RGB(255, 255, 255)));
  DrawOutlinedText(plain.handle, nullptr, L"Dune", Text(RGB(0, 0, 255), RGB(255, 0, 0), 0, 17), FALSE, FALSE, 0, 0, 1);
  EXPECT_FALSE(Colours(plain.handle).count(RGB(255, 0, 0))) << "width 0: the outline lies exactly under the face";
  Image outlined(Filled(300, 100, RGB(255, 255, 255)));
  DrawOutlinedText(outlined.handle, nullptr, L"Dune", Text(RGB(0, 0, 255), RGB(255, 0, 0), 3, 17), FALSE, FALSE, 0, 0,
                   1);
  const RECT face = Ink(plain.handle, RGB(255, 255, 255));
  const RECT all = Ink(outlined.handle, RGB(255, 255, 255));
  EXPECT_TRUE(Colours(outlined.handle).count(RGB(255, 0, 0)));
  // An outline of 3 pixels moves the left edge 3 to the left and the right edge 3 to the right,
  // give or take one for rounding.
  EXPECT_NEAR(all.left, face.left - 3, 1);
  EXPECT_NEAR(all.right, face.right + 3, 1);
}

TEST(DropShadow, StrengthDirectionAndOpacity) {
  Image target(Filled(100, 100, RGB(255, 255, 255)));
  const RECT rect{20, 20, 60, 60};
  SKmoShadowParams shadow;
  // dAlpha counts transparency: 1 leaves the canvas untouched, which lets the next call reuse it,
  // and 0 draws solid black.
  shadow.dAlpha = 1.0;
  shadow.iBlur = 0;
  ASSERT_EQ(DrawDropShadow(target.handle, &rect, shadow), 1);
  EXPECT_EQ(Colours(target.handle), std::set<COLORREF>{RGB(255, 255, 255)}) << "opacity 1 shows nothing";
  shadow.dAlpha = 0.0;
  ASSERT_EQ(DrawDropShadow(target.handle, &rect, shadow), 1);
  // Angle and distance keep their defaults here. 10 pixels at 135 degrees is 10 x 0.707, about 7
  // each way, so the rectangle 20..60 lands on 27..67.
  EXPECT_EQ(Ink(target.handle, RGB(255, 255, 255)).left, 27) << "135 degrees, 10 pixels: 7 right";
  EXPECT_EQ(Ink(target.handle, RGB(255, 255, 255)).bottom, 67) << "and 7 down";
  EXPECT_EQ(At(target.handle, 40, 40), RGB(0, 0, 0));

  Image soft(Filled(100, 100, RGB(255, 255, 255)));
  shadow.iBlur = 8;
  shadow.dAlpha = 0.5;
  DrawDropShadow(soft.handle, &rect, shadow);
  // Black at half strength over white gives about 255 x 0.5 = 128. The point lies 18 pixels inside
  // the shadow, far enough for the blur of 8 not to lighten it.
  const COLORREF inside = At(soft.handle, 45, 45);
  EXPECT_NEAR(GetRValue(inside), 128, 3) << "half strength in the middle";
  const COLORREF edge = At(soft.handle, 27, 45);
  EXPECT_GT(GetRValue(edge), GetRValue(inside)) << "softer towards the edge";
}

TEST(PicturesInRects, FittedCentredOverTheirShadow) {
  Image target(Filled(100, 100, RGB(255, 255, 255)));
  Image picture(Filled(200, 100, RGB(200, 0, 0)));
  SKmoShadowParams shadow;
  shadow.iBlur = 0;
  shadow.dAlpha = 0;
  // No rectangle means the whole target. The 200 x 100 picture shrinks to 100 x 50 and covers rows
  // 25 to 74; its shadow, 7 lower, reaches row 81, so row 78 shows shadow only.
  ASSERT_EQ(DrawPictureInRect(target.handle, nullptr, picture.handle, 1, 0, TRUE, shadow), 1);
  EXPECT_EQ(At(target.handle, 50, 10), RGB(255, 255, 255));
  EXPECT_EQ(At(target.handle, 50, 50), RGB(200, 0, 0));
  EXPECT_EQ(At(target.handle, 50, 78), RGB(0, 0, 0)) << "the shadow below the picture";
  EXPECT_EQ(DrawPictureInRect(target.handle, nullptr, 0, 1, 0, FALSE, shadow), 0);

  Image board(Filled(64, 32, RGB(255, 255, 255)));
  const RECT rect{10, 10, 42, 26};
  ASSERT_EQ(FillChessboardRect(board.handle, &rect), 1);
  // The pattern counts from the rectangle's corner, not the image's: 8 pixels to the right the
  // colour changes, and 8 further down it changes back. The right edge is exclusive, so column 42
  // keeps the background.
  EXPECT_EQ(At(board.handle, 10, 10), RGB(64, 0, 0));
  EXPECT_EQ(At(board.handle, 18, 10), RGB(0, 0, 64));
  EXPECT_EQ(At(board.handle, 18, 18), RGB(64, 0, 0));
  EXPECT_EQ(At(board.handle, 9, 10), RGB(255, 255, 255));
  EXPECT_EQ(At(board.handle, 42, 10), RGB(255, 255, 255));
}

}  // namespace
