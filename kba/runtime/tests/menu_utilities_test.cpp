// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kba/menus.h"
#include "platform/ui/menu.h"

namespace {

// One item of a menu as text: "-" a separator, ">" and the items of a pop-up in brackets, or
// the command id.
std::string Describe(HMENU menu) {
  std::string text;
  for (int position = 0; position < GetMenuItemCount(menu); ++position) {
    if (!text.empty()) text += ' ';
    if (const HMENU popup = GetSubMenu(menu, position)) {
      text += ">[" + Describe(popup) + "]";
    } else if (GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION) & MF_SEPARATOR) {
      text += '-';
    } else {
      text += std::to_string(GetMenuItemID(menu, position));
    }
  }
  return text;
}

// Builds a menu from the same notation: numbers are commands, "-" separators, "[" opens a
// pop-up and "]" closes it.
HMENU Build(const std::vector<std::string>& items, size_t& at) {
  const HMENU menu = CreatePopupMenu();
  while (at < items.size()) {
    const std::string item = items[at++];
    if (item == "]") break;
    if (item == "-") {
      AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    } else if (item == "[") {
      AppendMenuW(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(Build(items, at)), L"sub");
    } else {
      AppendMenuW(menu, MF_STRING, static_cast<UINT_PTR>(std::stoi(item)), L"item");
    }
  }
  return menu;
}

HMENU Build(const std::vector<std::string>& items) {
  size_t at = 0;
  return Build(items, at);
}

TEST(MenuUtilities, OrphanedSeparatorsGoAtEveryLevel) {
  struct Case {
    std::vector<std::string> items;
    const char* kept;
  } const cases[] = {
      {{"-", "-", "1", "-", "-", "2"}, "- 1 - 2"},  // the last of a leading run remains
      {{"1", "-", "2", "-"}, "1 - 2"},
      {{"-", "1"}, "1"},
      {{"1", "[", "-", "2", "-", "-", "3", "-", "]"}, "1 >[2 - 3]"},
  };
  for (const Case& c : cases) {
    const HMENU menu = Build(c.items);
    Kba::MenuDeleteOrphanedSeparators(menu);
    EXPECT_EQ(Describe(menu), c.kept);
    DestroyMenu(menu);
  }
}

TEST(MenuUtilities, EmptySubmenusGoFromTheInsideOut) {
  const HMENU menu = Build({"1", "[", "[", "]", "]", "[", "2", "]", "[", "]"});
  Kba::MenuDeleteEmptySubmenus(menu);
  EXPECT_EQ(Describe(menu), "1 >[2]");
  DestroyMenu(menu);
}

// Grayed means both state bits, disabled and gray, as MFS_GRAYED has them.
TEST(MenuUtilities, OnlyGrayedItemsAreDeleted) {
  const HMENU menu = Build({"1", "2", "3"});
  EnableMenuItem(menu, 2, MF_BYCOMMAND | MF_GRAYED | MF_DISABLED);
  EnableMenuItem(menu, 3, MF_BYCOMMAND | MF_DISABLED);
  EXPECT_EQ(Kba::MenuDeleteIfDisabled(menu, 3), 0);
  EXPECT_EQ(Kba::MenuDeleteIfDisabled(menu, 1), 0);
  EXPECT_NE(Kba::MenuDeleteIfDisabled(menu, 2), 0);
  EXPECT_EQ(Kba::MenuDeleteIfDisabled(menu, 9), 0);
  EXPECT_EQ(Describe(menu), "1 3");
  DestroyMenu(menu);
}

// The new ids may cover old ones (here 7 and 8): each item still gets its own id back.
TEST(MenuUtilities, RenumberedMenuComesBackWithTheChosenCommand) {
  const HMENU menu = Build({"7", "[", "8", "-", "30", "]", "40"});
  UINT next = 8;
  Kba::tagSafeMenu* record = Kba::SafeMenuMake(menu, next, 0);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(next, 12u);
  EXPECT_EQ(Describe(menu), "8 >[9 - 10] 11");
  UINT chosen = 10;
  EXPECT_EQ(Kba::SafeMenuRestore(record, &chosen), 1);
  EXPECT_EQ(chosen, 30u);
  EXPECT_EQ(Describe(menu), "7 >[8 - 30] 40");

  next = 100;
  record = Kba::SafeMenuMake(menu, next, 0);
  UINT foreign = 55;
  EXPECT_EQ(Kba::SafeMenuRestore(record, &foreign), 1);
  EXPECT_EQ(foreign, 0u);
  EXPECT_EQ(Kba::SafeMenuRestore(nullptr, &foreign), 0);
  EXPECT_EQ(Kba::SafeMenuMake(nullptr, next, 0), nullptr);
  DestroyMenu(menu);
}

}  // namespace
