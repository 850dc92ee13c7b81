// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/menus/run_time_submenus.h"

#include <algorithm>
#include <cwchar>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "kba/kim_info.h"
#include "klu/dialogs/command_table/command_table.h"
#include "klu/shell/presets/preset_list.h"
#include "klu/shell/shell_helpers.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/win/text.h"

namespace {

constexpr UINT kLastUsedText = 31107;
constexpr UINT kNoLabelText = 30169;
constexpr wchar_t kPlaceholder[] = L"PLACEHOLDER";

// Brings the menu back to its placeholder when it was filled before. False when the menu is
// neither the filled submenu nor its placeholder.
bool ResetToPlaceholder(HMENU menu, UINT placeholder, UINT first) {
  if (!menu || GetMenuItemCount(menu) < 1) return false;
  if (GetMenuItemID(menu, 0) == first) {
    while (GetMenuItemCount(menu) > 0) DeleteMenu(menu, 0, MF_BYPOSITION);
    AppendMenuW(menu, MF_STRING, placeholder, kPlaceholder);
  }
  return GetMenuItemCount(menu) == 1 && GetMenuItemID(menu, 0) == placeholder;
}

// The command's text, followed after a tab by its hot key when the command table has one.
std::wstring WithHotkey(const std::wstring& text, UINT command) {
  uint64_t key = 0;
  uint32_t flags = 0;
  wchar_t keyText[256] = {};
  // Any context: these items show the key wherever the command is bound.
  if (CCommandTable::FindHotkey(0, static_cast<int>(command), &key, &flags, kContextAll) &&
      CCommandTable::FormatHotkey(key, flags, keyText, 256) && keyText[0]) {
    return text + L'\t' + keyText;
  }
  return text;
}

void AppendItem(HMENU menu, UINT command, const std::wstring& text) {
  AppendMenuW(menu, MF_STRING, command, text.c_str());
}

}  // namespace

BOOL FillFilterPresetMenu(HMENU menu) {
  if (!ResetToPlaceholder(menu, ID_FILTER_PRESET_PLACEHOLDER, ID_FILTER_PRESET_LAST_USED)) return FALSE;
  DeleteMenu(menu, 0, MF_BYPOSITION);
  AppendItem(menu, ID_FILTER_PRESET_LAST_USED, WithHotkey(LoadText(kLastUsedText), ID_FILTER_PRESET_LAST_USED));
  const std::vector<StoredPreset> stored = LoadPresetList(kFilterPresetKey);
  std::vector<std::pair<std::wstring, UINT>> presets;
  for (size_t i = 0; i < std::min(stored.size(), static_cast<size_t>(kMaxFilterPresetItems)); ++i) {
    presets.emplace_back(stored[i].name, ID_FILTER_PRESET_FIRST + static_cast<UINT>(i));
  }
  // Selection sort: the first smallest remaining name is swapped into each place, with its command.
  for (size_t place = 0; place < presets.size(); ++place) {
    size_t smallest = place;
    for (size_t other = place + 1; other < presets.size(); ++other) {
      if (lstrcmpiW(presets[other].first.c_str(), presets[smallest].first.c_str()) < 0) smallest = other;
    }
    std::swap(presets[place], presets[smallest]);
  }
  for (const auto& [name, command] : presets) AppendItem(menu, command, name);
  return TRUE;
}

BOOL FillColorLabelMenu(HMENU menu) {
  if (!ResetToPlaceholder(menu, ID_COLOR_LABEL_PLACEHOLDER, ID_COLOR_LABEL_NONE)) return FALSE;
  DeleteMenu(menu, 0, MF_BYPOSITION);
  AppendItem(menu, ID_COLOR_LABEL_NONE, WithHotkey(LoadText(kNoLabelText), ID_COLOR_LABEL_NONE));
  sLabelInfo table[kInfoMaxLabels] = {};
  int count = kInfoMaxLabels;
  if (!KimInfoGetLabelInfo(&count, table)) return TRUE;
  for (int i = 0; i < kInfoMaxLabels; ++i) {
    const std::wstring name(table[i].name, wcsnlen(table[i].name, std::size(table[i].name)));
    if (name.empty()) continue;
    const UINT command = ID_COLOR_LABEL_FIRST + static_cast<UINT>(i);
    AppendItem(menu, command, WithHotkey(name, command));
  }
  return TRUE;
}
