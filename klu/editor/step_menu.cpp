// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/step_menu.h"

#include <cwchar>

#include "platform/ui/menu.h"

namespace {

// The longest item text the menu shows.
constexpr size_t kItemLength = 260;

// Appends the item, starting a new column at every non-zero multiple of the column height.
void AppendStep(HMENU menu, UINT command, const std::wstring& text, UINT state) {
  const int position = GetMenuItemCount(menu);
  const UINT breakColumn = position > 0 && position % kStepMenuColumn == 0 ? MF_MENUBARBREAK : 0;
  AppendMenuW(menu, MF_STRING | state | breakColumn, command, text.c_str());
}

}  // namespace

HMENU BuildStepMenu(const std::vector<std::wstring>& names) {
  const HMENU menu = CreatePopupMenu();
  if (menu == nullptr) return nullptr;
  const bool cut = names.size() > kStepMenuLimit;
  const size_t shown = cut ? kStepMenuLimit - 1 : names.size();
  for (size_t k = 1; k <= shown; ++k) {
    const std::wstring& name = names[k - 1];
    if (name.empty()) continue;
    std::wstring text = std::to_wstring(k) + L". " + name;
    if (text.size() > kItemLength) text.resize(kItemLength);
    AppendStep(menu, static_cast<UINT>(k), text, 0);
  }
  if (cut) AppendStep(menu, 0, L"...", MF_GRAYED);
  return menu;
}
