// SPDX-License-Identifier: GPL-3.0-or-later
// The preset check list: heads follow their entries, a head's click reaches them all, and
// the parent hears every click; the preferences list's one setting.
#include "klu/controls/lists/preset_list_ctrl.h"

#include <algorithm>
#include <string>
#include <vector>

#include "klu/controls/lists/tests/list_test_support.h"
#include "klu/utils/gdi_drawing.h"
#include "platform/gdi/blit.h"
#include "platform/ui/sysmetrics.h"

namespace {

class PresetList : public ListTest {
 protected:
  // Rows: "H" a head, "e" an unchecked entry, "E" a checked one.
  void Fill(const std::wstring& rows) {
    ASSERT_TRUE(list_.Create(RECT{0, 0, 300, 250}, &parent_, kListId, FALSE));
    for (wchar_t row : rows) {
      ExtListItem* item = NewExtListItem(L"row");
      item->head = item->expanded = row == L'H';
      item->level = row == L'H' ? 0 : 1;
      item->check = row == L'E' || row == L'H';
      list_.AddItem(item, FALSE, TRUE);
    }
    list_.UpdateGroupChecks();
    parent_.notices.clear();
  }
  // Each row's check state and, after a slash, which rows are enabled.
  std::string States() const {
    std::string checks, enabled;
    for (int i = 0; i < list_.GetAllItemCount(); ++i) {
      checks += static_cast<char>('0' + list_.GetAllItem(i)->check);
      enabled += list_.GetAllItem(i)->enabled ? '+' : '-';
    }
    return checks + "/" + enabled;
  }

  CPresetListCtrl list_;
};

TEST_F(PresetList, HeadsTakeTheStateOfTheirEntries) {
  Fill(L"HEEHeEHeeH");
  EXPECT_EQ(States(), "1112010000/++++++-++-") << "all, some, none checked; a last head without entries";
  CPresetListCtrl fresh;
  EXPECT_TRUE(fresh.groupMode && fresh.checkBoxes && fresh.keyboard);
  EXPECT_GE(fresh.GetItemSize().cy, 20);
  EXPECT_EQ(fresh.GetItemSize().cx, fresh.GetItemSize().cy);
  EXPECT_TRUE(CPreferencesList().keyboard);
}

TEST_F(PresetList, ClicksOnHeadsAndEntriesKeepTheGroupsConsistent) {
  struct Case {
    const wchar_t* rows;
    int row;
    const char* after;
  };
  for (const Case& c : {Case{L"HEeE", 0, "0000/----"},   // mixed head: unchecked with its entries
                        Case{L"Heee", 0, "1111/++++"},   // unchecked head: checked with them
                        Case{L"HeEe", 2, "0000/-+-+"},   // the only checked entry: head unchecked, greyed
                        Case{L"Heee", 2, "2010/++++"},   // one of three: mixed
                        Case{L"HEEHe", 2, "21000/++--+"}}) {  // the other group keeps its state
    SCOPED_TRACE(testing::Message() << std::wstring(c.rows).size() << " rows, row " << c.row);
    Fill(c.rows);
    list_.ToggleCheck(c.row);
    EXPECT_EQ(States(), c.after);
    EXPECT_EQ(parent_.Take(kExtListCheckToggled), std::vector<Notice>({{kExtListCheckToggled, c.row}}));
    list_.DestroyWindow();
    list_.DeleteAllItems();
  }
}

TEST_F(PresetList, TheLeftBandIsShadedTowardsTheEdge) {
  Fill(L"He");
  ::RedrawWindow(list_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const COLORREF window = theThemeManager.GetSysColor(COLOR_WINDOW, theThemeManager.GetScheme(list_.useScheme));
  const RECT area = list_.GetListRect();
  HDC dc = ::GetDC(list_.m_hWnd);
  const int y = area.bottom - 3;  // below the rows
  EXPECT_EQ(GetPixel(dc, 0, y), OffsetColor(window, -15));
  EXPECT_EQ(GetPixel(dc, 2 * list_.GetItemSize().cx + 5, y), window);
  EXPECT_EQ(GetPixel(dc, area.right - 20, y), window);
  ::ReleaseDC(list_.m_hWnd, dc);
}

// Where a row's label ink starts past `from`, how much of it there is and its darkest
// channel: pixels that differ from the row's own background at its right end.
struct Ink {
  int left = -1, count = 0, darkest = 255;
};
Ink InkOf(HDC dc, const RECT& row, int from) {
  Ink found;
  for (int x = from; x < row.right - 1; ++x) {
    for (int y = row.top + 2; y < row.bottom - 2; ++y) {
      const COLORREF pixel = GetPixel(dc, x, y);
      if (pixel == GetPixel(dc, row.right - 1, y)) continue;
      if (found.left < 0) found.left = x;
      ++found.count;
      found.darkest = std::min<int>(found.darkest, std::min({GetRValue(pixel), GetGValue(pixel), GetBValue(pixel)}));
    }
  }
  return found;
}

TEST_F(PresetList, LabelsStandPastTheirCheckBoxesHeadsInBoldDisabledInGrey) {
  ASSERT_TRUE(list_.Create(RECT{0, 0, 300, 250}, &parent_, kListId, FALSE));
  for (const wchar_t* row : {L"H", L"E", L"e"}) {  // head, checked entry, unchecked entry
    ExtListItem* item = NewExtListItem();
    item->file = new CString(L"Sharpen");
    item->head = item->expanded = row[0] == L'H';
    item->level = item->head ? 0 : 1;
    item->check = item->enabled = row[0] != L'e';
    list_.AddItem(item, FALSE, TRUE);
  }
  list_.UpdateGroupChecks();
  ASSERT_EQ(list_.GetItemCount(), 3);
  ::RedrawWindow(list_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const COLORREF grey = theThemeManager.GetSysColor(COLOR_GRAYTEXT, 0);
  const int h = list_.GetItemSize().cx;
  HDC dc = ::GetDC(list_.m_hWnd);
  const RECT headRow = list_.GetItemRect(0), entryRow = list_.GetItemRect(1), offRow = list_.GetItemRect(2);
  const Ink head = InkOf(dc, headRow, headRow.left + 2 * h);
  const Ink entry = InkOf(dc, entryRow, entryRow.left + 3 * h - 3);
  const Ink off = InkOf(dc, offRow, offRow.left + 3 * h - 3);
  ::ReleaseDC(list_.m_hWnd, dc);
  EXPECT_GE(head.left, headRow.left + 3 * h + 3) << "a head's text three item widths and 3 pixels in";
  EXPECT_LT(head.left, headRow.left + 3 * h + 3 + 4);
  EXPECT_GE(entry.left, entryRow.left + 3 * h) << "an entry's text two item widths past its level";
  EXPECT_LT(entry.left, entryRow.left + 3 * h + 4);
  EXPECT_GT(head.count, entry.count) << "the same text is bold on the head";
  EXPECT_LT(entry.darkest, 0x20) << "an enabled entry in the window text colour";
  EXPECT_GT(off.count, entry.count / 2);
  EXPECT_GE(off.darkest, std::min({GetRValue(grey), GetGValue(grey), GetBValue(grey)}))
      << "an unchecked entry is disabled and drawn grey";
}

}  // namespace
