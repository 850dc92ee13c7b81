// SPDX-License-Identifier: GPL-3.0-or-later
// The preset check list: heads follow their entries, a head's click reaches them all, and
// the parent hears every click; the preferences list's one setting.
#include "klu/controls/lists/preset_list_ctrl.h"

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

}  // namespace
