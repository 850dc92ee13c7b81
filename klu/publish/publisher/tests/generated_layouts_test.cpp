// SPDX-License-Identifier: GPL-3.0-or-later
// Generated templates: a grid of photo cells with its bands and outlines, a grid that leaves no
// room, and packed sheets of photo sizes.
#include "klu/publish/publisher/page_format.h"
#include "klu/publish/publisher/publisher_settings.h"
#include "klu/publish/publisher/tests/publication_fixture.h"

namespace {

// Asks the publication model for generated templates and measures what lands on the layers of the
// resulting document. Grid keeps the paper, margins and gaps fixed and varies columns, rows, frame
// style and title band, so the expected positions can be worked out by hand. Corners run clockwise
// from the top left, and positions are taken relative to the page rectangle. The generators return
// 1 on success and 0 when the sizes leave no room.
class GeneratedLayoutsTest : public PublicationTest {
 protected:
  int Grid(int columns, int rows, const GridFrameStyle* frame, const GridTextBand& title) {
    return model_->GenerateGrid(0xEEEEEE, 100000, 150000, 10000, 10000, 10000, 10000, columns, rows, 2000, 3000, frame,
                                {&band_, nullptr}, {&band_, nullptr}, title, {}, nullptr);
  }
  GridTextStyle band_ = Band();
};

TEST_F(GeneratedLayoutsTest, AGridHasACellPerPhotoWithItsBands) {
  model_->SetTextTemplates(L"Head", L"Foot {PAGES}", L"Title {II}", nullptr);
  ASSERT_EQ(Grid(2, 3, nullptr, {&band_, nullptr}), 1);
  IOrvDocument* document = model_->GetTemplateDocument();
  ASSERT_NE(document, nullptr);
  const RECT page = PageRect(document);
  const auto photos = Corners(document, 1, kLayerPhotoPlaceholders);
  ASSERT_EQ(photos.size(), 6u);
  EXPECT_EQ(Corners(document, 1, kLayerBase).size(), 6u) << "red outlines without a frame style";
  EXPECT_EQ(Corners(document, 1, kLayerFrameBackground).size(), 1u) << "the background";
  EXPECT_EQ(Texts(document, 1, kLayerHeader), std::vector<std::wstring>{L"Head"});
  EXPECT_EQ(Texts(document, 1, kLayerFooter), std::vector<std::wstring>{L"Foot 1"});
  EXPECT_EQ(Texts(document, 1, kLayerPhotoTitles), std::vector<std::wstring>(6, L"Title -"));
  // Cells of (80000 - 2000) / 2 = 39000 by (130000 - 2 * 3000 - 2 * 7000) / 3 = 36667; the
  // header band (3000 + 4000) above the first row, each photo under its title band.
  const int cellHeight = 36667;
  EXPECT_EQ(photos[0][0].x - page.left, 10000);
  EXPECT_EQ(photos[0][0].y - page.top, 10000 + 7000 + 4000);
  EXPECT_EQ(photos[0][1].x - photos[0][0].x, 39000);
  EXPECT_EQ(photos[0][3].y - photos[0][0].y, cellHeight - 4000);
  EXPECT_EQ(photos[1][0].x - page.left, 10000 + 39000 + 2000);
  // Photos are counted along a row first, so with two columns index 2 starts the second row, at
  // 10000 + 7000 + 36667 + 3000 + 4000 = 60667 below the page's top.
  EXPECT_EQ(photos[2][0].y - page.top, 10000 + 7000 + 36667 + 3000 + 4000);
}

TEST_F(GeneratedLayoutsTest, APhotoFrameStyleFramesEachCell) {
  const GridFrameStyle frame{0x000000, 1000, 0xFFFFFF};
  ASSERT_EQ(Grid(1, 1, &frame, {}), 1);
  IOrvDocument* document = model_->GetTemplateDocument();
  // The page background shares this layer with the cell frames and comes first, so index 1 is the
  // cell's frame. Half of its 1000 wide pen is the 500 between frame and photo checked below.
  const auto frames = Corners(document, 1, kLayerFrameBackground);
  const auto photos = Corners(document, 1, kLayerPhotoPlaceholders);
  ASSERT_EQ(frames.size(), 2u) << "background and the cell's frame";
  ASSERT_EQ(photos.size(), 1u);
  EXPECT_TRUE(LayerObjects(document, 1, kLayerBase).empty());
  EXPECT_EQ(photos[0][0].x - frames[1][0].x, 500) << "the photo lies inside the frame's pen";
  EXPECT_EQ(frames[1][2].x - photos[0][2].x, 500);
}

TEST_F(GeneratedLayoutsTest, AGridWithoutRoomForItsCellsFails) {
  EXPECT_EQ(Grid(60, 1, nullptr, {}), 0);
  EXPECT_EQ(model_->GetTemplateDocument(), nullptr);
  // The header and footer bands leave 130000 - 2 * 7000 = 116000 of height, while the 39 gaps
  // between 40 rows need 117000. Above, 59 gaps of 2000 exceed the width of 80000.
  EXPECT_EQ(Grid(1, 40, nullptr, {}), 0);
  EXPECT_EQ(model_->GetTemplateDocument(), nullptr);
}

TEST_F(GeneratedLayoutsTest, SheetsHoldEveryCopyWithItsCutOutline) {
  const SIZE sizes[] = {{90000, 130000}, {100000, 150000}};
  const int32_t counts[] = {3, 2};
  ASSERT_EQ(model_->GenerateSheets(210000, 297000, 5000, 5000, 5000, 5000, 2000, sizes, counts, 2), 1);
  IOrvDocument* document = model_->GetTemplateDocument();
  ASSERT_NE(document, nullptr);
  const RECT page = PageRect(document);
  size_t copies = 0;
  for (int sheet = 1; sheet <= document->GetPageCount(); ++sheet) {
    const auto photos = Corners(document, sheet, kLayerPhotoPlaceholders);
    EXPECT_EQ(Flat(Corners(document, sheet, kLayerBase)), Flat(photos)) << "each photo has its outline";
    for (const auto& c : photos) {
      EXPECT_GE(c[0].x - page.left, 5000);
      EXPECT_LE(c[2].x - page.left, 205000);
      EXPECT_LE(c[2].y - page.top, 292000);
    }
    copies += photos.size();
  }
  EXPECT_EQ(copies, 5u);
  // One sheet can't do: the photos cover 3 * 90 * 130 + 2 * 100 * 150 = 65100 square millimetres,
  // the printable area 200 * 287 = 57400.
  EXPECT_GE(document->GetPageCount(), 2);
  EXPECT_EQ(model_->GenerateSheets(10000, 10000, 5000, 0, 5000, 0, 0, sizes, counts, 2), 0) << "no printable width";
}

}  // namespace
