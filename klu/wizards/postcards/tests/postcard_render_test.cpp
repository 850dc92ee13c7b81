// SPDX-License-Identifier: GPL-3.0-or-later
// The drawn card: rims, cells, photos in their rectangles and the hatch of empty elements, held
// against ImageMagick composing the same photos into the same rectangles; the 8-bit envelope
// coloured by the background through its mask; the template outline's stripes on the frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_transparency.h"
#include "kba/runtime.h"
#include "klu/wizards/postcards/postcards_preview.h"
#include "platform/ui/sysmetrics.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using imageops_test::PixelAt;
using imageops_test::Sample;

// A COLORREF has red in its lowest byte, so printing the number itself in hex would swap red and
// blue for ImageMagick.
std::string Colour(COLORREF c) {
  char text[16];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(c), GetGValue(c), GetBValue(c));
  return text;
}
// ImageMagick draws both corners of a rectangle, and the cells include their last pixel as well,
// so the numbers pass over unchanged.
std::string Box(const RECT& r) {
  return "rectangle " + std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class PostcardRenderTest : public testing::Test {
 protected:
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }
};

TEST_F(PostcardRenderTest, TheCardMatchesImageMagickComposingTheSameRectangles) {
  const fs::path dir = kelvo::test::MakeTempDir("postcard_render");
  // Top, left, right, bottom again: the left half, then the right half divided at 0.6 of the
  // height. The third element gets no photo and shows the hatch.
  const PostcardTemplate three{L"three", kPostcardCompact, {{0, 0, 0.5, 1}, {0, 0.5, 1, 0.6}, {0.6, 0.5, 1, 1}}};
  const COLORREF cardRim = RGB(20, 40, 200), elementRim = RGB(30, 180, 60), inner = RGB(220, 30, 30),
                 background = RGB(250, 240, 10);
  CPostcardsPreview card;
  card.SetTemplate(&three, three.kind);
  card.SetCardSettings(600, 300, 6, cardRim, 4, elementRim, TRUE, 2, inner, background, FALSE, 0, kRenderCard);
  const HIMAGE wide = imageops_test::SmoothPicture(300, 200), tall = imageops_test::SmoothPicture(120, 240);
  // The photos are written out before the card gets them, so ImageMagick starts from the same
  // pixels.
  imageops_test::WritePicture(wide, dir / "wide.ppm");
  imageops_test::WritePicture(tall, dir / "tall.ppm");
  card.SetElementImage(wide, 0, true);
  card.SetElementImage(tall, 1, true);
  card.SetPlacementBytes({PlacementFill, PlacementFit, PlacementFill}, {0, 0, 0});
  card.ValidateLayout();
  card.Refresh(true);
  ASSERT_NE(card.GetCardImage(), 0u);
  imageops_test::WritePicture(card.GetCardImage(), dir / "ours.ppm");

  // The reference is painted from back to front: the card rim over the whole area, the element rim
  // inside it, then for each cell the inner rim, the background and the photo. The second
  // rectangle ends at 600 - 1 - 6 = 593 and 300 - 1 - 6 = 293.
  std::vector<std::string> command{"convert", "-size", "600x300", "xc:" + Colour(cardRim), "-fill",
                                   Colour(elementRim), "-draw", "rectangle 6,6 593,293"};
  const char* photos[] = {"wide.ppm", "tall.ppm"};
  for (size_t i = 0; i < card.Elements().size(); ++i) {
    const PostcardElement& e = card.Elements()[i];
    RECT grown = e.cell;
    // The cell lies inside its inner rim of 2, so growing it by 2 on each side gives the area that
    // the rim colour covers.
    InflateRect(&grown, 2, 2);
    command.insert(command.end(), {"-fill", Colour(inner), "-draw", Box(grown)});
    if (i >= 2) continue;
    command.insert(command.end(), {"-fill", Colour(background), "-draw", Box(e.cell)});
    // The photo resized to its rectangle, the part inside the cell composed at its place.
    RECT shown{};
    IntersectRect(&shown, &e.image, &e.cell);
    // The intersection of two inclusive rectangles is inclusive too. One more on the right and
    // bottom makes the plain differences below the true width and height.
    ++shown.right, ++shown.bottom;
    const int w = e.image.right - e.image.left + 1, h = e.image.bottom - e.image.top + 1;
    // The "!" forces the exact size, where ImageMagick would otherwise keep the proportions. The
    // crop offset counts from the photo's own corner, which may lie outside the cell: a photo
    // starting 50 columns left of it is cropped from column 50. "+repage" drops the offset left by
    // the crop, so that -geometry alone decides the place on the card.
    command.insert(command.end(),
                   {"(", (dir / photos[i]).string(), "-resize", std::to_string(w) + "x" + std::to_string(h) + "!",
                    "-crop",
                    std::to_string(shown.right - shown.left) + "x" + std::to_string(shown.bottom - shown.top) + "+" +
                        std::to_string(shown.left - e.image.left) + "+" + std::to_string(shown.top - e.image.top),
                    "+repage", ")", "-geometry",
                    "+" + std::to_string(shown.left) + "+" + std::to_string(shown.top), "-composite"});
  }
  command.insert(command.end(), {"-depth", "8", (dir / "reference.ppm").string()});
  // A fatal failure inside RunTool returns only from RunTool; the wrapper stops this test as well.
  ASSERT_NO_FATAL_FAILURE(imageops_test::RunTool(command));
  // The figure for the whole card, hatch included, only goes into the message of the check below.
  // compare prints its metric on the error stream, hence the redirection.
  const auto psnr = kelvo::test::RunProgram(
      "/bin/sh", {"-c", "compare -metric PSNR '" + (dir / "ours.ppm").string() + "' '" +
                            (dir / "reference.ppm").string() + "' null: 2>&1"});
  // Outside the empty third element (hatched here, plain in the reference) the cards agree.
  const HIMAGE reference = imageops_test::ReadPicture(dir / "reference.ppm");
  ASSERT_NE(reference, 0u);
  const RECT& hatched = card.Elements()[2].cell;
  for (int y = hatched.top; y <= hatched.bottom; ++y) {
    for (int x = hatched.left; x <= hatched.right; ++x) {
      // The hatch of the drawn card is copied into the reference, so this cell can't count as a
      // difference. The loops include right and bottom, the cell's last pixels.
      std::copy_n(PixelAt(card.GetCardImage(), x, y), 3, PixelAt(reference, x, y));
    }
  }
  imageops_test::WritePicture(reference, dir / "reference_hatched.ppm");
  const auto masked = kelvo::test::RunProgram(
      "/bin/sh", {"-c", "compare -metric PSNR '" + (dir / "ours.ppm").string() + "' '" +
                            (dir / "reference_hatched.ppm").string() + "' null: 2>&1"});
  // 40 dB is a root mean square error of about 2.55 levels of 255, which leaves room for two
  // different resamplers but not for a photo that is out of place. Identical pictures print "inf",
  // which atof reads as infinity; an error text without a number reads as 0 and fails.
  EXPECT_GT(std::atof(masked.out.c_str()), 40.0) << masked.out << " (whole card " << psnr.out << ")";
  // The hatch: grey lines on white, rising to the right.
  int grey = 0, white = 0;
  // One row through the middle of the cell crosses the slanted lines, so it has to meet both
  // colours, with more paper than line.
  for (int x = hatched.left; x <= hatched.right; ++x) {
    const int y = (hatched.top + hatched.bottom) / 2;
    const int v = Sample(card.GetCardImage(), x, y, 0);
    grey += v == 127;
    white += v == 255;
  }
  EXPECT_GT(grey, 0);
  EXPECT_GT(white, grey);
  const int x = hatched.left + 20, y = (hatched.top + hatched.bottom) / 2;
  if (Sample(card.GetCardImage(), x, y, 0) == 127) {
    // Rows count downwards, so y - 1 is the pixel above.
    EXPECT_EQ(Sample(card.GetCardImage(), x + 1, y - 1, 0), 127) << "the line rises to the right";
  }
  KIMDeleteImage(reference);
}

TEST_F(PostcardRenderTest, AnEightBitEnvelopeTakesTheBackgroundWhereItsMaskIsSet) {
  const PostcardTemplate one{L"one", kPostcardCompact, {{0, 0, 1, 1}}};
  CPostcardsPreview card;
  card.SetTemplate(&one, one.kind);
  card.SetCardSettings(64, 64, 0, 0, 0, 0, FALSE, 0, 0, RGB(0, 0, 250), FALSE, 0, kRenderCard);
  card.SetElementImage(imageops_test::SmoothPicture(64, 64), 0, true);
  // A grey envelope whose mask covers the left half only.
  const HIMAGE envelope = KIMCreateGrayScaleImage(64, 64), mask = KIMCreateGrayScaleImage(64, 64);
  for (int y = 0; y < 64; ++y) {
    // The mask has one byte for each pixel, so a single store through PixelAt sets it; 255 selects
    // the pixel, 0 leaves it clear.
    for (int x = 0; x < 64; ++x) *PixelAt(mask, x, y) = x < 32 ? 255 : 0;
  }
  // The mask is attached before the card gets the envelope, so the envelope arrives complete.
  ASSERT_TRUE(KIMSetImageTransparentEx(envelope, mask));
  card.SetEnvelopeImage(envelope);
  card.Refresh(false);
  const HIMAGE drawn = card.GetCardImage();
  EXPECT_EQ(Sample(drawn, 10, 30, 2), 250) << "blue under the mask";
  EXPECT_EQ(Sample(drawn, 10, 30, 0), 0);
  EXPECT_NE(Sample(drawn, 50, 30, 2), 250) << "the photo where the mask is clear";
  // The envelope is not set again. Its colour is worked out when the card is drawn, so a new
  // background needs just a Refresh to show.
  card.SetBackgroundColor(RGB(0, 250, 0));
  card.Refresh(false);
  EXPECT_EQ(Sample(card.GetCardImage(), 10, 30, 1), 250) << "the next drawing takes the new background";
}

TEST_F(PostcardRenderTest, TheOutlineStripesTheFramesOfTheElementsOnly) {
  const PostcardTemplate halves{L"halves", kPostcardCompact, {{0, 0, 0.5, 1}, {0, 0.5, 1, 1}}};
  CPostcardsPreview card;
  card.SetTemplate(&halves, halves.kind);
  card.SetCardSettings(50, 50, 0, 0, 1, 0, TRUE, 0, 0, RGB(255, 255, 255), FALSE, 0, kRenderOutline);
  HIMAGE outline = 0;
  // The outline comes back as a new image through the pointer, apart from the card's own, and the
  // test deletes it at the end.
  card.RenderCard(&outline);
  ASSERT_NE(outline, 0u);
  // Inside the cells the window colour, on their frames the stripes' two colours.
  for (const PostcardElement& element : card.Elements()) {
    const RECT& inside = element.cell;
    const int window = Sample(outline, (inside.left + inside.right) / 2, (inside.top + inside.bottom) / 2, 0);
    EXPECT_EQ(window, GetRValue(GetSysColor(COLOR_WINDOW)));
  }
  const RECT cell = card.Elements()[0].cell;
  int black = 0;
  // With no card rim and an element rim of 1 the first cell starts at column 1, so cell.left - 1
  // is column 0, its frame. The count must lie between none and all of the rows: a frame in one
  // solid colour would fail one of the two checks.
  for (int y = cell.top; y <= cell.bottom; ++y) black += Sample(outline, cell.left - 1, y, 0) == 0;
  EXPECT_GT(black, 0);
  EXPECT_LT(black, cell.bottom - cell.top + 1);
  KIMDeleteImage(outline);
}

}  // namespace
