// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show page list: its pages, set for the chosen items or all, and read back; the
// three lines each row shows beside its thumbnail.
#include "klu/controls/lists/pdf_slideshow_list.h"

#include <string>
#include <utility>
#include <vector>

#include "klu/controls/lists/tests/list_test_support.h"

namespace {

// Keeps every line the rows draw.
class RecordingSlideshowList : public CPDFSlideshowList {
 public:
  struct Line {
    std::wstring text;
    BOOL selected, enabled, bold;
    RECT rect;
  };
  // Filled during painting, in the order the rows draw their lines; the checks below index it by
  // that order.
  std::vector<Line> lines;

 protected:
  // Records the arguments before passing them on to the base class, so the list still paints as
  // usual while the test compares texts and rectangles instead of pixels.
  void DrawItemText(HDC dc, const wchar_t* text, BOOL selected, BOOL enabled, const RECT& rect, BOOL bold) override {
    lines.push_back({text, selected, enabled, bold, rect});
    CPDFSlideshowList::DrawItemText(dc, text, selected, enabled, rect, bold);
  }
};

class PdfSlideshowList : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    ASSERT_TRUE(list_.Create(RECT{0, 0, 300, 250}, &parent_, kListId, FALSE));
    list_.AddFiles({L"/photos/a.jpg", L"/photos/b.jpg", L"/photos/c.jpg"});
  }
  // Reads the pages back as (transition, seconds) pairs. Both values start at -5, which no test
  // sets, so a page that GetItemInfo left unwritten would fail the comparison instead of passing
  // as 0.
  std::vector<std::pair<int, float>> Pages() const {
    std::vector<std::pair<int, float>> pages;
    for (int i = 0; i < list_.GetItemCount(); ++i) {
      int type = -5;
      float seconds = -5;
      list_.GetItemInfo(i, &type, &seconds, nullptr);
      pages.emplace_back(type, seconds);
    }
    return pages;
  }
  using Pages_ = std::vector<std::pair<int, float>>;

  CPDFSlideshowList list_;
};

TEST_F(PdfSlideshowList, FilesBecomePagesWithoutTransition) {
  EXPECT_EQ(list_.GetItemSize().cx, 92);
  EXPECT_EQ(list_.GetItemSize().cy, 69);
  EXPECT_TRUE(list_.IsMultiSelect() && list_.dragItems && list_.keyboard && list_.thumbnails);
  EXPECT_EQ(Pages(), (Pages_{{0, 0.0f}, {0, 0.0f}, {0, 0.0f}}));
  wchar_t path[260] = L"untouched";
  int type = 7;
  list_.GetItemInfo(1, &type, nullptr, path);
  EXPECT_STREQ(path, L"/photos/b.jpg");
  // With three pages the last index is 2, so 3 is one past the end and -1 one before the start.
  // The type must keep the 0 read from page 1, and no page may pick up 4 or 1.0.
  list_.GetItemInfo(3, &type, nullptr, path);
  list_.SetItemSettings(-1, 4, 1.0f);
  EXPECT_EQ(type, 0) << "nothing for an index out of range";
  EXPECT_EQ(Pages(), (Pages_{{0, 0.0f}, {0, 0.0f}, {0, 0.0f}}));
}

TEST_F(PdfSlideshowList, SettingsReachTheChosenItemsOrAll) {
  list_.GetItem(0)->selected = list_.GetItem(2)->selected = 1;
  list_.SetTransition(5);
  list_.SetDuration(3.5f);
  EXPECT_EQ(Pages(), (Pages_{{5, 3.5f}, {0, 0.0f}, {5, 3.5f}})) << "the selected items in multiple selection";
  // Page 1 is not selected, so its change from 0 to 2.5 seconds shows that this call goes past the
  // selection.
  list_.SetAll(-1, 2.5f, TRUE);
  EXPECT_EQ(Pages(), (Pages_{{5, 2.5f}, {0, 2.5f}, {5, 2.5f}})) << "type -1 keeps every transition";
  list_.SetItemSettings(1, 9, 1.0f);
  EXPECT_EQ(Pages()[1], std::make_pair(9, 1.0f));

  // In single selection the setter goes by the current item, and none was made current here, so 12
  // must not reach the pages selected earlier either.
  list_.SetMultiSelect(FALSE);
  list_.SetTransition(12);
  EXPECT_EQ(Pages(), (Pages_{{5, 2.5f}, {9, 1.0f}, {5, 2.5f}})) << "no current item, no change";
}

TEST_F(PdfSlideshowList, RowsShowNameTransitionAndDisplayTimeBesideTheThumbnail) {
  RecordingSlideshowList list;
  ASSERT_TRUE(list.Create(RECT{0, 0, 300, 250}, &parent_, kListId + 1, FALSE));
  list.AddFiles({L"/photos/summer/beach.jpg", L"/photos/odd.png"});
  list.SetItemSettings(0, 14, 2.5f);
  list.SetItemSettings(1, 99, 3.0f);  // a transition the writer does not know shows as none
  list.GetItem(1)->selected = 1;
  ::RedrawWindow(list.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);

  ASSERT_EQ(list.lines.size(), 6u);
  const wchar_t* texts[] = {L"beach.jpg", L"Transition: Dissolve", L"Display time: 2.5 s",
                            L"odd.png",   L"Transition: None",     L"Display time: 3.0 s"};
  // Two rows of three lines: i / 3 is the row and i % 3 the line within it, so i = 4 is the
  // transition line of the second row.
  for (size_t i = 0; i < list.lines.size(); ++i) {
    SCOPED_TRACE(i);
    const RecordingSlideshowList::Line& line = list.lines[i];
    const RECT row = list.GetItemRect(static_cast<int>(i / 3));
    EXPECT_EQ(line.text, texts[i]);
    EXPECT_EQ(line.enabled, i % 3 == 0) << "the name as enabled text, the other two grey";
    EXPECT_EQ(line.selected, i >= 3) << "the row's selected state";
    EXPECT_FALSE(line.bold);
    EXPECT_EQ(line.rect.left, row.left + 92 + 4);
    EXPECT_EQ(line.rect.right, row.right - 4);
    // The lines start 4, 27 and 50 pixels below the row's top; three steps of 23 make up the item
    // height of 69.
    EXPECT_EQ(line.rect.top, row.top + 4 + 23 * static_cast<int>(i % 3));
    EXPECT_EQ(line.rect.bottom - line.rect.top, theThemeManager.GetDialogFontHeight());
  }
  // The thumbnail keeps to its cell at the row's left, clear of the lines.
  const RECT cell = list.GetImageRect(0), row = list.GetItemRect(0);
  EXPECT_EQ(cell.left, row.left + 3);
  // The cell ends 89 pixels into the row and the text starts at 96, which leaves a gap of 7.
  EXPECT_EQ(cell.right, row.left + 92 - 3);
  EXPECT_LT(cell.right, list.lines[0].rect.left);
}

}  // namespace
