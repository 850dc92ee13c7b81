// SPDX-License-Identifier: GPL-3.0-or-later
// The tool bar layouts: default lists with their separators tidied, a bar stored by stable
// command number and read back with the sqlite3 program, older or broken stored layouts, the
// bars that a full save writes, and a layout handed to a tool bar control.
#include "klu/shell/toolbars/toolbar_layouts.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/browser/command_numbers.h"
#include "klu/controls/bars/tests/hive_values.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

class ToolBarLayoutsTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoToolBarLayoutsTest");
    KbaDeleteRegKeyRecursiveW(L"ToolBars11", 0);
    KbaDeleteRegKeyRecursiveW(L"Other", 0);
  }
  void TearDown() override { KbaDone(); }
  static std::vector<SExtToolBarEntry> Items(int bar, const CToolBarLayouts& layouts) {
    return layouts.GetLayout(bar)->items;
  }
};

TEST_F(ToolBarLayoutsTest, ListsParseAndSeparatorRunsCollapse) {
  std::vector<SExtToolBarEntry> items = ParseToolBarList("| 10386 | | 10420/8 |");
  CleanUpSeparators(&items);
  const std::vector<SExtToolBarEntry> expected = {
      {1, 0, TBI_SEPARATOR}, {1, 10386, TBI_BUTTON}, {1, 0, TBI_SEPARATOR}, {1, 10420, TBI_BUTTONTEXT}};
  EXPECT_EQ(items, expected);
  items = ParseToolBarList("| |");
  CleanUpSeparators(&items);
  EXPECT_TRUE(items.empty());

  CToolBarLayouts layouts;
  layouts.Init();
  EXPECT_EQ(Items(4, layouts), ParseToolBarList("10349/7 10350 10351 10348"));
  EXPECT_TRUE(Items(12, layouts).empty());
  EXPECT_EQ(Items(0, layouts).size(), 16u);
  EXPECT_TRUE(layouts.IsVisible(13));
  EXPECT_FALSE(layouts.IsVisible(14));
  EXPECT_EQ(layouts.GetLayout(14), nullptr);
  // The available lists end with a group -1 entry; fixed bars have none.
  const SExtToolBarEntry* zoom = layouts.GetAvailableCommands(4);
  ASSERT_NE(zoom, nullptr);
  int count = 0;
  while (zoom[count].group != -1) ++count;
  EXPECT_EQ(count, 8);
  EXPECT_EQ(layouts.GetAvailableCommands(7), nullptr);
}

TEST_F(ToolBarLayoutsTest, ABarIsStoredByStableNumberAndReadBack) {
  CToolBarLayouts layouts;
  layouts.Init();
  const std::vector<SExtToolBarEntry> custom = {{1, 10386, TBI_BUTTON}, {1, 0, TBI_SEPARATOR}, {1, 10413, 9}};
  layouts.SetLayout(1, custom);
  layouts.SetVisible(1, FALSE);
  layouts.Save(1, nullptr);
  const std::map<std::string, int> expected = {
      {"bVisible", 0}, {"version", 3}, {"count", 3}, {"0_id", HelpTopicFromCommand(10386)}, {"0_type", 1},
      {"1_id", 0},     {"1_type", 2},  {"2_id", HelpTopicFromCommand(10413)}, {"2_type", 9}};
  EXPECT_EQ(StoredDwords("ToolBars11", "BrowseUser"), expected);
  EXPECT_NE(HelpTopicFromCommand(10386), 10386);

  CToolBarLayouts again;
  again.Init();
  EXPECT_EQ(Items(1, again), custom);
  EXPECT_FALSE(again.IsVisible(1));
  // Saved under another base key and loaded from there.
  layouts.Save(1, L"Other");
  CToolBarLayouts other;
  other.Init();
  other.ResetToDefaults(1);
  other.Load(1, L"Other");
  EXPECT_EQ(Items(1, other), custom);
}

TEST_F(ToolBarLayoutsTest, OlderVersionsGiveTheDefaultsAndBrokenItemsAreSkipped) {
  const wchar_t* key = L"ToolBars11\\EditorMain";
  KbaSaveRegIntW(key, L"version", 2, 0);
  KbaSaveRegBOOLW(key, L"bVisible", FALSE, 0);
  KbaSaveRegIntW(key, L"count", 1, 0);
  KbaSaveRegIntW(key, L"0_id", HelpTopicFromCommand(10386), 0);
  const wchar_t* user = L"ToolBars11\\EditorUser";
  KbaSaveRegIntW(user, L"version", 3, 0);
  KbaSaveRegIntW(user, L"count", 3, 0);
  KbaSaveRegIntW(user, L"0_id", -1, 0);
  KbaSaveRegIntW(user, L"1_id", 0, 0);
  KbaSaveRegIntW(user, L"1_type", 2, 0);
  KbaSaveRegIntW(user, L"2_id", HelpTopicFromCommand(10420), 0);
  KbaSaveRegIntW(user, L"2_type", 1, 0);
  CToolBarLayouts layouts;
  layouts.Init();
  CToolBarLayouts defaults;
  defaults.ResetToDefaults(3);
  EXPECT_EQ(Items(3, layouts), Items(3, defaults));
  EXPECT_FALSE(layouts.IsVisible(3));
  const std::vector<SExtToolBarEntry> kept = {{1, 0, TBI_SEPARATOR}, {1, 10420, TBI_BUTTON}};
  EXPECT_EQ(Items(5, layouts), kept);
}

TEST_F(ToolBarLayoutsTest, SavingAllWritesOnlyTheCustomisableBars) {
  CToolBarLayouts layouts;
  layouts.Init();
  layouts.Save(-1, nullptr);
  for (int bar = 0; bar < kToolBarCount; ++bar) {
    const std::wstring key = layouts.GetLayout(bar)->key.GetString();
    EXPECT_EQ(KbaLoadRegIntW(key.c_str(), L"version", -1, -10, 10, 0), bar <= 6 ? 3 : -1) << bar;
  }
}

TEST_F(ToolBarLayoutsTest, AToolBarTakesTheLayoutOfItsBarNumber) {
  kp::ui::null_host::Scope host;
  theThemeManager.Initialize(3, 0, 100, 0);
  CToolBarLayouts layouts;
  layouts.Init();
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"Parent", WS_POPUP, 0, 0, 600, 100, nullptr, nullptr));
  {
    CExtToolBarCtrl bar;
    bar.nLayoutIndex = 4;
    ASSERT_TRUE(bar.Create(&parent, nullptr));
    layouts.ApplyTo(&bar);
    EXPECT_EQ(bar.Entries(), Items(4, layouts));
    EXPECT_EQ(bar.GetItemGroup(), 1);
    EXPECT_NE(bar.GetToolButton(10350), nullptr);
  }
  parent.DestroyWindow();
  theThemeManager.Release();
}

}  // namespace
