// SPDX-License-Identifier: GPL-3.0-or-later
// The update walk over a menu and its sub-menus (handlers that enable, check, rename and
// remove items; commands without any handler greyed; items that open sub-menus kept as they
// are), the same walk when a bar's menu opens, and the tidying of separators.
#include "klu/dialogs/command_table/menu_commands.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "klu/controls/menus/ext_menu.h"
#include "klu/controls/theme/theme_manager.h"
#include "platform/ui/afx/afxframe.h"
#include "platform/ui/host_null.h"
#include "platform/ui/user.h"

namespace {

// The fixture builds one menu with two sub-menus and a window whose message map answers some of
// its commands. The update walk runs over it, either called directly or set off by opening a
// pop-up for a bar, and both ways are held to the same expected state. Handlers change the menu
// while the walk is under way, so positions afterwards differ from those at the start. A separate
// test feeds short separator layouts to the tidying and reads the result back as text.
constexpr UINT kOpen = 100, kChecked = 101, kRenamed = 102, kRemoved = 103, kNoHandler = 104, kCommandOnly = 105,
               kInner = 200, kInnerGrey = 201, kOff = 300;

class Owner : public CWnd {
 public:
  void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
  void OnUpdateRenamed(CCmdUI* ui) { ui->SetText(L"Renamed"); }
  // Removes the very item it is called for while the walk is still going. The next item slides
  // into the freed position: Removed sits at 2 and Renamed? at 3, so Renamed? ends up at 2, and a
  // walk that simply stepped on to 3 would miss it. The cast holds only as long as the walk passes
  // a CMenuCmdUI.
  void OnUpdateRemoved(CCmdUI* ui) {
    auto* menu = static_cast<CMenuCmdUI*>(ui);
    RemoveMenu(menu->m_hMenu, ui->m_nIndex, MF_BYPOSITION);
  }
  void OnUpdateOpen(CCmdUI* ui) { ui->Enable(TRUE); }
  void OnUpdateInner(CCmdUI* ui) { ui->Enable(TRUE); }
  // Changes the state, the check mark and the text together, so that any of the three leaking to
  // the item that opens this sub-menu would show there.
  void OnUpdateOff(CCmdUI* ui) {
    ui->Enable(FALSE);
    ui->SetCheck(1);
    ui->SetText(L"Off");
  }
  // The body can stay empty, because the entry in the message map is what keeps the item enabled.
  void OnCommandOnly() {}

  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(Owner, CWnd)
ON_UPDATE_COMMAND_UI(kOpen, OnUpdateOpen)
ON_UPDATE_COMMAND_UI(kChecked, OnUpdateChecked)
ON_UPDATE_COMMAND_UI(kRenamed, OnUpdateRenamed)
ON_UPDATE_COMMAND_UI(kRemoved, OnUpdateRemoved)
ON_UPDATE_COMMAND_UI(kInner, OnUpdateInner)
ON_UPDATE_COMMAND_UI(kOff, OnUpdateOff)
ON_COMMAND(kCommandOnly, OnCommandOnly)
END_MESSAGE_MAP()

std::wstring Text(HMENU menu, int index) {
  wchar_t text[64] = {};
  GetMenuStringW(menu, static_cast<UINT>(index), text, 64, MF_BYPOSITION);
  return text;
}

// For an item that opens a sub-menu the high byte of the result is the number of entries in it, so
// callers mask out the bits they need.
UINT State(HMENU menu, int index) { return GetMenuState(menu, static_cast<UINT>(index), MF_BYPOSITION); }

class MenuCommands : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(owner_.CreateEx(0, nullptr, L"Owner", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    sub_ = CreatePopupMenu();
    AppendMenuW(sub_, MF_STRING | MF_GRAYED, kInner, L"Inner");
    AppendMenuW(sub_, MF_STRING, kInnerGrey, L"Inner grey");
    // Nine items go in, at positions 0 to 8. The walk removes the one at 2, so each later item is
    // checked one position lower: No handler moves from 5 to 4.
    menu_ = CreatePopupMenu();
    AppendMenuW(menu_, MF_STRING | MF_GRAYED, kOpen, L"Open");
    AppendMenuW(menu_, MF_STRING, kChecked, L"Checked");
    AppendMenuW(menu_, MF_STRING, kRemoved, L"Removed");
    AppendMenuW(menu_, MF_STRING, kRenamed, L"Renamed?");
    AppendMenuW(menu_, MF_SEPARATOR, 0, nullptr);
    AppendMenuW(menu_, MF_STRING, kNoHandler, L"No handler");
    AppendMenuW(menu_, MF_STRING, kCommandOnly, L"Command only");
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(sub_), L"More");
    // A sub-menu whose first command is greyed, checked and renamed by its handler.
    off_ = CreatePopupMenu();
    AppendMenuW(off_, MF_STRING, kOff, L"First");
    AppendMenuW(off_, MF_STRING, kInner, L"Second");
    AppendMenuW(menu_, MF_POPUP, reinterpret_cast<UINT_PTR>(off_), L"Later");
  }
  void TearDown() override {
    // Destroying a menu also destroys the sub-menus attached to it, so sub_ and off_ get no call
    // of their own.
    DestroyMenu(menu_);
    owner_.DestroyWindow();
  }
  void ExpectUpdated() {
    // A failure here leaves only this helper, before the checks below read shifted positions; the
    // calling test goes on.
    ASSERT_EQ(GetMenuItemCount(menu_), 8);
    EXPECT_EQ(State(menu_, 0) & MF_GRAYED, 0u) << "enabled by its handler";
    EXPECT_NE(State(menu_, 1) & MF_CHECKED, 0u);
    EXPECT_EQ(Text(menu_, 2), L"Renamed") << "the item after the removed one is updated too";
    EXPECT_NE(State(menu_, 4) & MF_GRAYED, 0u) << "no handler at all";
    EXPECT_EQ(State(menu_, 5) & MF_GRAYED, 0u) << "a command handler keeps it enabled";
    EXPECT_EQ(State(sub_, 0) & MF_GRAYED, 0u);
    EXPECT_NE(State(sub_, 1) & MF_GRAYED, 0u);
    // The items that open the sub-menus stay reachable, whatever their first commands show.
    EXPECT_NE(State(off_, 0) & MF_GRAYED, 0u);
    EXPECT_NE(State(off_, 0) & MF_CHECKED, 0u);
    for (int index : {6, 7}) EXPECT_EQ(State(menu_, index) & (MF_GRAYED | MF_CHECKED), 0u) << index;
    EXPECT_EQ(Text(menu_, 7), L"Later");
  }

  // Declared before owner_, so the host exists before the window object and outlives it.
  kp::ui::null_host::Scope host_;
  Owner owner_;
  HMENU menu_ = nullptr, sub_ = nullptr, off_ = nullptr;
};

TEST_F(MenuCommands, TheWalkRunsTheHandlersOfEveryItemAndSubMenu) {
  UpdateMenuCommands(menu_, owner_.m_hWnd);
  ExpectUpdated();
  // These two calls have no expectation of their own: a missing menu or window must simply be put
  // up with.
  UpdateMenuCommands(nullptr, owner_.m_hWnd);
  UpdateMenuCommands(menu_, nullptr);
}

TEST_F(MenuCommands, ABarsMenuIsUpdatedWhenItOpens) {
  theThemeManager.Initialize(3, 0, 100, 0);
  // The mark is set on an item without a handler, so that the check for a cleared mark below has
  // something to prove. Checked must still end up checked by its handler, so the clearing has to
  // come before the handlers run.
  CheckMenuItem(menu_, kNoHandler, MF_BYCOMMAND | MF_CHECKED);
  CExtMenuMaster master;  // serving a bar: not in pop-up mode
  master.SetOwner(owner_.m_hWnd);
  CExtMenuPopup level;
  const RECT anchor{0, 0, 10, 10};
  ASSERT_TRUE(level.Create(owner_.m_hWnd, &master, &anchor, menu_, TRUE, FALSE, TRUE, TRUE, FALSE));
  ExpectUpdated();
  EXPECT_EQ(State(menu_, 4) & MF_CHECKED, 0u) << "a bar's menu starts unchecked";
  EXPECT_FALSE(level.IsUpdating());
  level.DestroyWindow();
  theThemeManager.Release();
}

TEST(RemoveExtraSeparators, LeavesNoSeparatorFirstLastOrTwiceInARow) {
  struct Case {
    std::string layout;  // 's' a separator, 'i' an item, 'p' a sub-menu of eight items
    std::string expected;
  };
  const Case cases[] = {
      {"siissiis", "iisii"}, {"ss", ""}, {"iss", "i"}, {"", ""}, {"isi", "isi"}, {"ssissis", "isi"},
      // A sub-menu's state holds its item count, which is no separator mark.
      {"pip", "pip"}, {"spsps", "psp"},
  };
  for (const Case& c : cases) {
    const HMENU menu = CreatePopupMenu();
    UINT id = 1;
    for (char kind : c.layout) {
      if (kind == 's') {
        AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
      } else if (kind == 'p') {
        // The number eight matters: the count sits in the high byte of the item's state, and 8
        // shifted left by 8 bits is 0x800, the same bit as MF_SEPARATOR.
        const HMENU sub = CreatePopupMenu();
        for (UINT item = 0; item < 8; ++item) AppendMenuW(sub, MF_STRING, 100 + item, L"y");
        AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), L"p");
      } else {
        AppendMenuW(menu, MF_STRING, id++, L"x");
      }
    }
    RemoveExtraSeparators(menu);
    std::string layout;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
      // The sub-menu test has to come first, since a p item with eight entries has the
      // MF_SEPARATOR bit set and would otherwise be read as s.
      layout += GetSubMenu(menu, i) ? 'p' : (State(menu, i) & MF_SEPARATOR) ? 's' : 'i';
    }
    EXPECT_EQ(layout, c.expected) << c.layout;
    DestroyMenu(menu);
  }
}

}  // namespace
