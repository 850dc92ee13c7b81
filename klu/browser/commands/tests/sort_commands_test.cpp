// SPDX-License-Identifier: GPL-3.0-or-later
// The sort rows against the sort modes they must select, the arithmetic of the sort commands,
// the search for sort sub-menus, the sort sub-menu of the real drop-down template filled from
// the rows, and the workspace items from the stored workspaces.
#include "klu/browser/commands/sort_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/kim_info.h"
#include "klu/browser/commands/browser_menus.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/browser/commands/tests/commands_fixture.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/host_null.h"
#include "platform/win/format.h"

namespace {

// The rows as the sort table gives them: command, caption string and sort mode (0 a separator).
struct ExpectedRow {
  UINT command;
  // A string id, or 0 when the row has no caption string; a row with 0 here and a mode takes its
  // name from the information field numbered mode - 999.
  uint32_t caption;
  int mode;
};
// The commands run from 2226 to 2279 without a gap, separators included, so a row's index is its
// command minus the first one. A row added in the middle shifts the commands of all rows after it.
constexpr ExpectedRow kExpectedRows[] = {
    {2226, 0, 1003},     {2227, 0, 1008}, {2228, 0, 1004}, {2229, 0, 1007}, {2230, 0, 1090}, {2231, 0, 1106},
    {2232, 0, 1091},     {2233, 0, 1005}, {2234, 0, 1000}, {2235, 0, 0},    {2236, 30188, 10}, {2237, 0, 1098},
    {2238, 0, 1099},     {2239, 0, 1100}, {2240, 0, 1054}, {2241, 0, 1052}, {2242, 0, 1053}, {2243, 0, 1089},
    {2244, 30192, 11},   {2245, 0, 0},    {2246, 0, 1015}, {2247, 0, 1016}, {2248, 0, 1020}, {2249, 0, 1022},
    {2250, 0, 1026},     {2251, 0, 1079}, {2252, 0, 1014}, {2253, 0, 1060}, {2254, 0, 1018}, {2255, 0, 1080},
    {2256, 0, 1019},     {2257, 0, 1021}, {2258, 0, 1017}, {2259, 0, 1023}, {2260, 0, 1024}, {2261, 0, 1032},
    {2262, 0, 1025},     {2263, 0, 1033}, {2264, 0, 1027}, {2265, 0, 1028}, {2266, 0, 1029}, {2267, 0, 1030},
    {2268, 0, 1031},     {2269, 0, 0},    {2270, 0, 1034}, {2271, 0, 1035}, {2272, 0, 1036}, {2273, 0, 1076},
    {2274, 0, 1078},     {2275, 0, 1077}, {2276, 0, 0},    {2277, 30196, 9}, {2278, 0, 1084}, {2279, 0, 1085},
};

// Reads by position, since ids can repeat or be absent. The buffer starts zeroed, so an item
// without text or a position out of range gives an empty string.
std::wstring Text(HMENU menu, int index) {
  wchar_t text[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(index), text, 256, MF_BYPOSITION);
  return text;
}

class SortCommands : public commands_test::CommandsTest {
 protected:
  HMENU RowsOfDropDown() {
    HMENU root = nullptr;
    const HMENU menu = LoadBrowserMenu(kSortDropDownMenu, &root);
    // Only the root is handed to Keep for TearDown. DestroyMenu takes sub-menus with it, so
    // callers must not keep or destroy the returned menu themselves.
    Keep(root);
    return menu;
  }
  static HMENU FirstSubmenu(HMENU menu) {
    // For an invalid menu GetMenuItemCount gives -1, the loop does not run and the result is null,
    // which the callers assert against.
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      if (const HMENU sub = GetSubMenu(menu, i)) return sub;
    }
    return nullptr;
  }
};

TEST(SortCommandTable, RowsSelectTheirSortModesAndOtherCommandsNone) {
  // Has to be an ASSERT: the loop below indexes the table by command offset and would read past
  // the end of a shorter one.
  ASSERT_EQ(SortCommandTable().size(), std::size(kExpectedRows));
  for (const ExpectedRow& expected : kExpectedRows) {
    SCOPED_TRACE(expected.command);
    EXPECT_EQ(SortModeFromCommand(expected.command), expected.mode);
    EXPECT_EQ(SortCommandTable()[expected.command - kFirstSortRowCommand].caption, expected.caption);
  }
  // 2225 and 2280 are the direct neighbours of the range. 10663 does sort by name, but this
  // function knows only the rows; SortModeForCommand covers the other commands.
  for (const UINT outside : {2225u, 2280u, 2300u, 2373u, 10663u}) EXPECT_EQ(SortModeFromCommand(outside), 0) << outside;
}

TEST(SortCommandTable, CommandsGiveTheirModeWithTheCurrentDirection) {
  struct Case {
    UINT command;
    int current;
    int expected;
  };
  // A new key takes the sign of the current mode: 10657 from -3 gives -12. A current mode of 0 has
  // no direction and gives 0, even for row 2277 with its mode 9. The sort button 10655 steps from
  // 5 to 12, -12 to -6, 6 to 7 and 7 to 2, and from an information field such as 1090 it starts
  // again at 2.
  const Case cases[] = {
      {10657, -3, -12}, {10656, -12, 12}, {10658, 12, -12}, {10663, 6, 2},      {10660, -2, -3},
      {10659, 0, 0},    {10655, 7, 2},    {10655, -7, -2},  {10655, 1090, 2},   {10655, -1090, -2},
      {10655, 0, 0},    {10655, 5, 12},   {10655, -12, -6}, {10655, 6, 7},      {2230, -3, -1090},
      {2236, 4, 10},    {10664, -7, -2},  {10667, 3, 7},    {2277, 0, 0},
  };
  for (const Case& c : cases) {
    int mode = 99;
    EXPECT_TRUE(SortModeForCommand(c.command, c.current, &mode)) << c.command;
    EXPECT_EQ(mode, c.expected) << c.command << " from " << c.current;
  }
  // 99 is no result of any case, so the check after the loop proves that a refused command leaves
  // the output untouched.
  int mode = 99;
  for (const UINT none : {2235u, 2280u, 2373u, 10496u}) EXPECT_FALSE(SortModeForCommand(none, 3, &mode)) << none;
  EXPECT_EQ(mode, 99);
}

TEST(SortCommandTable, FindsTheSubmenuAfterTheMarkerAlsoInsideSubmenus) {
  // A plain TEST has no fixture, so it opens the null host that CommandsTest otherwise holds as a
  // member.
  kp::ui::null_host::Scope host;
  const HMENU rows = CreatePopupMenu();
  AppendMenuW(rows, MF_STRING, kSortSubmenuPlaceholder, L"PLACEHOLDER");
  const HMENU sort = CreatePopupMenu();
  AppendMenuW(sort, MF_STRING, 10663, L"Name");
  AppendMenuW(sort, MF_STRING, kSortSubmenuMarker, L"User order");
  AppendMenuW(sort, MF_POPUP, reinterpret_cast<UINT_PTR>(rows), L"Information");
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, 10419, L"Open");
  AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sort), L"Sort");

  HMENU found = nullptr;
  int position = -1;
  // The marker sits inside the "Sort" popup, so a search without descent finds nothing. With
  // descent the holder is that popup, and the position is 2, the item right after the marker at 1.
  EXPECT_EQ(FindSortSubmenu(menu, &found, &position, FALSE), 0);
  ASSERT_EQ(FindSortSubmenu(menu, &found, &position, TRUE), 1);
  EXPECT_EQ(found, sort);
  EXPECT_EQ(position, 2);
  // The marker as the last item, or followed by a sub-menu of something else, finds nothing.
  const HMENU last = CreatePopupMenu();
  AppendMenuW(last, MF_STRING, kSortSubmenuMarker, L"User order");
  EXPECT_EQ(FindSortSubmenu(last, &found, &position, TRUE), 0);
  const HMENU other = CreatePopupMenu();
  AppendMenuW(other, MF_STRING, 10663, L"Name");
  // The marker is now followed by a popup, but one that does not start with the placeholder, so it
  // must not be taken for the sort rows.
  AppendMenuW(last, MF_POPUP, reinterpret_cast<UINT_PTR>(other), L"Other");
  EXPECT_EQ(FindSortSubmenu(last, &found, &position, TRUE), 0);
  // Destroying the two outer menus also frees the popups appended to them.
  DestroyMenu(menu);
  DestroyMenu(last);
}

TEST_F(SortCommands, TheDropDownsSortSubmenuHoldsTheRowsOnce) {
  browser_test::MakePhoto(root_ / "a.jpg", "32x24");
  Open(root_, 1);
  IKdaFolder* folder = folder_.GetFolder();
  const HMENU menu = RowsOfDropDown();
  ASSERT_NE(menu, nullptr);
  FillSortMenu(menu, -1090, folder, TRUE);
  HMENU holder = nullptr;
  int position = 0;
  // Filling removes the placeholder by which the search recognises the sub-menu. That is why the
  // rows are fetched with FirstSubmenu below.
  EXPECT_EQ(FindSortSubmenu(menu, &holder, &position, TRUE), 0) << "the placeholder is gone";
  const HMENU rows = FirstSubmenu(menu);
  ASSERT_NE(rows, nullptr);

  int shownRows = 0;
  for (const ExpectedRow& row : kExpectedRows) {
    wchar_t name[128] = {};
    // Rows whose information field has no name are left out of the menu, so the count is computed.
    // The caption test comes first because modes 9 to 11 would give a negative field number.
    if (row.mode == 0 || row.caption != 0 || KimInfoGetIDAsStringW(row.mode - 999, name, 128) > 1) ++shownRows;
  }
  ASSERT_EQ(GetMenuItemCount(rows), shownRows);
  for (int i = 0; i < GetMenuItemCount(rows); ++i) {
    const UINT id = GetMenuItemID(rows, i);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_DATA | MIIM_ID;
    ASSERT_TRUE(GetMenuItemInfoW(rows, static_cast<UINT>(i), TRUE, &info));
    // Separators have no mode, radio type or check state to compare.
    if (info.fType & MFT_SEPARATOR) continue;
    SCOPED_TRACE(id);
    const int mode = SortModeFromCommand(id);
    EXPECT_EQ(info.dwItemData, id - kFirstSortRowCommand);
    EXPECT_NE(info.fType & MFT_RADIOCHECK, 0u);
    // Compared by command and not by position i, because left-out rows would shift the positions.
    EXPECT_EQ((info.fType & MFT_MENUBREAK) != 0, id == 2253) << "a new column at the 27th row";
    EXPECT_EQ((info.fState & MFS_GRAYED) != 0, folder->CheckSortMode(mode) != S_OK) << "as the folder answers";
    EXPECT_EQ((info.fState & MFS_CHECKED) != 0, mode == 1090) << "the current mode without its sign";
  }
  CString rating;
  rating.LoadStringW(30188);
  // Row 2236 is at index 10 of the table; it is also at position 10 of the menu only as long as
  // none of the ten rows before it is left out.
  EXPECT_EQ(Text(rows, 10), rating.GetString()) << "a row with a caption string";
  wchar_t first[128] = {};
  // Field 4 is 1003 - 999, the mode of the first row, 2226.
  KimInfoGetIDAsStringW(4, first, 128);
  EXPECT_EQ(Text(rows, 0), first) << "a row named by its information field";

  const int filled = GetMenuItemCount(rows);
  FillSortMenu(menu, 2, folder, TRUE);
  EXPECT_EQ(GetMenuItemCount(rows), filled) << "a filled sub-menu is not filled again";
}

TEST_F(SortCommands, RowsAreDisabledWithoutAFolder) {
  const HMENU menu = RowsOfDropDown();
  ASSERT_NE(menu, nullptr);
  // Without a folder to ask about its sort modes the rows are still inserted, but all of them
  // grayed.
  FillSortMenu(menu, 0, nullptr, TRUE);
  const HMENU rows = FirstSubmenu(menu);
  ASSERT_NE(rows, nullptr);
  for (int i = 0; i < GetMenuItemCount(rows); ++i) {
    const UINT state = GetMenuState(rows, static_cast<UINT>(i), MF_BYPOSITION);
    if (!(state & MF_SEPARATOR)) EXPECT_NE(state & MF_GRAYED, 0u) << i;
  }
}

TEST_F(SortCommands, WorkspaceItemsFollowTheMarkerAndAreRebuiltEachTime) {
  KbaSaveRegIntW(kWorkspacesKey, L"count", 12, 0);
  for (int i = 0; i < 12; ++i) {
    if (i == 4) continue;  // a workspace without a stored name shows an empty name
    KbaSaveRegStringW(kp::FormatW(L"%s\\%i", kWorkspacesKey, i).c_str(), L"name", kp::FormatW(L"Space %i", i).c_str(),
                      0);
  }
  const HMENU menu = Keep(CreatePopupMenu());
  AppendMenuW(menu, MF_STRING, 10544, L"Save workspace...");
  AppendMenuW(menu, MF_STRING, kWorkspaceMarker, L"Default workspace");
  // An item left behind the marker must be gone after the first fill, or the count would be 15
  // instead of 14.
  AppendMenuW(menu, MF_STRING, 1600, L"left from before");
  CString alt;
  alt.LoadStringW(30828);
  // The second round proves that the items are replaced: appending would give 26.
  for (int round = 0; round < 2; ++round) {
    FillWorkspaceMenu(menu);
    ASSERT_EQ(GetMenuItemCount(menu), 2 + 12);
    for (int i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(GetMenuItemID(menu, 2 + i), 1524u + i);
      const std::wstring name = i == 4 ? L"" : kp::FormatW(L"Space %i", i);
      // Only the first nine workspaces get a key, Alt+1 to Alt+9. The nameless one at 4 still
      // shows its tab and Alt+5, while index 9 and above show the bare name.
      const std::wstring expected = i < 9 ? kp::FormatW(L"%s\t%s+%i", name.c_str(), alt.GetString(), i + 1) : name;
      EXPECT_EQ(Text(menu, 2 + i), expected);
    }
  }
  // A literal text, because the loop builds its expectation from the same loaded string and would
  // not notice if that string changed.
  EXPECT_EQ(Text(menu, 2), L"Space 0\tAlt+1");

  // Without the marker there is no place for the items, and the menu must stay as it was.
  const HMENU without = Keep(CreatePopupMenu());
  AppendMenuW(without, MF_STRING, 10544, L"Save workspace...");
  FillWorkspaceMenu(without);
  EXPECT_EQ(GetMenuItemCount(without), 1);
}

}  // namespace
