// SPDX-License-Identifier: GPL-3.0-or-later
// The postcard's model: cells laid out from the template with the rims, photos placed by fill,
// fit, stretch and custom, size changes refused below the smallest cell and undone whole,
// templates switched keeping photos by position, and the per-element placement bytes.
#include <gtest/gtest.h>

#include <vector>

#include "kba/runtime.h"
#include "klu/wizards/postcards/postcards_preview.h"
#include "klu/wizards/panorama_wizard/tests/panorama_view_fixture.h"

namespace {

using panorama_view_test::Filled;

// The four numbers of a rectangle run top, left, right, bottom, not in the order of a RECT. The
// second one, {0, 0.5, 1, 1}, starts at half the width and takes the full height.
PostcardTemplate Halves() { return {L"halves", kPostcardCompact, {{0, 0, 0.5, 1}, {0, 0.5, 1, 1}}}; }
// A row of n equal columns of full height. The division is by a double, as whole numbers would
// give 0 for each left edge.
PostcardTemplate Count(int n) {
  PostcardTemplate t{L"row", kPostcardLoose, {}};
  for (int i = 0; i < n; ++i) t.rects.push_back({0, i / double(n), (i + 1) / double(n), 1});
  return t;
}

class PostcardModelTest : public testing::Test {
 protected:
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }
  // A card of the size with the rims and no envelope.
  void Settle(CPostcardsPreview& card, int w, int h, int cardRim, int elementRim, BOOL outer, int inner) {
    card.SetCardSettings(w, h, cardRim, RGB(0, 0, 255), elementRim, RGB(0, 255, 0), outer, inner, RGB(255, 0, 0),
                         RGB(255, 255, 255), FALSE, 0, kRenderCard);
  }
};

// The numbers for a 1000 x 500 card: with the outer rim a cell starts at 5 + 3 = 8 and the last
// one ends at 999 - 8 = 991; without it they keep only the card rim, 5 and 994. Between the cells
// columns 499 to 501 stay free, one element rim of 3. An inner rim of 4 moves each side in by 4,
// so 8 becomes 12 and 498 becomes 494.
TEST_F(PostcardModelTest, CellsKeepTheRimsAsTheTemplateDivides) {
  const PostcardTemplate halves = Halves();
  // Cells are inclusive: right and bottom name the last pixel inside, so 0 to 499 is 500 columns
  // wide.
  struct Case {
    const char* what;
    int cardRim, elementRim;
    BOOL outer;
    int inner;
    RECT left, right;
  } cases[] = {
      {"outer rim on", 5, 3, TRUE, 0, {8, 8, 498, 491}, {502, 8, 991, 491}},
      {"outer rim off", 5, 3, FALSE, 0, {5, 5, 498, 494}, {502, 5, 994, 494}},
      {"an inner rim of 4", 5, 3, TRUE, 4, {12, 12, 494, 487}, {506, 12, 987, 487}},
      {"no rims", 0, 0, FALSE, 0, {0, 0, 499, 499}, {500, 0, 999, 499}},
  };
  for (const Case& c : cases) {
    CPostcardsPreview card;
    card.SetTemplate(&halves, halves.kind);
    Settle(card, 1000, 500, c.cardRim, c.elementRim, c.outer, c.inner);
    ASSERT_EQ(card.Elements().size(), 2u) << c.what;
    EXPECT_TRUE(EqualRect(&card.Elements()[0].cell, &c.left)) << c.what;
    EXPECT_TRUE(EqualRect(&card.Elements()[1].cell, &c.right)) << c.what;
  }
}

// Fill for the 300 x 200 photo: the height fits as it is, and the 100 columns too many are split
// into 50 on each side, -50 to 249. Fit leaves the same margin above and below: 33 and 199 - 166 =
// 33, or for the flatter photo 66 and 199 - 133 = 66.
TEST_F(PostcardModelTest, PhotosArePlacedByTheirMode) {
  const PostcardTemplate one{L"one", kPostcardCompact, {{0, 0, 1, 1}}};
  struct Case {
    const char* what;
    int mode;
    int photoHeight;
    RECT image;
  } cases[] = {
      // A photo 300 wide in the 200 x 200 cell (0..199).
      {"fill spans the height and overflows equally", PlacementFill, 200, {-50, 0, 249, 199}},
      {"fit spans the width with equal margins", PlacementFit, 200, {0, 33, 199, 166}},
      {"fit's margins come from the cell less one", PlacementFit, 100, {0, 66, 199, 133}},
      {"stretch takes the cell", PlacementStretch, 200, {0, 0, 199, 199}},
      {"custom without a rectangle fills", PlacementCustom, 200, {-50, 0, 249, 199}},
  };
  for (const Case& c : cases) {
    CPostcardsPreview card;
    card.SetTemplate(&one, one.kind);
    Settle(card, 200, 200, 0, 0, FALSE, 0);
    card.SetElementImage(Filled(300, c.photoHeight, 10, 20, 30), 0, true);
    // One byte for each element; the single cell of this template needs exactly one in both lists.
    std::vector<uint8_t> placement{static_cast<uint8_t>(c.mode)}, orientation{0};
    card.SetPlacementBytes(placement, orientation);
    card.ValidateLayout();
    EXPECT_TRUE(EqualRect(&card.Elements()[0].image, &c.image))
        << c.what << ": " << card.Elements()[0].image.left << "," << card.Elements()[0].image.top << ","
        << card.Elements()[0].image.right << "," << card.Elements()[0].image.bottom;
  }
}

TEST_F(PostcardModelTest, ASizeChangeBelowTheSmallestCellIsUndoneWhole) {
  const PostcardTemplate two = Count(2);
  CPostcardsPreview card;
  card.SetTemplate(&two, two.kind);
  Settle(card, 400, 300, 0, 0, FALSE, 0);
  card.SetElementImage(Filled(60, 40, 1, 2, 3), 0, true);
  const HIMAGE photo = card.Elements()[0].photo;
  // Copied by value, so that it still holds the old rectangle when the refused change has run.
  const RECT image = card.Elements()[0].image;
  // Two cells of 20 columns (right - left = 19) are refused; 21 columns (20) are taken.
  EXPECT_FALSE(card.SetCardSize(40, 300, 0, 0, 0));
  // A refusal leaves no trace: the settings, the cells (0 to 199 for the first at width 400), the
  // photo's rectangle and the photo itself are as before the call.
  EXPECT_EQ(card.Settings().width, 400);
  EXPECT_EQ(card.Elements()[0].cell.right, 199);
  EXPECT_TRUE(EqualRect(&card.Elements()[0].image, &image));
  EXPECT_EQ(card.Elements()[0].photo, photo) << "the photo is the same picture again";
  EXPECT_TRUE(card.SetCardSize(42, 300, 0, 0, 0));
  EXPECT_EQ(card.Elements()[1].cell.right - card.Elements()[1].cell.left, 20);
  // The card image already has the new width, without a Refresh from the caller.
  EXPECT_EQ(KIMWidth(card.GetCardImage()), 42);
}

TEST_F(PostcardModelTest, ATemplateSwitchKeepsPhotosByPosition) {
  const PostcardTemplate six = Count(6), four = Count(4);
  CPostcardsPreview card;
  card.SetTemplate(&six, six.kind);
  Settle(card, 600, 100, 0, 1, TRUE, 0);
  // Each photo has its own handle and its own red value, so a photo in the wrong element can be
  // told apart.
  for (int i = 0; i < 6; ++i) card.SetElementImage(Filled(50, 50, static_cast<BYTE>(i), 0, 0), i, true);
  const HIMAGE fourth = card.Elements()[3].photo;
  card.SetTemplate(&four, four.kind);
  ASSERT_EQ(card.Elements().size(), 4u);
  EXPECT_EQ(card.Elements()[3].photo, fourth);
  card.SetTemplate(&six, six.kind);
  ASSERT_EQ(card.Elements().size(), 6u);
  // Going down to four elements dropped photos 4 and 5 for good. On the way back their elements
  // exist again but are empty, while the first four still have theirs.
  EXPECT_EQ(card.CountEmptyElements(), 2);
  EXPECT_EQ(card.Elements()[4].photo, 0u);
}

TEST_F(PostcardModelTest, OrientationsTravelAsChoiceBytes) {
  const PostcardTemplate two = Count(2);
  CPostcardsPreview card;
  card.SetTemplate(&two, two.kind);
  Settle(card, 400, 200, 0, 0, FALSE, 0);
  // Indexed by the choice, the value is the transform code. The two numberings differ except at 0,
  // so bytes from the settings must pass through TransformOfChoice before they are used as a
  // transform.
  const int codes[] = {0, 5, 3, 2, 1, 4};
  for (int choice = 0; choice < 6; ++choice) {
    EXPECT_EQ(TransformOfChoice(choice), codes[choice]);
    EXPECT_EQ(ChoiceOfTransform(codes[choice]), choice);
  }
  // Placements first, then orientations as choices. No photo is set here: the bytes belong to the
  // elements and are kept for empty ones too.
  card.SetPlacementBytes({3, 1}, {3, 5});
  std::vector<uint8_t> placement, orientation;
  card.GetPlacementBytes(&placement, &orientation);
  EXPECT_EQ(placement, (std::vector<uint8_t>{3, 1}));
  EXPECT_EQ(orientation, (std::vector<uint8_t>{3, 5}));
  EXPECT_EQ(card.Elements()[0].transform, 2) << "choice 3 mirrors left to right";
  card.SetPlacementBytes({0}, {0});
  card.GetPlacementBytes(&placement, &orientation);
  EXPECT_EQ(placement, (std::vector<uint8_t>{3, 1})) << "bytes of another length are ignored";
}

// The photo is 200 wide. On the card of 100 the display copy shrinks to 99, right less left of the
// cell 0 to 99. On the card of 400 the photo is drawn larger, and the copy keeps its 200 columns.
TEST_F(PostcardModelTest, AutoSharpenReducesOnlyPhotosDrawnSmaller) {
  const PostcardTemplate one{L"one", kPostcardCompact, {{0, 0, 1, 1}}};
  for (const auto& [width, reduced] : {std::pair{100, true}, std::pair{400, false}}) {
    CPostcardsPreview card;
    card.SetTemplate(&one, one.kind);
    card.SetCardSettings(width, width, 0, 0, 0, 0, FALSE, 0, 0, 0, TRUE, 0, kRenderCard);
    card.SetElementImage(Filled(200, 200, 9, 9, 9), 0, true);
    card.Refresh(true);
    EXPECT_EQ(KIMWidth(card.Elements()[0].display), reduced ? width - 1 : 200) << width;
  }
}

}  // namespace
