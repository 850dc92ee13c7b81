// SPDX-License-Identifier: GPL-3.0-or-later
// The icon, list and tiles layouts on the headless host with the folder model's system image
// lists: cell sizes, gaps and flow per kind, where picture and name lie, the rename box and
// drop marks, tiles sharing the view's width, and the selection shape of the background's size.
#include "klu/browser/items/glass_views.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "kba/folder_api.h"
#include "kba/kim.h"
#include "klu/shell/files/tests/started_media.h"
#include "klu/shell/options/options_record.h"

namespace {

using namespace klu::browser;

// GetPartRect's result is dropped, so the start value of -99 makes a rectangle that was never
// filled fail the comparison instead of passing as a zero one.
RECT Rect(const CKluBrowserItem& item, int kind) {
  RECT rect{-99, -99, -99, -99};
  item.GetPartRect(kind, rect);
  return rect;
}

bool Has(const CKluBrowserItem& item, int kind) {
  RECT rect{};
  return item.GetPartRect(kind, rect);
}

// RECT has no comparison or printing of its own, so the tests compare strings, and a failure shows
// all four edges at once.
std::string Text(const RECT& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom);
}

class GlassViews : public StartedMediaTest {};

TEST_F(GlassViews, IconViewsSizeTheirCellsByIconAndLine) {
  // The expected numbers are built on the icon size found at run time, so the test does not depend
  // on one size.
  const SIZE small = IconSizeOf(KdaFolderGetSmallImageList());
  ASSERT_GT(small.cx, 0) << "the system's small icons";
  for (int kind : {0, 8}) {
    CKluBrowserItem_Icons icons(kind, 0);
    ASSERT_EQ(icons.Initialize(), S_OK);
    EXPECT_EQ(icons.GetLayoutKind(), kind == 8 ? kLayoutColumns : kLayoutRows);
    EXPECT_EQ(icons.GetItemWidth(), 243);
    EXPECT_EQ(icons.GetItemHeight(), small.cy + 3);
    EXPECT_EQ(icons.GetSpacingX(), 6);
    EXPECT_EQ(icons.GetSpacingY(), 1);
    EXPECT_EQ(icons.parts().front().kind, kPartBackground) << "the background comes first";
    EXPECT_EQ(icons.parts().back().kind, kPartFocusRect);
    // Right and bottom edges are inclusive here. With 16-pixel icons the picture covers 1 to 16,
    // the name starts at 19 and ends at 242, the last column of the 243-pixel cell.
    EXPECT_EQ(Text(Rect(icons, kPartPicture)), Text({1, 1, small.cx, small.cy}));
    EXPECT_EQ(Text(Rect(icons, kPartLabel)), Text({small.cx + 3, 1, 242, small.cy}));
    EXPECT_EQ(icons.GetPartParam(kPartPicture), kPictureIconOnly);
    RECT edit = Rect(icons, kPartLabel);
    // The rectangle is changed in place, so it must start as the label's. With 16-pixel icons the
    // left edge goes from 19 to 14, the top from 1 to -1 and the bottom from 16 to 17, while the
    // right edge stays.
    icons.AdjustLabelEditRect(edit);
    EXPECT_EQ(Text(edit), Text({small.cx - 2, -1, 242, small.cy + 1}));
  }

  // Icons of a custom size: 100 pixels and a line, the picture centred at the top.
  CKluBrowserItem_Icons custom(6, 100);
  custom.Initialize();
  const int width = custom.GetItemWidth();
  EXPECT_EQ(custom.GetItemHeight(), width) << "square for a square icon";
  // This is the label's bottom less its top: 103 pixels lie above it and 3 are kept below. A width
  // of 120 gives 14.
  const int line = width - 106;
  EXPECT_GT(line, 0);
  EXPECT_EQ(custom.GetSpacingX(), 14);
  EXPECT_EQ(Text(Rect(custom, kPartPicture)), Text({(width - 100) / 2, 2, (width - 100) / 2 + 100, 102}));
  EXPECT_EQ(Text(Rect(custom, kPartLabel)), Text({3, 103, width - 3, width - 3}));
  EXPECT_EQ(custom.GetPartParam(kPartLabel), kTextAlignCentre);
  RECT mark{};
  ASSERT_EQ(custom.GetInsertMarkRect(0, mark), 1);
  // Mark rectangles are relative to the cell, so the one before it is negative. Each covers the
  // full 14-pixel gap: -14 to -1 on the left, width to width + 13 on the right.
  EXPECT_EQ(Text(mark), Text({-14, 0, -1, width - 1}));
  custom.GetInsertMarkRect(1, mark);
  EXPECT_EQ(Text(mark), Text({width, 0, width + 13, width - 1}));
  ASSERT_NE(custom.selection_shape(), 0u);
  EXPECT_EQ(KIMWidth(custom.selection_shape()), width);
  EXPECT_EQ(KIMHeight(custom.selection_shape()), width);

  CKluBrowserItem_Icons clamped(6, 5000);
  clamped.Initialize();
  EXPECT_EQ(Rect(clamped, kPartPicture).right - Rect(clamped, kPartPicture).left, 256) << "sizes stop at 256";
  EXPECT_EQ(BestImageListFor(small.cx - 1, small.cy - 1), nullptr) << "smaller than the small icons";
  EXPECT_EQ(BestImageListFor(small.cx, small.cy), KdaFolderGetSmallImageList());
}

TEST_F(GlassViews, TilesShareTheViewWidthOnceTheyKnowIt) {
  CKluBrowserItem_ExtraTiles tiles(200, 80);
  ASSERT_EQ(tiles.Initialize(), S_OK);
  EXPECT_EQ(tiles.GetItemWidth(), 200) << "before the view's size: the nominal width";
  // The 80-pixel picture plus a margin of 3 above and below.
  EXPECT_EQ(tiles.GetItemHeight(), 86);
  EXPECT_EQ(tiles.GetColumnWidth(), 200);
  // A tile takes its nominal 200 pixels plus a gap of 14. A view of 427 holds one such 214, so the
  // tile grows to 413; at 428 two fit, and each falls back to 200.
  const struct Case {
    int view_width, view_height, width;
  } cases[] = {
      {1000, 500, 1000 / 4 - 14},  // four tiles of 214 fit
      {427, 500, 427 / 1 - 14},
      {428, 500, 428 / 2 - 14},
      {100, 500, 200},  // not even one: the nominal width
      {1000, -1, 986},  // height unknown: the view less one gap
  };
  // All cases run on the same object, so each size must replace the one before it, and the view of
  // 100 must bring the nominal width back.
  for (const Case& c : cases) {
    EXPECT_EQ(tiles.SetViewSize(c.view_width, c.view_height), 0);
    EXPECT_EQ(tiles.GetItemWidth(), c.width) << c.view_width << "x" << c.view_height;
    EXPECT_EQ(Rect(tiles, kPartBackground).right, c.width - 1);
    EXPECT_EQ(Rect(tiles, kPartInfoText).left, 86 + 11);
    // The text starts at 97 whatever the width and takes up the rest, less a margin: at 236 wide
    // it runs from 97 to 233.
    EXPECT_EQ(Rect(tiles, kPartInfoText).right - Rect(tiles, kPartInfoText).left, std::abs(c.width - 100));
  }
  EXPECT_EQ(Text(Rect(tiles, kPartPicture)), Text({3, 3, 82, 82}));
  EXPECT_EQ(tiles.GetPartParam(kPartBackground), kBackgroundAlwaysTinted);
  EXPECT_EQ(Rect(tiles, kPartCameraMark).left, 3) << "the marks sit over the picture";
  RECT mark{};
  tiles.GetInsertMarkRect(0, mark);
  // Tiles are marked above and below, not at the sides as the icons are, so the bar spans the
  // tile's width.
  EXPECT_EQ(Text(mark), Text({0, -14, tiles.GetItemWidth() - 1, 0}));
  tiles.GetInsertMarkRect(1, mark);
  EXPECT_EQ(Text(mark), Text({0, 86, tiles.GetItemWidth() - 1, 100}));
  RECT edit = Rect(tiles, kPartLabel);
  const RECT label = edit;
  tiles.AdjustLabelEditRect(edit);
  EXPECT_EQ(Text(edit), Text({label.left - 5, label.top + 1, label.right, label.bottom + 1}));
}

TEST_F(GlassViews, TilesFollowTheNameOptions) {
  CKluCoordinator options;
  CKluBrowserItem_ExtraTiles tiles(200, 80);
  // The tiles keep a pointer to the options. These are declared first and so destroyed last.
  tiles.coordinator = &options;
  tiles.Initialize();
  // The name starts at row 3, so this is its height. With 14 the name ends at 17, the separator
  // lies at 18 and the text starts at 20.
  const int line = Rect(tiles, kPartLabel).bottom - 3;
  EXPECT_EQ(Rect(tiles, kPartSeparator).top, line + 4) << "a separator under the name";
  EXPECT_EQ(Rect(tiles, kPartInfoText).top, line + 6);
  EXPECT_EQ(tiles.GetInfoTemplate(), options.GetTilesFormatString());

  options.SetTilesShowFileNameSeparator(FALSE);
  // Setting an option does not move the parts by itself; the layout changes only when the matching
  // flag is announced.
  tiles.OnOptionsChanged(0x8);
  EXPECT_TRUE(Has(tiles, kPartSeparator)) << "other options change nothing";
  tiles.OnOptionsChanged(kOptionsThumbnailTexts);
  EXPECT_FALSE(Has(tiles, kPartSeparator));
  EXPECT_TRUE(Has(tiles, kPartLabel));
  options.SetShowFileName(FALSE);
  tiles.OnOptionsChanged(kOptionsThumbnailTexts);
  EXPECT_FALSE(Has(tiles, kPartLabel)) << "no name part is left behind";
  EXPECT_EQ(Rect(tiles, kPartInfoText).top, 3) << "the text starts at the top";
}

}  // namespace
