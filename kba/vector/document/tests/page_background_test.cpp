// SPDX-License-Identifier: GPL-3.0-or-later
// The page background, the grids and the guide lines of a real document, drawn on DIB sections
// at 1 pixel per 100 document units.
#include "kba/vector/render/page_background.h"

#include <gtest/gtest.h>

#include <vector>

#include "document_fixture.h"
#include "kba/orv_view.h"
#include "kba/vector/model/color.h"
#include "kba/vector/objects/device_type.h"
#include "kba/vector/tests/scaled_mapper.h"
#include "page_canvas.h"

namespace kelvo::test {
namespace {

// Draws the page background, grids and guide lines of a test document into an in-memory bitmap and
// checks single pixels or counts of changed ones. The tests write paper and grid settings straight
// into the document's data, and the draw calls then read them from there. Coordinates go in as
// document units and come back as pixels through one mapper, so 1000 units land on pixel 10.
// Background and dot grid tests start from a black canvas, where white proves painting; guide line
// tests start from white, where any other colour is a line.
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0;
constexpr uint32_t kGrey = 0xC0C0C0;
constexpr tagDEVICETYPE kWindow{kOutputWindow, 1, 5, 0x20004};
constexpr tagDEVICETYPE kPrinter{kOutputPostScript, 1, 5, 0};
// The page covers pixels 10 to 110 across and 10 to 80 down; the client is 150 by 100.
constexpr RECT kPage{1000, 1000, 11000, 8000};
// Right and bottom belong to the area here, so 149 and 99 are the canvas's last column and row.
constexpr RECT kClient{0, 0, 149, 99};

// The colour has red in its lowest byte, as RGB() packs it: 0xFF0000 is blue and 0xC0FFFF a pale
// yellow.
struct Pixel {
  int x, y;
  uint32_t colour;
};

class PageBackground : public DocumentTest {
 protected:
  void SetPaper(uint32_t type, uint32_t value) { *data_->GetPaperColor() = {type, value, 0}; }
  void Draw(PageCanvas& canvas, const tagDEVICETYPE& device, uint32_t state, const RECT* sheet = nullptr,
            const RECT& client = kClient) {
    DrawPageBackground(canvas.dc(), mapper_.get(), &device, state, data_, &client, &kPage, sheet);
  }
  // Prints the coordinates of a pixel that differs and goes on, so one run shows every mismatch.
  void Expect(const PageCanvas& canvas, const std::vector<Pixel>& pixels) {
    for (const Pixel& p : pixels) EXPECT_EQ(canvas.At(p.x, p.y), p.colour) << p.x << ',' << p.y;
  }
  // A reference into the document's own data: assigning to it changes what the next Draw reads.
  tagORVGRIDDATA& Grid() { return *data_->GetGridData(); }
  ScaledMapper mapper_{0.01};
};

TEST_F(PageBackground, AWindowGetsWhiteShadowPaperAndBorder) {
  SetPaper(kColorRGB, RGB(255, 240, 200));
  PageCanvas canvas(150, 100, false);
  Draw(canvas, kWindow, kDrawPage);
  // The shadow is moved down and right of the page: grey at 113 across and 83 down, yet still
  // white at (113, 14) and (14, 83), beside the page's top right and bottom left corners.
  Expect(canvas, {{0, 0, kWhite},          {149, 99, kWhite},        {60, 50, RGB(255, 240, 200)},
                  {10, 10, kBlack},        {110, 50, kBlack},        {60, 80, kBlack},
                  {113, 50, kGrey},        {113, 14, kWhite},        {60, 83, kGrey},
                  {14, 83, kWhite},        {117, 50, kWhite},        {60, 87, kWhite}});
}

TEST_F(PageBackground, APrinterGetsOnlyThePageFrameAndNoGrid) {
  Grid() = {0xA, 1000, 1000, 1, 1};
  PageCanvas framed(150, 100, false);
  Draw(framed, kPrinter, kDrawPage | kDrawLineGrid);
  // The corners keep the canvas's black, since a printer's client area is not filled around the
  // page as a window's is.
  Expect(framed, {{0, 0, kBlack}, {149, 99, kBlack}, {10, 10, kBlack}, {113, 50, kGrey}, {60, 50, kWhite},
                  {20, 50, kWhite}});
  // Without kDrawPage the printer gets nothing at all, even though the grid is asked for.
  PageCanvas bare(150, 100, false);
  Draw(bare, kPrinter, kDrawLineGrid);
  EXPECT_EQ(bare.CountOther({0, 0, 149, 99}, kBlack), 0);
}

TEST_F(PageBackground, ThePaperTakesTheDeviceColourModel) {
  // 40 per cent magenta: pink on screen, a 60 per cent grey on the magenta plate only.
  SetPaper(kColorCMYK, 40u << 16);
  struct Case {
    uint32_t model;
    uint32_t paper;
  };
  // Only models 1 and 3 see the magenta: 60 per cent of 255 is 153, in the green channel alone for
  // model 1 and in all three for model 3. The other plates carry no ink and stay white.
  for (const Case& c : std::vector<Case>{{1, RGB(255, 153, 255)}, {2, kWhite}, {3, RGB(153, 153, 153)},
                                         {4, kWhite}, {5, kWhite}}) {
    PageCanvas canvas(150, 100, false);
    const tagDEVICETYPE device{kOutputBitmap, c.model, 5, 0};
    Draw(canvas, device, kDrawPage);
    EXPECT_EQ(canvas.At(60, 50), c.paper) << c.model;
  }
}

TEST_F(PageBackground, TheLineGridFollowsTheOriginSpacingAndStep) {
  struct Case {
    tagORVGRIDDATA grid;
    std::vector<Pixel> pixels;
  };
  // The origin lies at x 500: vertical lines at pixels 5, 15, 25 ... for a spacing of 10 pixels.
  const std::vector<Case> cases{
      {{0xA, 1000, 1000, 1, 1}, {{15, 42, 0xE0E0E0}, {20, 42, kWhite}, {33, 20, 0xE0E0E0}, {33, 25, kWhite}}},
      {{0xA, 1000, 2000, 1, 2}, {{25, 42, 0xE0E0E0}, {15, 42, kWhite}, {33, 40, 0xE0E0E0}, {33, 20, kWhite}}},
      // Lines 3 pixels apart are left out; every second line of them, 6 apart, is drawn.
      {{0xA, 300, 300, 1, 1}, {{5, 42, kWhite}, {33, 0, kWhite}}},
      {{0xA, 300, 300, 1, 2}, {{5, 42, 0xE0E0E0}, {11, 43, 0xE0E0E0}, {8, 43, kWhite}, {33, 6, 0xE0E0E0}}},
  };
  // Shifts the grid by 5 pixels across and none down, so a mix-up of the two axes shows. The
  // mapper keeps this origin for all the cases.
  static_cast<COrvMapper*>(mapper_.get())->SetUserOrigin({500, 0});
  for (const Case& c : cases) {
    Grid() = c.grid;
    // Each case needs a fresh canvas. The window fills it white even without kDrawPage, so a gap
    // between lines reads as white.
    PageCanvas canvas(150, 100, false);
    Draw(canvas, kWindow, kDrawLineGrid);
    Expect(canvas, c.pixels);
  }
}

TEST_F(PageBackground, TheDotGridSetsOnePixelAtEveryStepWhenTheyAreFarEnoughApart) {
  static_cast<COrvMapper*>(mapper_.get())->SetUserOrigin({500, 0});
  const RECT area{0, 0, 14900, 9900};
  tagORVGRIDDATA grid{0x9, 300, 300, 1, 1};
  PageCanvas near(150, 100, false);
  // Called directly, with no background painted first, so pixels without a dot stay black.
  DrawDotGrid(&grid, near.dc(), mapper_.get(), &area);
  EXPECT_EQ(near.CountOther({0, 0, 149, 99}, kBlack), 0);
  // Doubles the distance between dots from 3 pixels to 6, which is enough for them to be drawn.
  grid.parameter_a = 2;
  PageCanvas apart(150, 100, false);
  DrawDotGrid(&grid, apart.dc(), mapper_.get(), &area);
  // Dots 6 pixels apart through (5, 0), from one period before the area: 26 columns (the one
  // at -1 pixel rounds to 0, then 5 to 149) by 17 rows (0 to 96).
  EXPECT_EQ(apart.CountOther({0, 0, 149, 99}, kBlack), 26 * 17);
  for (const Pixel& p : std::vector<Pixel>{{0, 0, kGrey}, {5, 0, kGrey}, {11, 6, kGrey}, {149, 96, kGrey}, {8, 0, kBlack}}) {
    EXPECT_EQ(apart.At(p.x, p.y), p.colour) << p.x << ',' << p.y;
  }
}

TEST_F(PageBackground, AWindowWiderThanTheSheetShowsThePaleStripsAndTheSheetBorder) {
  // A window's client rectangle, right and bottom outside it.
  const RECT sheet{2000, -10000, 12000, 20000};
  PageCanvas canvas(150, 100, false);
  // The sheet spans pixels 20 to 119 across, its right edge at 120 being outside it. It reaches
  // far above and below the client, so only its left and right borders are in view.
  Draw(canvas, kWindow, 0, &sheet, {0, 0, 150, 100});
  Expect(canvas, {{0, 50, 0xC0FFFF}, {19, 0, 0xC0FFFF}, {20, 50, kBlack}, {60, 50, kWhite},
                  {119, 50, kBlack}, {120, 99, 0xC0FFFF}, {149, 50, 0xC0FFFF}});
}

class GuideLineOverlay : public PageBackground {
 protected:
  const RECT area_{0, 0, 14900, 9900};
};

TEST_F(GuideLineOverlay, GuideLinesDrawnTwiceLeaveTheWindowAsItWas) {
  // The page's line is vertical at x 50 and the master page's horizontal at y 30. The pixels read,
  // (50, 40) and (40, 30), each lie on one line only, away from the crossing where both would mix.
  CStdNode* line = data_->AddGuideLine(data_->GetPage(1), 5000, 0);
  CStdNode* master_line = data_->AddGuideLine(data_->GetMasterPage(), 3000, 1);
  ASSERT_TRUE(line && master_line);
  CStdServer* pages = data_->GetPageServer();
  PageCanvas canvas(150, 100, true);
  DrawPageGuideLines(pages, 1, canvas.dc(), mapper_.get(), &area_);
  EXPECT_EQ(canvas.At(50, 40), 0xFF0000u);
  EXPECT_EQ(canvas.At(40, 30), kWhite);
  // Page number 0 stands for the master page. A second identical call takes the line off again, so
  // draws must come in pairs.
  DrawSingleGuideLine(pages, 0, master_line, canvas.dc(), mapper_.get(), &area_, 1);
  EXPECT_EQ(canvas.At(40, 30), 0xC000C0u);
  DrawSingleGuideLine(pages, 0, master_line, canvas.dc(), mapper_.get(), &area_, 1);
  EXPECT_EQ(canvas.At(40, 30), kWhite);
  // Draws the master page's line, which DrawPageGuideLines for page 1 left out above.
  DrawDocumentGuideLines(pages, canvas.dc(), mapper_.get(), &area_);
  EXPECT_EQ(canvas.At(40, 30), 0xC000C0u);
  DrawDocumentGuideLines(pages, canvas.dc(), mapper_.get(), &area_);
  EXPECT_EQ(canvas.At(40, 30), kWhite);
  EXPECT_EQ(canvas.At(50, 40), 0xFF0000u);
  // Removes the page's line from the first draw, the last one still showing, so the whole canvas
  // must be white again.
  DrawPageGuideLines(pages, 1, canvas.dc(), mapper_.get(), &area_);
  EXPECT_EQ(canvas.CountOther({0, 0, 149, 99}, kWhite), 0);
  // The drawing mode that makes lines erasable must not stay set in the caller's device context.
  EXPECT_EQ(GetROP2(canvas.dc()), R2_COPYPEN);
}

TEST_F(GuideLineOverlay, TheMasterPageAndMissingPagesHaveNoPageGuideLines) {
  // Gives the master page a line, so that an empty canvas shows page 0 being refused rather than
  // having nothing to draw.
  ASSERT_TRUE(data_->AddGuideLine(data_->GetMasterPage(), 3000, 1));
  CStdServer* pages = data_->GetPageServer();
  PageCanvas canvas(150, 100, true);
  DrawPageGuideLines(pages, 0, canvas.dc(), mapper_.get(), &area_);
  DrawPageGuideLines(pages, 7, canvas.dc(), mapper_.get(), &area_);
  // The node passed is a page and not a guide line; the missing page 7 has to be enough for
  // nothing to be drawn.
  DrawSingleGuideLine(pages, 7, data_->GetMasterPage(), canvas.dc(), mapper_.get(), &area_, 1);
  EXPECT_EQ(canvas.CountOther({0, 0, 149, 99}, kWhite), 0);
}

}  // namespace
}  // namespace kelvo::test
