// SPDX-License-Identifier: GPL-3.0-or-later
// The comparison strip's settings and the filling of an extended list from file paths.
#include "klu/controls/lists/compare_images_list.h"

#include <string>
#include <vector>

#include "klu/controls/lists/tests/list_test_support.h"

namespace {

using CompareImagesList = ListTest;

// Both gaps are zero, so neighbouring thumbnails touch, and a cell of 92 x 69 pixels keeps the 4:3
// shape. The values hold straight after construction, before Create gives the list a window.
TEST_F(CompareImagesList, CellsAreGaplessThumbnailsWithKeyboardFocus) {
  CCompareImagesList list;
  EXPECT_EQ(list.hGap, 0);
  EXPECT_EQ(list.vGap, 0);
  EXPECT_EQ(list.GetItemSize().cx, 92);
  EXPECT_EQ(list.GetItemSize().cy, 69);
  EXPECT_TRUE(list.keyboard);
}

TEST_F(CompareImagesList, PathsAreAppendedInOrderCutTo259Characters) {
  CCompareImagesList list;
  ASSERT_TRUE(list.Create(RECT{0, 0, 300, 200}, &parent_, kListId, FALSE));
  // The long path has 8 + 300 + 4 = 312 characters, so the cut to 259 keeps the folder and 251 of
  // the x's and loses the extension.
  const std::wstring longPath = L"/photos/" + std::wstring(300, L'x') + L".jpg";
  AddFilePaths(&list, {L"/photos/a.jpg", longPath, L"/photos/b.png"});
  ASSERT_EQ(list.GetItemCount(), 3);
  EXPECT_STREQ(list.GetItem(0)->text, L"/photos/a.jpg");
  EXPECT_EQ(std::wstring(list.GetItem(1)->text), longPath.substr(0, 259));
  EXPECT_STREQ(list.GetItem(2)->text, L"/photos/b.png");
  EXPECT_EQ(list.GetCurSel(), -1) << "no item becomes current";
  EXPECT_TRUE(parent_.Take(kExtListCurrentChanged).empty());
  EXPECT_TRUE(list.thumbnails) << "the thumbnails follow the files";
}

// The call fills any extended list, and it switches thumbnails on even when there is no path to
// add.
TEST_F(CompareImagesList, AnEmptyListOfPathsStillFollowsTheMediaContext) {
  CExtListCtrl list;  // any extended list
  ASSERT_TRUE(list.Create(RECT{0, 0, 300, 200}, &parent_, kListId, FALSE));
  AddFilePaths(&list, {});
  EXPECT_EQ(list.GetItemCount(), 0);
  EXPECT_TRUE(list.thumbnails);
}

}  // namespace
