// SPDX-License-Identifier: GPL-3.0-or-later
// The browser's menus built from the real language module: the context menus with their items'
// states from the enabling rules, the default item and the applications of one selected file,
// the completion of pop-ups (sort rows once, plug-in placeholders), the context menu's choices
// (a sort row, an application started with a hostile file name, any other command), and the
// back and forward drop-downs over real folders.
#include "klu/browser/commands/browser_menus.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "klu/browser/commands/command_rules.h"
#include "klu/browser/commands/sort_commands.h"
#include "klu/browser/commands/tests/commands_fixture.h"
#include "platform/ui/afx/afxframe.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;

// A browser window whose update requests go through the enabling rules; the commands without
// a rule have handlers of their own, so they stay enabled.
class Target : public CWnd, public IBrowserCommandProbe {
 public:
  // Stands in for the operations' test modes: a command passes only if the test has put it into
  // allowed, so each test decides what can be cut, copied or renamed.
  bool TestCommand(UINT command) override { return allowed.count(command) != 0; }
  bool AcceptsSortMode(int mode) override { return mode != 0; }
  // Answers the three kinds of message the menus cause. An update request goes to the rules and
  // returns FALSE when none applies; a real command is recorded in commands, which the tests
  // compare afterwards.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* info) override {
    if (code == CN_UPDATE_COMMAND_UI) return ApplyBrowserCommandUpdate(static_cast<CCmdUI*>(extra), state, *this);
    // With info set, the framework only asks whether a handler exists. TRUE keeps commands without
    // a rule enabled, and returning before the push_back keeps the question out of the recorded
    // commands.
    if (code == CN_COMMAND && info != nullptr) return TRUE;
    if (code == CN_COMMAND) commands.push_back(id);
    return code == CN_COMMAND;
  }

  SelectionCaps caps;
  BrowserCommandState state;
  std::set<UINT> allowed;
  std::vector<UINT> commands;
};

// The capabilities of an ordinary writable JPEG picture, used both for the folder's items and for
// the selected ones.
constexpr uint32_t kPhoto = item_caps::kFilePath | item_caps::kAnswersFlags | item_caps::kImageType1 | item_caps::kMetadataReadable |
                            item_caps::kMetadataWritableName | item_caps::kJpegName | item_caps::kFile;

// Lookup by command also reaches into sub-menus, which lets a test read the sort commands from the
// top menu.
UINT StateOf(HMENU menu, UINT command) { return GetMenuState(menu, command, MF_BYCOMMAND); }
bool Greyed(HMENU menu, UINT command) { return (StateOf(menu, command) & MF_GRAYED) != 0; }
std::wstring Text(HMENU menu, int index) {
  wchar_t text[256] = {};
  GetMenuStringW(menu, static_cast<UINT>(index), text, 256, MF_BYPOSITION);
  return text;
}
// Reads the expected caption from the string resources, so the comparison does not depend on the
// wording.
std::wstring String(UINT id) {
  CString text;
  text.LoadStringW(id);
  return text.GetString();
}
// Stops one short of the end because the answer is the item behind the marker. The result is null
// as well when that item has no sub-menu.
HMENU SubmenuAfter(HMENU menu, UINT marker) {
  for (int i = 0; i + 1 < GetMenuItemCount(menu); ++i) {
    if (GetMenuItemID(menu, i) == marker) return GetSubMenu(menu, i + 1);
  }
  return nullptr;
}

class BrowserMenus : public commands_test::CommandsTest {
 protected:
  void SetUp() override {
    CommandsTest::SetUp();
    ASSERT_TRUE(target_.CreateEx(0, nullptr, L"Browser", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    // The state only points to the capabilities, so what Select writes into caps later is seen by
    // the rules without setting this again.
    target_.state.caps = &target_.caps;
    target_.state.folderOpen = true;
    // Size is key 3 and the minus sign means descending, which the checks on 10660 and 10658 rely
    // on.
    target_.state.sortMode = -3;
    target_.state.viewMode = 4;
  }
  void TearDown() override {
    // The window goes first, while what the base fixture set up still exists.
    target_.DestroyWindow();
    CommandsTest::TearDown();
  }
  // capsAll keeps the picture's capabilities even for 0, as the folder still has items when none
  // is selected. A count of 2 gives a selection that is not single.
  void Select(int count) {
    target_.caps.capsAll = kPhoto;
    target_.caps.capsSelected = count > 0 ? kPhoto : 0;
    target_.state.hasSelection = count > 0;
    target_.state.singleSelection = count == 1;
  }
  // Keep receives the root and not the returned menu, because the root is the handle that the
  // builder passes out separately.
  HMENU Context(int selected, bool viewer, const std::vector<FileApplication>& applications = {}) {
    HMENU root = nullptr;
    const HMENU menu = BuildContextMenu(selected, viewer, applications, target_.m_hWnd, &root);
    Keep(root);
    return menu;
  }

  Target target_;
};

TEST_F(BrowserMenus, TheContextMenuOfASelectionShowsTheRulesStates) {
  Select(1);
  // Copy, open, edit and rename pass their test mode. Cut, paste and delete are left out, so the
  // checks below expect them greyed.
  target_.allowed = {10386, 10419, 10029, 10434};
  const HMENU menu = Context(1, false);
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), kOpenInEditorCommand);
  struct Expected {
    UINT command;
    bool greyed;
  };
  const Expected items[] = {
      {10419, false}, {10029, false}, {10114, false},  // open, edit, view
      {10391, true},  {10386, false}, {10420, true},   // cut refused, copy allowed, nothing to paste
      {10387, true},  {10434, false}, {10393, true},   // copy to, rename, delete
      {10424, true},                                   // the system's properties: no counterpart
  };
  for (const Expected& item : items) EXPECT_EQ(Greyed(menu, item.command), item.greyed) << item.command;
  // The sort sub-menu inside: descending by size is the current order.
  EXPECT_NE(StateOf(menu, 10660) & MF_CHECKED, 0u);
  EXPECT_NE(StateOf(menu, 10658) & MF_CHECKED, 0u);
  EXPECT_EQ(StateOf(menu, 10656) & MF_CHECKED, 0u);

  // The same builder with the viewer flag set moves the default item from the editor to the
  // viewer.
  EXPECT_EQ(GetMenuDefaultItem(Context(2, true), FALSE, 0), kOpenInViewerCommand);
}

TEST_F(BrowserMenus, ApplicationsOfOneSelectedFileOnly) {
  Select(1);
  const std::vector<FileApplication> applications = {{L"Painter", L"/usr/bin/true"}, {L"Viewer", L"/usr/bin/true"}};
  const HMENU one = Context(1, false, applications);
  const int count = GetMenuItemCount(one);
  ASSERT_GE(count, 2);
  EXPECT_NE(GetMenuState(one, static_cast<UINT>(count - 2), MF_BYPOSITION) & MF_SEPARATOR, 0u);
  EXPECT_EQ(Text(one, count - 1), String(kApplicationsCaption));
  const HMENU sub = GetSubMenu(one, count - 1);
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(GetMenuItemCount(sub), 2);
  // The application commands count up from 1824 in list order, so Viewer, the second entry, is
  // 1825.
  EXPECT_EQ(GetMenuItemID(sub, 0), 1824u);
  EXPECT_EQ(Text(sub, 1), L"Viewer");
  EXPECT_FALSE(Greyed(sub, 1825));

  Select(2);
  const HMENU two = Context(2, false, applications);
  EXPECT_EQ(GetSubMenu(two, GetMenuItemCount(two) - 1), nullptr) << "two selected items: no applications";
}

TEST_F(BrowserMenus, NothingSelectedGivesTheFolderMenuWhoseSortRowsFillOnce) {
  Select(0);
  const HMENU menu = Context(0, false);
  ASSERT_NE(menu, nullptr);
  // The value -1 is how GetMenuDefaultItem reports that no item is the default.
  EXPECT_EQ(GetMenuDefaultItem(menu, FALSE, 0), static_cast<UINT>(-1));
  EXPECT_TRUE(Greyed(menu, 10391)) << "no cut without a selection";
  EXPECT_NE(StateOf(menu, 10499) & MF_CHECKED, 0u) << "thumbnails, the view mode 4";

  HMENU sort = nullptr;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // The sort pop-up is recognised by the marker inside it, so the test does not depend on its
    // position in the folder menu.
    if (const HMENU sub = GetSubMenu(menu, i); sub && SubmenuAfter(sub, kSortSubmenuMarker)) sort = sub;
  }
  ASSERT_NE(sort, nullptr);
  const HMENU rows = SubmenuAfter(sort, kSortSubmenuMarker);
  // Building the context menu leaves the placeholder in place; the rows come only when the pop-up
  // is completed.
  ASSERT_EQ(GetMenuItemID(rows, 0), kSortSubmenuPlaceholder);
  const BrowserPopupState popup{1090, folder_.GetFolder(), nullptr, L"", target_.m_hWnd};
  CompleteBrowserPopup(sort, popup);
  const int filled = GetMenuItemCount(rows);
  // A lower bound and not the 54 rows of the table, because rows without a text are left out.
  EXPECT_GT(filled, 40);
  EXPECT_EQ(GetMenuItemID(rows, 0), kFirstSortRowCommand);
  EXPECT_TRUE(Greyed(rows, 2226)) << "no folder open";
  // The first completion removed the placeholder, so this one finds nothing to fill and the count
  // has to stay the same.
  CompleteBrowserPopup(sort, popup);
  EXPECT_EQ(GetMenuItemCount(rows), filled);
}

TEST_F(BrowserMenus, PluginPlaceholdersBecomeTheirItems) {
  CKLUPlugins_MenuItemArray plugins(3);
  plugins[0].name = L"Scan";
  plugins[0].kind = CKLUPlugins_MenuItem::kAcquire;
  plugins[1].name = L"Upload";
  plugins[1].kind = CKLUPlugins_MenuItem::kPublish;
  plugins[2].name = L"Camera";
  plugins[2].kind = CKLUPlugins_MenuItem::kAcquire;
  // Makes a fresh menu for each language, since the insertion replaces the placeholders and a used
  // menu could not be filled again.
  auto popup = [&] {
    const HMENU menu = Keep(CreatePopupMenu());
    AppendMenuW(menu, MF_STRING, 10007, L"Acquire");
    AppendMenuW(menu, MF_STRING, kAcquirePluginPlaceholder, L"PLACEHOLDER");
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu, MF_STRING, kPublishPluginPlaceholder, L"PLACEHOLDER");
    return menu;
  };
  // Separators appear as 0 in the list, so the expected vectors check their places too.
  auto ids = [](HMENU menu) {
    std::vector<UINT> list;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) list.push_back(GetMenuItemID(menu, i));
    return list;
  };
  const HMENU english = popup();
  // For .US the acquire placeholder goes without a replacement, while the publish placeholder
  // waits for InsertModuleItems.
  InsertPluginItems(english, plugins, L".US");
  EXPECT_EQ(ids(english), (std::vector<UINT>{10007, 0, kPublishPluginPlaceholder})) << "the acquire items stay hidden";
  InsertModuleItems(english, plugins);
  // A plug-in's command is 3324 plus its index in the whole array, not among its own kind: Upload
  // has index 1 and gets 3325.
  EXPECT_EQ(ids(english), (std::vector<UINT>{10007, 0, 3325}));
  EXPECT_EQ(Text(english, 2), L"Upload");

  const HMENU czech = popup();
  InsertPluginItems(czech, plugins, L".cz");
  // Scan and Camera, indexes 0 and 2, become 3324 and 3326, with a separator between them and
  // 10007.
  EXPECT_EQ(ids(czech), (std::vector<UINT>{10007, 0, 3324, 3326, 0, kPublishPluginPlaceholder}));
  EXPECT_EQ(Text(czech, 3), L"Camera");
}

TEST_F(BrowserMenus, ContextMenuChoices) {
  struct Case {
    UINT command;
    int current;
    bool row;
    int order;
  };
  // 2230 is row 4 with the mode 1090, so -3 gives -1090 and 0 gives 0 but still counts as a row.
  // 2277 has the special mode 9. 2235 is a separator, 2280 is past the last row and 10663 is a key
  // command, so all three are refused.
  const Case cases[] = {{2230, 0, true, 0}, {2230, -3, true, -1090}, {2277, 5, true, 9}, {2235, 3, false, 0},
                        {2280, 3, false, 0}, {10663, 3, false, 0}};
  for (const Case& c : cases) {
    int order = 0;
    EXPECT_EQ(SortRowOrder(c.command, c.current, &order), c.row) << c.command;
    EXPECT_EQ(order, c.order) << c.command;
  }

  // A sort row sets the real folder's order; any other command goes to the browser window.
  std::ofstream(root_ / "a.txt") << "a";
  Open(root_, 1);
  folder_.SetSortOrder(-3);
  // The first row has the mode 1003 and the folder sorts descending, so the order becomes -1003.
  RunContextMenuChoice(2226, target_.m_hWnd, folder_, {}, nullptr);
  EXPECT_EQ(folder_.GetSortOrder(), -1003);
  RunContextMenuChoice(10391, target_.m_hWnd, folder_, {}, nullptr);
  // 0 means that no item was chosen, and the list below shows that nothing was sent for it.
  RunContextMenuChoice(0, target_.m_hWnd, folder_, {}, nullptr);
  EXPECT_EQ(target_.commands, std::vector<UINT>{10391});

  // An application gets the first selected file as one argument, however it is named.
  const fs::path program = root_ / "record";
  const fs::path record = root_ / "arguments";
  // The script writes its argument count and first argument to a temporary name and then renames
  // it, so the file the test waits for is complete as soon as it exists.
  std::ofstream(program) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" << record.string() << ".tmp'\nmv '"
                         << record.string() << ".tmp' '" << record.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  const std::string hostile = (root_ / "my \"photo\" $(touch pwned) & x.jpg").string();
  // 1825 picks the second application. Had the first one been started, /bin/false would write no
  // record and the wait would fail.
  RunContextMenuChoice(1825, target_.m_hWnd, folder_, {{L"None", L"/bin/false"}, {L"Record", Wide(program)}},
                       kp::Utf8ToWide(hostile).c_str());
  // The program runs as a process of its own, so its record may appear only after the call has
  // returned.
  ASSERT_TRUE(browser_test::WaitUntil([&] { return fs::exists(record); }));
  std::ifstream in(record);
  std::string count, argument;
  std::getline(in, count);
  std::getline(in, argument);
  EXPECT_EQ(count, "1");
  EXPECT_EQ(argument, hostile);
  // Had a shell expanded the name, touch would have created this file in its working directory;
  // two likely places are checked.
  EXPECT_FALSE(fs::exists("/pwned"));
  EXPECT_FALSE(fs::exists(root_ / "pwned"));
}

TEST_F(BrowserMenus, HistoryDropDownsListNineEntries) {
  // Twelve folders leave the last one, 11, open and at least eleven behind it, more than the nine
  // the menu may list.
  for (int i = 0; i < 12; ++i) {
    fs::create_directories(root_ / std::to_string(i));
    Open(root_ / std::to_string(i), 0);
  }
  EXPECT_EQ(BuildHistoryMenu(folder_.History(), false), nullptr) << "nothing ahead";
  const HMENU back = Keep(BuildHistoryMenu(folder_.History(), true));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(GetMenuItemCount(back), 9);
  for (int n = 0; n < 9; ++n) {
    // The command is the number of steps back, counted from 1, while GetBackText counts from 0.
    EXPECT_EQ(GetMenuItemID(back, n), static_cast<UINT>(n + 1));
    EXPECT_EQ(Text(back, n), folder_.History().GetBackText(n));
  }
  EXPECT_EQ(Text(back, 0), L"10");
}

}  // namespace
