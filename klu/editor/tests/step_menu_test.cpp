// SPDX-License-Identifier: GPL-3.0-or-later
// The undo and redo drop-downs' menu: numbered items with the step counts as commands, empty
// names left out with their numbers kept, columns of 27, and a long history cut to 53 steps
// and a greyed "...".
#include "klu/editor/step_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/menu.h"

namespace {

std::wstring ItemText(HMENU menu, int position) {
  wchar_t text[300] = {};
  GetMenuStringW(menu, static_cast<UINT>(position), text, 300, MF_BYPOSITION);
  return text;
}

std::vector<std::wstring> Names(size_t count) {
  std::vector<std::wstring> names;
  for (size_t i = 1; i <= count; ++i) names.push_back(L"Step " + std::to_wstring(i));
  return names;
}

struct MenuCase {
  const char* what;
  std::vector<std::wstring> names;
  int items;                   // items in the menu
  int lastCommand;             // the last item's command
  std::wstring lastText;       // and its text
  std::vector<int> breaks;     // the positions that start a column
};

TEST(StepMenu, NumbersTheStepsInColumnsAndCutsALongHistory) {
  const MenuCase cases[] = {
      {"an empty name keeps its number", {L"Crop", L"", L"Brush"}, 2, 3, L"3. Brush", {}},
      {"54 steps: two full columns", Names(54), 54, 54, L"54. Step 54", {27}},
      {"55 steps: 53 and the ellipsis", Names(55), 54, 0, L"...", {27}},
      {"a long name is cut", {std::wstring(300, L'x')}, 1, 1, L"1. " + std::wstring(257, L'x'), {}},
  };
  for (const MenuCase& c : cases) {
    const HMENU menu = BuildStepMenu(c.names);
    ASSERT_NE(menu, nullptr) << c.what;
    ASSERT_EQ(GetMenuItemCount(menu), c.items) << c.what;
    EXPECT_EQ(GetMenuItemID(menu, c.items - 1), static_cast<UINT>(c.lastCommand)) << c.what;
    EXPECT_EQ(ItemText(menu, c.items - 1), c.lastText) << c.what;
    std::vector<int> breaks;
    for (int i = 0; i < c.items; ++i) {
      if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_MENUBARBREAK) breaks.push_back(i);
    }
    EXPECT_EQ(breaks, c.breaks) << c.what;
    const bool greyed = (GetMenuState(menu, static_cast<UINT>(c.items - 1), MF_BYPOSITION) & MF_GRAYED) != 0;
    EXPECT_EQ(greyed, c.lastCommand == 0) << c.what;
    DestroyMenu(menu);
  }
}

}  // namespace
