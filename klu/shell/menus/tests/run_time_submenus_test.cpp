// SPDX-License-Identifier: GPL-3.0-or-later
// The filter-preset and colour-label submenus filled from the stored presets and the label
// table: sorting, the item limit, rebuilding, gaps in the label commands, hot-key texts, and
// menus that are neither submenu.
#include "klu/shell/menus/run_time_submenus.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "kba/kim_info.h"
#include "kba/registry.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/tests/resource_module_suite.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/win/format.h"
#include "platform/win/text.h"

namespace {

using Items = std::vector<std::pair<UINT, std::wstring>>;

// Reads the menu back as command and text pairs in display order, so that one comparison covers
// order, commands and hot-key texts.
Items MenuItems(HMENU menu) {
  Items items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    wchar_t text[256] = {};
    GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
    items.emplace_back(GetMenuItemID(menu, i), text);
  }
  return items;
}

HMENU Placeholder(UINT command) {
  const HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, command, L"PLACEHOLDER");
  return menu;
}

std::wstring Text(UINT id) {
  CString text;
  text.LoadStringW(id);
  return std::wstring(text.GetString());
}

// Writes each preset under its index and the number of presets beside them. A shorter list lowers
// the count but leaves the higher-numbered keys in the store, so the count alone makes those
// presets disappear.
void StorePresets(const std::vector<std::wstring>& names) {
  KbaSaveRegIntW(L"Dialogs\\Filter2\\Manager", L"count", static_cast<int>(names.size()), 0);
  for (size_t i = 0; i < names.size(); ++i) {
    KbaSaveRegStringW(kp::FormatW(L"Dialogs\\Filter2\\Manager\\%i", static_cast<int>(i)).c_str(), L"name",
                      names[i].c_str(), 0);
  }
}

class RunTimeSubmenus : public testing::Test {
 protected:
  // Opened once for the whole suite and kept in a static member, as static set-up has no test
  // object to store it in.
  static void SetUpTestSuite() { module_ = resource_module_suite::Open("Software\\KelvoSubmenusTest", "KLURes.res"); }
  static void TearDownTestSuite() { resource_module_suite::Close(module_); }
  void SetUp() override {
    KbaDeleteRegKeyW(nullptr, nullptr);
    CCommandTable::Initialize();
  }
  void TearDown() override {
    for (const HMENU menu : menus_) DestroyMenu(menu);
    CCommandTable::Shutdown(false);
  }
  // Hands the menu straight back so that a creating call can be wrapped in it. TearDown destroys
  // the kept menus, also when a failed ASSERT leaves the test early.
  HMENU Keep(HMENU menu) {
    menus_.push_back(menu);
    return menu;
  }

  static HMODULE module_;
  std::vector<HMENU> menus_;
};
HMODULE RunTimeSubmenus::module_ = nullptr;

// Commands follow the stored index, not the place in the menu: b, A and c are stored as 0, 1 and 2
// and get 3225, 3226 and 3227, so the sorted menu lists 3226, 3225, 3227.
TEST_F(RunTimeSubmenus, PresetsSortedByNameAndRebuiltEachTime) {
  StorePresets({L"b", L"A", L"c"});
  const HMENU menu = Keep(Placeholder(ID_FILTER_PRESET_PLACEHOLDER));
  ASSERT_TRUE(FillFilterPresetMenu(menu));
  // The first item shows the command's default hot key after a tab.
  const Items expected = {{3224, Text(31107) + L"\tShift+Q"}, {3226, L"A"}, {3225, L"b"}, {3227, L"c"}};
  EXPECT_EQ(MenuItems(menu), expected);
  // The menu now starts with 3224 instead of the placeholder, which takes the path that empties a
  // filled menu first.
  ASSERT_TRUE(FillFilterPresetMenu(menu));
  EXPECT_EQ(MenuItems(menu), expected) << "opened twice: rebuilt without duplicates";

  // Without its hot key the first item is the bare text; a preset gone from the store goes.
  uint64_t key = 0;
  uint32_t flags = 0;
  // RemoveHotkey needs the exact key and flags, so they are looked up first.
  ASSERT_NE(CCommandTable::FindHotkey(0, ID_FILTER_PRESET_LAST_USED, &key, &flags, kContextAll), 0);
  ASSERT_TRUE(CCommandTable::RemoveHotkey(ID_FILTER_PRESET_LAST_USED, key, flags));
  StorePresets({L"b", L"A"});
  ASSERT_TRUE(FillFilterPresetMenu(menu));
  EXPECT_EQ(MenuItems(menu), (Items{{3224, Text(31107)}, {3226, L"A"}, {3225, L"b"}}));
}

// The limit applies to the stored order before sorting. If it came after, the lowest names would
// be shown, and those are stored last here.
TEST_F(RunTimeSubmenus, AtMostNinetyNinePresetsTheFirstByIndex) {
  std::vector<std::wstring> names;
  // Names run against the index: index 0 is "Preset 149" and index 98 is "Preset 051", with
  // command 3225 + 98 = 3323.
  for (int i = 0; i < 150; ++i) names.push_back(kp::FormatW(L"Preset %03d", 149 - i));
  names[3] = L"";  // a preset without a name sorts first
  StorePresets(names);
  const HMENU menu = Keep(Placeholder(ID_FILTER_PRESET_PLACEHOLDER));
  ASSERT_TRUE(FillFilterPresetMenu(menu));
  const Items items = MenuItems(menu);
  // 99 presets and the last-used item. The nameless preset at index 3 keeps its command, 3225 + 3
  // = 3228.
  ASSERT_EQ(items.size(), 100u);
  EXPECT_EQ(items[1], (std::pair<UINT, std::wstring>{3228, L""}));
  EXPECT_EQ(items[2], (std::pair<UINT, std::wstring>{3323, L"Preset 051"})) << "index 98 is the last shown";
  EXPECT_EQ(items[99], (std::pair<UINT, std::wstring>{3225, L"Preset 149"}));
}

// Unnamed labels get no item, yet the others do not move up: indexes 0, 2 and 9 give 1925, 1927
// and 1934.
TEST_F(RunTimeSubmenus, NamedLabelsKeepTheirIndexInTheCommand) {
  sLabelInfo table[kInfoMaxLabels] = {};
  std::wcsncpy(table[0].name, L"Red", 63);
  std::wcsncpy(table[2].name, L"Blue", 63);
  std::wcsncpy(table[9].name, L"Last", 63);
  ASSERT_TRUE(KimInfoSetLabelInfo(kInfoMaxLabels, table));
  const HMENU menu = Keep(Placeholder(ID_COLOR_LABEL_PLACEHOLDER));
  // Each item shows its command's default hot key; the tenth label has none.
  for (int open = 0; open < 2; ++open) {
    // The first pass fills the placeholder, the second refills a menu that is already filled and
    // must give the same items.
    ASSERT_TRUE(FillColorLabelMenu(menu));
    EXPECT_EQ(MenuItems(menu), (Items{{1924, Text(30169) + L"\tShift+Alt+0"},
                                      {1925, L"Red\tShift+Alt+1"},
                                      {1927, L"Blue\tShift+Alt+3"},
                                      {1934, L"Last"}}));
  }
}

TEST_F(RunTimeSubmenus, OtherMenusAreLeftAlone) {
  StorePresets({L"a"});
  const HMENU other = Keep(CreatePopupMenu());
  AppendMenuW(other, MF_STRING, 100, L"Open");
  const HMENU twoItems = Keep(Placeholder(ID_FILTER_PRESET_PLACEHOLDER));
  // A matching first item is not enough: with a second item the count is 2, and the menu is
  // refused.
  AppendMenuW(twoItems, MF_STRING, 101, L"More");
  const HMENU empty = Keep(CreatePopupMenu());
  const HMENU labels = Keep(Placeholder(ID_COLOR_LABEL_PLACEHOLDER));
  const HMENU presets = Keep(Placeholder(ID_FILTER_PRESET_PLACEHOLDER));
  // Covers a foreign command, a placeholder with company, an empty menu and the other submenu's
  // placeholder. The last matters because every opening submenu is offered to both functions.
  for (const HMENU menu : {other, twoItems, empty, labels}) {
    const Items before = MenuItems(menu);
    EXPECT_FALSE(FillFilterPresetMenu(menu));
    EXPECT_EQ(MenuItems(menu), before);
  }
  for (const HMENU menu : {other, twoItems, empty, presets}) {
    const Items before = MenuItems(menu);
    EXPECT_FALSE(FillColorLabelMenu(menu));
    EXPECT_EQ(MenuItems(menu), before);
  }
  EXPECT_FALSE(FillFilterPresetMenu(nullptr));
  EXPECT_FALSE(FillColorLabelMenu(nullptr));
}

}  // namespace
