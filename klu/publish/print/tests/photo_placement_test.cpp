// SPDX-License-Identifier: GPL-3.0-or-later
// Where a photo and its caption land on the sheet, as tables: each size rule, the nine
// alignments (centred on the sheet, not the printable area), the caption band, the position
// buttons, the paper turn, the printer's pixels in micrometres and the sheet on screen.
#include "klu/publish/print/photo_placement.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Lists the edges in the order left, top, right, bottom that the tables use, so a failure message
// can be read straight against its row.
std::string Show(const RECT& r) {
  return "{" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
         std::to_string(r.bottom) + "}";
}
// Compares the edges with no tolerance. A result one micrometre away fails, and that is how the
// tables pin down the rounding.
bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// A4 portrait with unequal margins: 5 mm left, 4 mm top, 10 mm right, 7 mm bottom.
const PrintSheet kA4{{0, 0, 210000, 297000}, {5000, 4000, 200000, 290000}};

// An image of 100 x 150 mm. Alignments count row by row from 0 at the top left to 8 at the bottom
// right, so the default 4 is the centre.
PhotoPrintSettings Settings(PrintSizeType size, int align = 4) {
  PhotoPrintSettings s;
  s.sizeType = size;
  s.posAlign = align;
  s.imageWidth = 100000;
  s.imageHeight = 150000;
  return s;
}
// Takes the settings by value and returns them, so the helpers can be nested in a table row.
// Position 0 puts the caption above the image and 1 below it.
PhotoPrintSettings WithCaption(PhotoPrintSettings s, int pos) {
  s.caption = TRUE;
  s.captionPos = pos;
  return s;
}
// With fill the photo covers the whole area and may run past it in one direction, where the plain
// fit stays inside.
PhotoPrintSettings Filling(PhotoPrintSettings s) {
  s.fitType = kPrintFitFill;
  return s;
}
// The corner counts from the sheet's origin and may be negative. It replaces the alignment: left
// 1234 with a width of 100000 ends at 101234.
PhotoPrintSettings Explicit(PhotoPrintSettings s, int left, int top) {
  s.posType = kPrintPosExplicit;
  s.imageLeft = left;
  s.imageTop = top;
  return s;
}

TEST(PhotoPlacement, EachSizeRuleAlignmentAndCaptionBandGivesItsRectangle) {
  // One row of the table, in micrometres apart from the photo's pixels. `caption` stays empty
  // where the settings have no caption, and `sheet` comes last with a default so that only a row
  // needing another sheet names one.
  struct Case {
    const char* what;
    PhotoPrintSettings settings;
    PhotoPixels photo;
    int band;
    RECT image, caption;
    const PrintSheet* sheet = &kA4;
  };
  // Its printable area is empty, so a fit has nothing to scale the photo to.
  const PrintSheet none;
  // At 300 dpi this is 10 inches wide, 254000, and 169333 high. Its 3:2 shape turns the printable
  // width of 195000 into a height of 130000.
  const PhotoPixels landscape{3000, 2000, 300, 300};
  // Centring adds one before halving: (210000 - 254000 + 1) / 2 is -21999, not -22000. A custom
  // image is centred on the paper, (210000 - 100000) / 2 = 55000, where the printable area would
  // give 52500. A fit is centred in the area instead: 4000 + (286000 - 130000) / 2 = 82000. A band
  // of 10000 first cuts that height to 276000, which gives 77000.
  const Case cases[] = {
      {"actual size at 300 dpi, top left", Settings(kPrintSizeActual, 0), landscape, 0,
       {5000, 4000, 259000, 173333}, {}},
      {"actual size without a resolution counts 72 dpi; the centre of a wider image rounds toward zero",
       Settings(kPrintSizeActual), {720, 360, 0, 0}, 0, {-21999, 85000, 232001, 212000}, {}},
      {"one resolution missing drops both", Settings(kPrintSizeActual, 0), {720, 360, 300, 0}, 0,
       {5000, 4000, 259000, 131000}, {}},
      {"custom, centred on the sheet and not on the printable area", Settings(kPrintSizeCustom), landscape, 0,
       {55000, 73500, 155000, 223500}, {}},
      {"top centre", Settings(kPrintSizeCustom, 1), landscape, 0, {55000, 4000, 155000, 154000}, {}},
      {"top right", Settings(kPrintSizeCustom, 2), landscape, 0, {100000, 4000, 200000, 154000}, {}},
      {"middle left", Settings(kPrintSizeCustom, 3), landscape, 0, {5000, 73500, 105000, 223500}, {}},
      {"middle right", Settings(kPrintSizeCustom, 5), landscape, 0, {100000, 73500, 200000, 223500}, {}},
      {"bottom left", Settings(kPrintSizeCustom, 6), landscape, 0, {5000, 140000, 105000, 290000}, {}},
      {"bottom centre", Settings(kPrintSizeCustom, 7), landscape, 0, {55000, 140000, 155000, 290000}, {}},
      {"bottom right keeps the band below free", WithCaption(Settings(kPrintSizeCustom, 8), 1), landscape, 5000,
       {100000, 135000, 200000, 285000}, {100000, 285000, 200000, 290000}},
      {"top left keeps the band above free", WithCaption(Settings(kPrintSizeCustom, 0), 0), landscape, 5000,
       {5000, 9000, 105000, 159000}, {5000, 4000, 105000, 9000}},
      {"centring ignores the band", WithCaption(Settings(kPrintSizeCustom), 1), landscape, 5000,
       {55000, 73500, 155000, 223500}, {55000, 223500, 155000, 228500}},
      {"an unknown alignment puts the corner at the sheet's origin", Settings(kPrintSizeCustom, 9), landscape, 0,
       {0, 0, 100000, 150000}, {}},
      {"explicit position", Explicit(Settings(kPrintSizeCustom), 1234, -5678), landscape, 0,
       {1234, -5678, 101234, 144322}, {}},
      {"an unknown size is empty at its alignment", Settings(static_cast<PrintSizeType>(5)), landscape, 0,
       {105000, 148500, 105000, 148500}, {}},
      {"fit inside a portrait area: full width, centred in the area", Settings(kPrintSizeFit), landscape, 0,
       {5000, 82000, 200000, 212000}, {}},
      {"fit inside, portrait photo: full height", Settings(kPrintSizeFit), {2000, 3000, 0, 0}, 0,
       {7167, 4000, 197834, 290000}, {}},
      {"fill on a portrait area: full height, overflowing left and right", Filling(Settings(kPrintSizeFit)),
       landscape, 0, {-111999, 4000, 317001, 290000}, {}},
      {"fit with the caption below gives the image the area less the band", WithCaption(Settings(kPrintSizeFit), 1),
       landscape, 10000, {5000, 77000, 200000, 207000}, {5000, 207000, 200000, 217000}},
      {"fit with the caption above also moves the image down by the band",
       WithCaption(Settings(kPrintSizeFit), 0), landscape, 10000, {5000, 87000, 200000, 217000},
       {5000, 77000, 200000, 87000}},
      {"fit into a sheet without printer geometry is empty", Settings(kPrintSizeFit), landscape, 0, {}, {}, &none},
      {"fit of a photo without pixels is empty", Settings(kPrintSizeFit), {0, 0, 0, 0}, 0, {}, {}},
  };
  for (const Case& c : cases) {
    const RECT image = PlacePhoto(c.settings, c.photo, c.band, *c.sheet);
    EXPECT_TRUE(Same(c.image, image)) << c.what << ": " << Show(image);
    // The caption is derived from the image just computed, not from the expected one, so a
    // misplaced image usually fails both checks of its row.
    const RECT caption = PhotoCaptionRect(c.settings, image, c.band);
    EXPECT_TRUE(Same(c.caption, caption)) << c.what << ": caption " << Show(caption);
  }
}

// A button changes one axis, or both for the centre, and leaves the other edges where they were.
TEST(PhotoPlacement, PositionButtonsMoveTheImageAndKeepItsSize) {
  struct Case {
    int kind;
    int captionPos;  // -1 without a caption
    RECT moved;
  };
  // Its corner matches none of the targets, so a button that did nothing would show up in the
  // table.
  const RECT start{1000, 2000, 101000, 152000};
  // The band of 5000 counts only at the edge it lies on: a caption above moves the top edge to
  // 4000 + 5000 = 9000, and one below moves the bottom position to 290000 - 5000 - 150000 =
  // 135000. Vertical centring ignores it. The unknown kind 7 leaves the rectangle alone.
  const Case cases[] = {
      {kMoveLeftEdge, -1, {5000, 2000, 105000, 152000}},
      {kMoveHorizontalCentre, -1, {55000, 2000, 155000, 152000}},
      {kMoveRightEdge, -1, {100000, 2000, 200000, 152000}},
      {kMoveTopEdge, -1, {1000, 4000, 101000, 154000}},
      {kMoveTopEdge, 0, {1000, 9000, 101000, 159000}},
      {kMoveTopEdge, 1, {1000, 4000, 101000, 154000}},
      {kMoveVerticalCentre, 0, {1000, 73500, 101000, 223500}},
      {kMoveBottomEdge, -1, {1000, 140000, 101000, 290000}},
      {kMoveBottomEdge, 1, {1000, 135000, 101000, 285000}},
      {kMoveBottomEdge, 0, {1000, 140000, 101000, 290000}},
      {kMoveCentre, -1, {55000, 73500, 155000, 223500}},
      {7, -1, start},
  };
  for (const Case& c : cases) {
    PhotoPrintSettings s = Settings(kPrintSizeCustom);
    if (c.captionPos >= 0) s = WithCaption(s, c.captionPos);
    const RECT moved = MovePhoto(start, c.kind, s, 5000, kA4);
    EXPECT_TRUE(Same(c.moved, moved)) << "kind " << c.kind << " caption " << c.captionPos << ": " << Show(moved);
  }
}

TEST(PhotoPlacement, PaperTurnsWhenUprightnessDiffersAndASquareCountsAsUpright) {
  struct Case {
    int paperWidth, paperHeight, width, height;
    bool turn;
  };
  // Paper and photo are upright when the height is at least the width. Square paper therefore
  // turns for a landscape photo, and landscape paper turns for a square one.
  const Case cases[] = {
      {210000, 297000, 3000, 2000, true},  {210000, 297000, 2000, 3000, false},
      {297000, 210000, 2000, 3000, true},  {297000, 210000, 3000, 2000, false},
      {297000, 210000, 2000, 2000, true},  {210000, 297000, 2000, 2000, false},
      {210000, 210000, 3000, 2000, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.turn, PaperNeedsTurn(c.paperWidth, c.paperHeight, c.width, c.height))
        << c.paperWidth << "x" << c.paperHeight << " paper, " << c.width << "x" << c.height << " photo";
}

TEST(PhotoPlacement, PrinterPixelsBecomeTheSameSheetAtAnyResolution) {
  // 4960 pixels at 600 dpi are 4960 * 25400 / 600 = 209973.3, so 209973. The height of 7016 gives
  // 297010.7 and is rounded up to 297011.
  const PrinterPageMetrics square{600, 600, 4960, 7016, {100, 100, 4860, 6916}};
  // The same sheet with half the vertical resolution and half the rows. Using one resolution for
  // both axes would give a wrong height here.
  const PrinterPageMetrics halfHigh{600, 300, 4960, 3508, {100, 50, 4860, 3458}};
  const RECT paper{0, 0, 209973, 297011};
  const RECT printable{4233, 4233, 205740, 292777};
  for (const PrinterPageMetrics& m : {square, halfHigh}) {
    const PrintSheet sheet = PrintSheetFromMetrics(m);
    EXPECT_TRUE(Same(paper, sheet.paper)) << m.dpiY << ": " << Show(sheet.paper);
    EXPECT_TRUE(Same(printable, sheet.printable)) << m.dpiY << ": " << Show(sheet.printable);
  }
  // A resolution of zero must not be divided by; the result is an empty sheet.
  const PrintSheet none = PrintSheetFromMetrics(PrinterPageMetrics{0, 0, 4960, 7016, {}});
  EXPECT_TRUE(Same(RECT{}, none.paper)) << "no resolution to convert with";
}

TEST(PhotoPlacement, TheSheetFillsTheBoxAcrossItsLongerRatioAndIsCentredTheOtherWay) {
  struct Case {
    RECT box;
    float scale;
    POINT origin;
    RECT shownPrintable;
  };
  // The scale is micrometres per pixel, the larger of the two ratios. The tall box is 210 x 500:
  // 210000 / 210 = 1000 beats 297000 / 500 = 594. The paper is then 297 pixels high and starts at
  // 10 + (500 - 297 + 1) / 2 = 112.
  const Case cases[] = {
      // A tall box: the paper fills its width and sits in the middle of its height.
      {{10, 10, 220, 510}, 1000.0f, {10, 112}, {15, 116, 210, 402}},
      // A wide box: the paper fills its height and sits in the middle of its width.
      {{10, 10, 510, 307}, 1000.0f, {155, 10}, {160, 14, 355, 300}},
  };
  for (const Case& c : cases) {
    const PreviewScale view = FitPaperIntoBox(kA4.paper, c.box);
    EXPECT_FLOAT_EQ(c.scale, view.scale);
    EXPECT_EQ(c.origin.x, view.origin.x);
    EXPECT_EQ(c.origin.y, view.origin.y);
    EXPECT_TRUE(Same(c.shownPrintable, PreviewRect(view, kA4.printable))) << Show(PreviewRect(view, kA4.printable));
  }
}

TEST(PhotoPrintSettings, TheHeightAtOpeningKeepsTheProportionsWithoutOverflow) {
  EXPECT_EQ(67733, PhotoPrintHeightForWidth(101600, 3000, 2000));
  // The product 400000 * 20000 is 8000000000, beyond 32 bits, although the result fits easily.
  EXPECT_EQ(4000000, PhotoPrintHeightForWidth(400000, 2000, 20000)) << "400 mm wide, 20000 pixels high";
  // A photo without a width gives 0 instead of a division by zero.
  EXPECT_EQ(0, PhotoPrintHeightForWidth(400000, 0, 20000));
}

TEST(PhotoPrintSettings, UnitsConvertBackWithHalfAddedAndTruncated) {
  EXPECT_EQ(101600, PhotoPrintLengthFromUnit(101.6, 0));
  EXPECT_EQ(101600, PhotoPrintLengthFromUnit(4.0, 1));
  EXPECT_EQ(2540, PhotoPrintLengthFromUnit(0.1, 1));
  // Unit 0 is millimetres and 1 is inches. Here -2000 + 0.5 = -1999.5 is cut to -1999, so a
  // negative whole length comes back one micrometre short.
  EXPECT_EQ(-1999, PhotoPrintLengthFromUnit(-2.0, 0)) << "toward zero";
}

}  // namespace
