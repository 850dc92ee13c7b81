// SPDX-License-Identifier: GPL-3.0-or-later
// The tool bar layouts: default lists with their separators tidied, a bar stored by stable
// command number and read back with the sqlite3 program, older or broken stored layouts, the
// bars that a full save writes, a layout handed to a tool bar control, and the open windows
// (stand-ins registered with the coordinator) told of changes.
#include "klu/shell/toolbars/toolbar_layouts.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/browser/command_numbers.h"
#include "klu/controls/bars/tests/hive_values.h"
#include "klu/controls/theme/theme_manager.h"
#include "klu/shell/options/options_record.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

// Keeps the stored layouts below a registry root of its own. The root must be set before the keys
// are deleted, otherwise the deletion would strike the normal root. What a test saves stays until
// the next SetUp removes it.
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
    // The layout pointer is not checked, so this may only be called for a bar number that has a
    // layout; 14, for example, has none.
    return layouts.GetLayout(bar)->items;
  }
};

TEST_F(ToolBarLayoutsTest, ListsParseAndSeparatorRunsCollapse) {
  // The number after the slash is the item type, and without one the item is a plain button.
  // Separators at both ends go, and the two in the middle become one.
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
  // Makes sure that the two numbers differ for this command, otherwise the comparison above would
  // also pass if the command itself were stored.
  EXPECT_NE(HelpTopicFromCommand(10386), 10386);

  CToolBarLayouts again;
  again.Init();
  EXPECT_EQ(Items(1, again), custom);
  EXPECT_FALSE(again.IsVisible(1));
  // Saved under another base key and loaded from there.
  layouts.Save(1, L"Other");
  CToolBarLayouts other;
  other.Init();
  // Init has already read the custom layout from the usual key. Going back to the defaults first
  // proves that the items found afterwards come from the other key.
  other.ResetToDefaults(1);
  other.Load(1, L"Other");
  EXPECT_EQ(Items(1, other), custom);
}

TEST_F(ToolBarLayoutsTest, OlderVersionsGiveTheDefaultsAndBrokenItemsAreSkipped) {
  // Version 2 is not the current 3, so the stored item list is ignored, but the visibility is
  // still taken over.
  const wchar_t* key = L"ToolBars11\\EditorMain";
  KbaSaveRegIntW(key, L"version", 2, 0);
  KbaSaveRegBOOLW(key, L"bVisible", FALSE, 0);
  KbaSaveRegIntW(key, L"count", 1, 0);
  KbaSaveRegIntW(key, L"0_id", HelpTopicFromCommand(10386), 0);
  const wchar_t* user = L"ToolBars11\\EditorUser";
  KbaSaveRegIntW(user, L"version", 3, 0);
  KbaSaveRegIntW(user, L"count", 3, 0);
  // An id of -1 names no command, so item 0 is skipped and the two after it are kept. The
  // separator now comes first and stays there: loading does not tidy separators.
  KbaSaveRegIntW(user, L"0_id", -1, 0);
  KbaSaveRegIntW(user, L"1_id", 0, 0);
  KbaSaveRegIntW(user, L"1_type", 2, 0);
  KbaSaveRegIntW(user, L"2_id", HelpTopicFromCommand(10420), 0);
  KbaSaveRegIntW(user, L"2_type", 1, 0);
  CToolBarLayouts layouts;
  layouts.Init();
  CToolBarLayouts defaults;
  // Reset without Init, so nothing stored is read and these are the built-in items.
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
    // The default of -1 shows that nothing was written. Bars 0 to 6 get version 3, the fixed ones
    // after them get no entry at all.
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
    // The index has to be set before ApplyTo, which picks the layout by it. The inner block lets
    // the bar go before its parent window is destroyed and the theme released.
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

// A module window showing bars: writes down what it was asked, as "name:Show(bar,flag)" or
// "name:Refresh(bar,a,b)".
class BarWindow : public CWnd, public CToolBarLayoutsClient {
 public:
  BarWindow(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  void RefreshToolBar(int bar, int argument1, int argument2) override {
    log_.push_back(name_ + ":Refresh(" + std::to_string(bar) + "," + std::to_string(argument1) + "," +
                   std::to_string(argument2) + ")");
  }
  void ShowToolBar(int bar, BOOL show) override {
    log_.push_back(name_ + ":Show(" + std::to_string(bar) + "," + std::to_string(show) + ")");
    // Runs after the entry is written, so a test can change the set of windows in the middle of a
    // round.
    if (on_told) on_told();
  }
  std::function<void()> on_told;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class ToolBarWindowsTest : public ToolBarLayoutsTest {
 protected:
  void SetUp() override {
    ToolBarLayoutsTest::SetUp();
    SetShellObjects({nullptr, &coordinator_, nullptr, nullptr});
    layouts_.Init();
    layouts_.SetModuleTabSet(&tabSet_);
    coordinator_.AddBrowser(&browser_);
    coordinator_.AddBrowser(&plain_);  // shows no bars: never asked
    coordinator_.AddEditor(&editor1_);
    coordinator_.AddEditor(&editor2_);
    coordinator_.AddViewer(&viewer_);
    coordinator_.AddVectorEditor(&vector_);
  }
  void TearDown() override {
    SetShellObjects({});
    ToolBarLayoutsTest::TearDown();
  }

  std::vector<std::string> log_;
  CKluCoordinator coordinator_;
  CToolBarLayouts layouts_;
  BarWindow tabSet_{"tabs", log_}, browser_{"browser", log_}, editor1_{"editor1", log_}, editor2_{"editor2", log_},
      viewer_{"viewer", log_}, vector_{"vector", log_};
  CWnd plain_;
};

TEST_F(ToolBarWindowsTest, ALayoutOrVisibilityChangeReachesTheWindowsOfThatBar) {
  struct Case {
    int bar;
    std::vector<std::string> layout, visible;
  };
  // Bars 0 and 1 belong to the tab set, 2 to the browser, 4 and 12 to the editors and 11 to the
  // viewer. Bar 12 passes on its visibility but no layout change. Bars 8 and 13 and the unknown 14
  // reach nobody, and the vector editor appears in no case.
  const Case cases[] = {
      {0, {"tabs:Refresh(0,0,0)"}, {"tabs:Show(0,0)"}},
      {1, {"tabs:Refresh(1,0,0)"}, {"tabs:Show(1,0)"}},
      {2, {"browser:Refresh(2,0,0)"}, {"browser:Show(2,0)"}},
      {4, {"editor1:Refresh(4,0,0)", "editor2:Refresh(4,0,0)"}, {"editor1:Show(4,0)", "editor2:Show(4,0)"}},
      {12, {}, {"editor1:Show(12,0)", "editor2:Show(12,0)"}},
      {11, {"viewer:Refresh(11,0,0)"}, {"viewer:Show(11,0)"}},
      {8, {}, {}},
      {13, {}, {}},
      {14, {}, {}},
  };
  const std::vector<SExtToolBarEntry> items = {{1, 10386, TBI_BUTTON}};
  for (const Case& c : cases) {
    log_.clear();
    layouts_.SetLayout(c.bar, items);
    EXPECT_EQ(log_, c.layout) << c.bar;
    log_.clear();
    layouts_.SetVisible(c.bar, FALSE);
    EXPECT_EQ(log_, c.visible) << c.bar;
    EXPECT_FALSE(layouts_.IsVisible(c.bar));
  }
  EXPECT_EQ(Items(4, layouts_), items);
}

TEST_F(ToolBarWindowsTest, ARefreshAsksEveryModuleWindowAndAResetOfOneBarNone) {
  // An explicit refresh does not look at which window owns the bar: bar 3 is an editor bar, yet
  // the tab set, browser and viewer are asked too. The vector editor is not.
  layouts_.Refresh(3, 1, 0);
  const std::vector<std::string> all = {"tabs:Refresh(3,1,0)", "browser:Refresh(3,1,0)", "editor1:Refresh(3,1,0)",
                                        "editor2:Refresh(3,1,0)", "viewer:Refresh(3,1,0)"};
  EXPECT_EQ(log_, all);
  log_.clear();
  // This is a refresh of bar 0 with 1 as first argument and the given value, here 7, as second.
  layouts_.RefreshBrowseMain(7);
  EXPECT_EQ(log_.front(), "tabs:Refresh(0,1,7)");
  EXPECT_EQ(log_.size(), all.size());

  // One bar reset: the open editors keep their old bar until refreshed.
  log_.clear();
  // The bar is emptied first, so that finding items afterwards proves the reset. This change is
  // itself announced to the editors, hence the second clearing of the log.
  layouts_.SetLayout(3, {});
  log_.clear();
  layouts_.ResetToDefaults(3);
  EXPECT_TRUE(log_.empty());
  EXPECT_FALSE(Items(3, layouts_).empty());

  // Resetting or loading every bar refreshes every window once, for all bars.
  const std::vector<std::string> everything = {"tabs:Refresh(-1,0,0)", "browser:Refresh(-1,0,0)",
                                               "editor1:Refresh(-1,0,0)", "editor2:Refresh(-1,0,0)",
                                               "viewer:Refresh(-1,0,0)"};
  layouts_.ResetToDefaults(-1);
  EXPECT_EQ(log_, everything);
  log_.clear();
  layouts_.Load(-1, nullptr);
  EXPECT_EQ(log_, everything);

  // A window that goes while the others are told is skipped.
  log_.clear();
  // The first editor removes the second while the round is still going on. The round therefore has
  // to check that a window is still registered before telling it, or it would reach one that has
  // gone.
  editor1_.on_told = [this] { coordinator_.RemoveEditor(&editor2_); };
  layouts_.SetVisible(5, TRUE);
  EXPECT_EQ(log_, std::vector<std::string>{"editor1:Show(5,1)"});
  log_.clear();
  // The action runs again and removes an editor that is no longer registered, which must do no
  // harm.
  layouts_.SetVisible(5, FALSE);
  EXPECT_EQ(log_, std::vector<std::string>{"editor1:Show(5,0)"});
}

}  // namespace
