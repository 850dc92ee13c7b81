// SPDX-License-Identifier: GPL-3.0-or-later
// The tinted format lists on the headless host: their order, the check list's clicks and
// saved checks, the prefix search, the tints and the freeing of the entries.
#include "klu/controls/lists/formats_list.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/gdi/blit.h"
#include "platform/ui/host_null.h"
#include "platform/ui/list_view.h"
#include "platform/ui/listbox.h"
#include "platform/ui/standard_controls.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace {

namespace null_host = kp::ui::null_host;

// The lists own their entries: the leak checker of the test run sees any they do not free.
SFormatEntry* NewEntry(DWORD kind, const wchar_t* text) { return new SFormatEntry{text, kind}; }

class CommandParent : public CWnd {
 public:
  std::vector<WPARAM> commands;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Ordinary control notifications carry the control's window handle in lParam. Taking just
    // those with 0 there leaves them out of the count; all messages still go on to the base class.
    if (message == WM_COMMAND && lParam == 0) commands.push_back(wParam);
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// Two kinds share a text and two texts share a kind, so the order of the keys matters: sorting by
// text first would give 1 a, 2 a, 3 b, 1 z instead of kSorted.
const std::vector<std::pair<DWORD, const wchar_t*>> kMixed = {{3, L"b"}, {1, L"z"}, {2, L"a"}, {1, L"a"}};
const std::vector<std::pair<DWORD, std::wstring>> kSorted = {{1, L"a"}, {1, L"z"}, {2, L"a"}, {3, L"b"}};

class FormatsList : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(kp::ui::RegisterStandardControlClasses());
    ASSERT_TRUE(parent_.CreateEx(0, nullptr, L"Parent", WS_POPUP | WS_VISIBLE, 50, 50, 300, 300, nullptr, nullptr));
  }
  // Destroying the parent takes its child windows along, while host_ is still in place.
  void TearDown() override { parent_.DestroyWindow(); }
  void MakeBox(const std::vector<std::pair<DWORD, const wchar_t*>>& entries) {
    ASSERT_TRUE(box_.Create(WS_CHILD | WS_VISIBLE, RECT{10, 10, 210, 150}, &parent_, 77));
    // The entry's pointer travels in the place of the string. The box keeps it as item data, which
    // BoxOrder reads back, and owns it from here on.
    for (const auto& [kind, text] : entries) box_.AddString(reinterpret_cast<LPCWSTR>(NewEntry(kind, text)));
  }
  std::vector<std::pair<DWORD, std::wstring>> BoxOrder() const {
    std::vector<std::pair<DWORD, std::wstring>> order;
    for (int i = 0; i < box_.GetCount(); ++i) {
      const auto* entry = static_cast<const SFormatEntry*>(box_.GetItemDataPtr(i));
      order.emplace_back(entry->kind, entry->text.GetString());
    }
    return order;
  }
  POINT On(int index) const {
    RECT item{};
    box_.GetItemRect(index, &item);
    // A point in the middle of the item's height and well to the right; clicks there toggle too,
    // so the whole row acts as the check box.
    POINT point{120, (item.top + item.bottom) / 2};
    ::ClientToScreen(box_.m_hWnd, &point);
    return point;
  }
  void ClickAt(POINT point) {
    null_host::AdvanceClock(1000);  // never a double click
    null_host::Click(point);
  }

  // Declared first, so the host is set up before the windows below and goes after them.
  null_host::Scope host_;
  CommandParent parent_;
  CFormatsListBox box_;
  CFormatsListCtrl list_;
};

TEST_F(FormatsList, BothListsOrderByKindThenByText) {
  MakeBox(kMixed);
  // The box is in order without any call to sort, since it places entries as they are added; the
  // report list needs SortEntries.
  EXPECT_EQ(BoxOrder(), kSorted);

  CFormatsListCtrl list;  // freed by its destructor, the window still open
  ASSERT_TRUE(list.Create(LVS_REPORT | LVS_OWNERDRAWFIXED | WS_CHILD | WS_VISIBLE, RECT{10, 160, 210, 290}, &parent_, 78));
  list.InsertColumn(0, L"Format", LVCFMT_LEFT, 180);
  for (const auto& [kind, text] : kMixed) list.AddEntry(NewEntry(kind, text));
  // A null entry adds no row, so the count stays at 4.
  list.AddEntry(nullptr);
  ASSERT_EQ(list.GetItemCount(), 4);
  list.SortEntries();
  std::vector<std::pair<DWORD, std::wstring>> order;
  for (int i = 0; i < list.GetItemCount(); ++i) {
    const auto* entry = reinterpret_cast<const SFormatEntry*>(list.GetItemData(i));
    // The text is asked of the list rather than read from the entry, which also checks what the
    // first column reports.
    order.emplace_back(entry->kind, list.GetItemText(i, 0).GetString());
  }
  EXPECT_EQ(order, kSorted);
  // Rows and items that go free their entries, one by one, all at once or with the window.
  list.DeleteItem(0);
  EXPECT_EQ(list.GetItemCount(), 3);
  list.DeleteAllItems();
  box_.DeleteString(0);
  EXPECT_EQ(box_.GetCount(), 3);
  // Leaves four fresh entries for the list's destructor to free, which runs at the end of this
  // test, before TearDown destroys the parent. The three left in the box go with its window.
  for (const auto& [kind, text] : kMixed) list.AddEntry(NewEntry(kind, text));
}

TEST_F(FormatsList, ClicksToggleTheItemAndAlwaysTellTheParent) {
  MakeBox(kMixed);
  // The selection starts on another item than those clicked, so a click that moved it would show.
  box_.SetCurSel(0);
  ClickAt(On(2));
  EXPECT_EQ(box_.GetCheck(2), 1);
  EXPECT_EQ(box_.GetCurSel(), 0) << "clicks never move the selection";
  RECT last{};
  box_.GetItemRect(3, &last);
  POINT below{60, last.bottom + 20};
  ::ClientToScreen(box_.m_hWnd, &below);
  ClickAt(below);
  EXPECT_EQ(std::vector<int>({0, 0, 1, 0}), (std::vector<int>{box_.GetCheck(0), box_.GetCheck(1), box_.GetCheck(2),
                                                                box_.GetCheck(3)}))
      << "a click below the items toggles nothing";
  // Two commands for two clicks: the one below the items is told as well, although it toggled
  // nothing.
  EXPECT_EQ(parent_.commands, std::vector<WPARAM>(2, kFormatsListClickId));

  parent_.commands.clear();
  null_host::DoubleClick(On(1));
  // Item 1 starts unchecked, goes to 1 on the first press and back to 0 on the second, and the
  // parent hears of both.
  EXPECT_EQ(box_.GetCheck(1), 0) << "the double click toggles once more";
  EXPECT_EQ(parent_.commands.size(), 2u);
}

TEST_F(FormatsList, ChecksChangedComparesWithTheSavedStates) {
  MakeBox(kMixed);
  EXPECT_FALSE(box_.ChecksChanged()) << "nothing saved yet";
  // Checked before saving, so this check is part of the saved state and not a change.
  box_.SetCheck(1, 1);
  box_.SaveCheckStates();
  EXPECT_FALSE(box_.ChecksChanged());
  ClickAt(On(3));
  EXPECT_TRUE(box_.ChecksChanged());
  ClickAt(On(3));
  EXPECT_FALSE(box_.ChecksChanged()) << "toggled twice is as saved";
  // Kind 5 sorts behind the others, to index 4, so the saved items keep their places. The new item
  // is unchecked and still counts as a change.
  box_.AddString(reinterpret_cast<LPCWSTR>(NewEntry(5, L"new")));
  EXPECT_TRUE(box_.ChecksChanged()) << "an item added after saving has no saved state";
}

TEST_F(FormatsList, FindItemByPrefixStartsAfterTheIndex) {
  // The box sorts these to JPEG 0, JPG 1, PNG 2 and jp 3; the capital P coming before the small j
  // shows that texts are ordered with regard to case.
  MakeBox({{1, L"JPEG\tphoto"}, {1, L"JPG"}, {2, L"PNG"}, {2, L"jp"}});
  struct Case {
    int after;
    const wchar_t* text;
    int found;
  };
  // The search begins behind the given index and does not wrap: JP after 0 finds 1, and after 1
  // finds nothing, although 0 would match. Case counts, so jp skips the first three items. PNGX is
  // longer than the entry PNG and does not match it; a null text gives -1.
  for (const Case& c : {Case{-1, L"JP", 0}, Case{0, L"JP", 1}, Case{1, L"JP", -1}, Case{-1, L"jp", 3},
                        Case{-1, L"PNG", 2}, Case{-1, L"PNGX", -1}, Case{-1, L"", 0}, Case{-1, nullptr, -1}}) {
    EXPECT_EQ(box_.FindItemByPrefix(c.after, c.text), c.found) << c.after << " " << (c.text ? c.text : L"null");
  }
  EXPECT_EQ(box_.FindItemByPrefix(-1, "JPG"), 1);
  // The cast picks the narrow overload; a bare nullptr would fit both and not compile.
  EXPECT_EQ(box_.FindItemByPrefix(-1, static_cast<const char*>(nullptr)), -1);
}

TEST_F(FormatsList, EntriesAreTintedByKind) {
  // Kind 7 stands for kinds without a tint of their own, which stay white. The kinds ascend, so
  // the sorted box and the unsorted report list both show tint i in row i.
  const std::vector<std::pair<DWORD, COLORREF>> tints = {{1, RGB(252, 220, 220)}, {2, RGB(220, 252, 220)},
                                                         {3, RGB(220, 220, 252)}, {4, RGB(255, 255, 220)},
                                                         {7, RGB(255, 255, 255)}};
  MakeBox({{1, L"A"}, {2, L"B"}, {3, L"C"}, {4, L"D"}, {7, L"E"}, {8, L"F"}});
  box_.Enable(5, FALSE);
  // Both lists get a selected first row, but they show it differently: the check list keeps the
  // tint there, while the report list paints the highlight colour instead.
  box_.SetCurSel(0);
  CFormatsListCtrl& list = list_;  // freed with its parent window
  ASSERT_TRUE(list.Create(LVS_REPORT | LVS_OWNERDRAWFIXED | WS_CHILD | WS_VISIBLE, RECT{10, 160, 210, 290}, &parent_, 78));
  list.InsertColumn(0, L"Format", LVCFMT_LEFT, 180);
  for (const auto& [kind, colour] : tints) list.AddEntry(NewEntry(kind, L"X"));
  list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  ::RedrawWindow(parent_.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);

  HDC dc = ::GetDC(box_.m_hWnd);
  for (size_t i = 0; i < tints.size(); ++i) {
    RECT item{};
    box_.GetItemRect(static_cast<int>(i), &item);
    // Reads a point near the top right corner of the row, far from the one-letter text, so that it
    // meets the background.
    EXPECT_EQ(GetPixel(dc, item.right - 5, item.top + 2), tints[i].second) << "check list, kind " << tints[i].first;
  }
  RECT disabled{};
  box_.GetItemRect(5, &disabled);
  // The disabled item shows the plain window colour.
  EXPECT_EQ(GetPixel(dc, disabled.right - 5, disabled.top + 2), GetSysColor(COLOR_WINDOW));
  ::ReleaseDC(box_.m_hWnd, dc);

  dc = ::GetDC(list.m_hWnd);
  for (size_t i = 0; i < tints.size(); ++i) {
    RECT item{};
    list.GetItemRect(static_cast<int>(i), &item, LVIR_BOUNDS);
    const COLORREF expected = i == 0 ? GetSysColor(COLOR_HIGHLIGHT) : tints[i].second;
    EXPECT_EQ(GetPixel(dc, item.right - 5, item.top + 2), expected) << "report list, kind " << tints[i].first;
  }
  ::ReleaseDC(list.m_hWnd, dc);
}

}  // namespace
