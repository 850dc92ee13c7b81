// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/browser/commands/sort_commands.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "kba/kim_info.h"
#include "kba/registry.h"
#include "platform/ui/afx/afxstr.h"
#include "platform/win/format.h"

namespace {

// A row of the information field `mode - 999`, and the separator.
constexpr SortCommandRow Info(uint32_t mode) { return {0, 0, mode - 999}; }
constexpr SortCommandRow kSeparator{0, 0, 0};

// A row's index decides its command: index 0 is 2226 and index 51, with the caption 30196, is
// 2277. Separators take up a command too, so adding or removing a row shifts the commands of the
// rows after it.
constexpr SortCommandRow kRows[] = {
    Info(1003), Info(1008), Info(1004), Info(1007), Info(1090), Info(1106), Info(1091), Info(1005), Info(1000),
    kSeparator,
    {30188, 10, 0}, Info(1098), Info(1099), Info(1100), Info(1054), Info(1052), Info(1053), Info(1089),
    {30192, 11, 0},
    kSeparator,
    Info(1015), Info(1016), Info(1020), Info(1022), Info(1026), Info(1079), Info(1014), Info(1060), Info(1018),
    Info(1080), Info(1019), Info(1021), Info(1017), Info(1023), Info(1024), Info(1032), Info(1025), Info(1033),
    Info(1027), Info(1028), Info(1029), Info(1030), Info(1031),
    kSeparator,
    Info(1034), Info(1035), Info(1036), Info(1076), Info(1078), Info(1077),
    kSeparator,
    {30196, 9, 0}, Info(1084), Info(1085),
};
// SortModeFromCommand checks only the command range before it indexes kRows, so the table must
// have exactly one row per command.
static_assert(std::size(kRows) == kLastSortRowCommand - kFirstSortRowCommand + 1);

// The sort rows start a new menu column at this entry and its multiples.
constexpr size_t kRowsPerColumn = 27;
constexpr int kRowTextLength = 128;
// The key cycle of the sort button, by key.
constexpr int kKeyCycle[][2] = {{2, 3}, {3, 4}, {4, 5}, {5, 12}, {12, 6}, {6, 7}, {7, 2}};

bool IsSeparatorRow(const SortCommandRow& row) { return row.caption == 0 && row.specialMode == 0 && row.infoField == 0; }

std::wstring RowText(const SortCommandRow& row) {
  if (row.caption != 0) {
    CString text;
    text.LoadStringW(row.caption);
    return text.GetString();
  }
  // Zeroed, so the text reads as empty if the call writes nothing, and InsertRow then leaves the
  // row out.
  wchar_t text[kRowTextLength] = {};
  KimInfoGetIDAsStringW(row.infoField, text, kRowTextLength);
  return text;
}

// Steps to the following key and keeps the sign: -5 gives -12, and -7 wraps to -2. A mode outside
// the cycle, such as 1004, starts again at 2, and mode 0 stays 0 because its direction is 0.
int NextSortKey(int mode) {
  const int direction = SortDirection(mode);
  for (const auto& step : kKeyCycle) {
    if (std::abs(mode) == step[0]) return step[1] * direction;
  }
  return 2 * direction;
}

// The fixed keys of the key commands.
struct KeyCommand {
  UINT command;
  int key;
};
// 10663 and 10664 share the key 2. 10667 is also the number of the marker that FindSortSubmenu
// looks for.
constexpr KeyCommand kKeyCommands[] = {{10663, 2}, {10660, 3}, {10659, 4}, {10666, 5},
                                       {10662, 6}, {10667, 7}, {10657, 12}, {10664, 2}};

void InsertRow(HMENU menu, UINT position, size_t index, int currentMode, IKdaFolder* folder) {
  const SortCommandRow& row = kRows[index];
  // Of the 54 rows only index 27 meets this, since 0 is excluded and the next multiple is past the
  // end.
  const UINT column = index > 0 && index % kRowsPerColumn == 0 ? MFT_MENUBREAK : 0;
  MENUITEMINFOW info{};
  info.cbSize = sizeof(info);
  if (IsSeparatorRow(row)) {
    info.fMask = MIIM_FTYPE;
    info.fType = MFT_SEPARATOR | column;
    InsertMenuItemW(menu, position, TRUE, &info);
    return;
  }
  std::wstring text = RowText(row);
  // Leaving a row out does not renumber the others, because wID comes from the table index and not
  // from the menu position.
  if (text.empty()) return;
  const int mode = SortModeOfRow(row);
  const bool refused = !folder || FAILED(folder->CheckSortMode(mode));
  info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_DATA | MIIM_STATE | MIIM_STRING;
  info.fType = MFT_STRING | MFT_RADIOCHECK | column;
  info.wID = kFirstSortRowCommand + static_cast<UINT>(index);
  info.dwItemData = index;
  // The current mode carries the direction as its sign while the rows are unsigned, so -1003
  // checks the row of 1003.
  info.fState = (refused ? MFS_GRAYED : MFS_ENABLED) | (mode == std::abs(currentMode) ? MFS_CHECKED : 0);
  info.dwTypeData = text.data();
  InsertMenuItemW(menu, position, TRUE, &info);
}

}  // namespace

std::span<const SortCommandRow> SortCommandTable() { return kRows; }

int SortModeOfRow(const SortCommandRow& row) {
  if (row.specialMode != 0) return static_cast<int>(row.specialMode);
  if (row.infoField != 0) return 999 + static_cast<int>(row.infoField);
  return 0;
}

int SortModeFromCommand(UINT command) {
  // Tested before the subtraction, which would wrap for a smaller unsigned command and index
  // outside the table.
  if (command < kFirstSortRowCommand || command > kLastSortRowCommand) return 0;
  return SortModeOfRow(kRows[command - kFirstSortRowCommand]);
}

int SortDirection(int mode) { return mode > 0 ? 1 : mode < 0 ? -1 : 0; }

int SortKeyOfCommand(UINT command) {
  for (const KeyCommand& key : kKeyCommands) {
    if (key.command == command) return key.key;
  }
  return 0;
}

BOOL SortModeForCommand(UINT command, int current, int* mode) {
  const int direction = SortDirection(current);
  // A key command keeps the current direction: 10660 with the current mode -2 gives -3. With the
  // current mode 0 the result is 0 and the answer is still TRUE.
  if (const int key = SortKeyOfCommand(command); key != 0) {
    *mode = key * direction;
    return TRUE;
  }
  switch (command) {
    case 10656:
      *mode = std::abs(current);
      return TRUE;
    case 10658:
      *mode = -std::abs(current);
      return TRUE;
    case 10655:
      *mode = NextSortKey(current);
      return TRUE;
  }
  return SortRowOrder(command, current, mode);
}

BOOL SortRowOrder(UINT command, int current, int* order) {
  const int row = SortModeFromCommand(command);
  // The output stays untouched on FALSE, so callers have to test the result before using it.
  if (row == 0) return FALSE;
  *order = row * SortDirection(current);
  return TRUE;
}

int FindSortSubmenu(HMENU menu, HMENU* found, int* position, BOOL recursive) {
  const int count = GetMenuItemCount(menu);
  for (int index = 0; index < count; ++index) {
    const HMENU sub = GetSubMenu(menu, index);
    if (sub == nullptr && GetMenuItemID(menu, index) == kSortSubmenuMarker) {
      if (index + 1 == count) return 0;
      const HMENU next = GetSubMenu(menu, index + 1);
      // A marker without this placeholder behind it does not end the search; the loop goes on to
      // the following items.
      if (next && GetMenuItemID(next, 0) == kSortSubmenuPlaceholder) {
        *found = menu;
        *position = index + 1;
        return 1;
      }
    } else if (sub != nullptr && recursive && FindSortSubmenu(sub, found, position, recursive)) {
      return 1;
    }
  }
  return 0;
}

void FillSortMenu(HMENU menu, int currentMode, IKdaFolder* folder, BOOL recurse) {
  HMENU holder = nullptr;
  int position = 0;
  // Deleting the placeholder is what ends this loop, as the search accepts only a sub-menu that
  // starts with it. For the same reason a second call adds no rows.
  while (FindSortSubmenu(menu, &holder, &position, recurse)) {
    const HMENU sub = GetSubMenu(holder, position);
    for (size_t index = 0; index < std::size(kRows); ++index) {
      // With the placeholder as the sub-menu's only item at first, count minus one is its place,
      // so each row goes in just before it and the table order is kept.
      InsertRow(sub, static_cast<UINT>(GetMenuItemCount(sub) - 1), index, currentMode, folder);
    }
    DeleteMenu(sub, kSortSubmenuPlaceholder, MF_BYCOMMAND);
  }
}

void FillWorkspaceMenu(HMENU menu) {
  int marker = -1;
  for (int index = 0; index < GetMenuItemCount(menu); ++index) {
    if (GetSubMenu(menu, index) == nullptr && GetMenuItemID(menu, index) == kWorkspaceMarker) marker = index;
  }
  // The items after the marker are then deleted from one fixed position, as the rest move up each
  // time; refilling therefore leaves no duplicates.
  if (marker < 0) return;
  while (GetMenuItemCount(menu) > marker + 1) DeleteMenu(menu, static_cast<UINT>(marker + 1), MF_BYPOSITION);
  CString prefix;
  prefix.LoadStringW(30828);
  // Identifiers past the browser's workspace range would reach other commands: the first 100 show.
  const int count = std::min(KbaLoadRegIntW(kWorkspacesKey, L"count", 0, 0, INT32_MAX, 0), kMaxWorkspaceItems);
  for (int i = 0; i < count; ++i) {
    const std::wstring key = kp::FormatW(L"%s\\%i", kWorkspacesKey, i);
    wchar_t* stored = KbaLoadRegStringW(key.c_str(), L"name", L"", 0);
    const std::wstring name = stored ? stored : L"";
    // Freed only now, after name has taken its own copy of the characters.
    KbaFreeLoadedStringW(stored);
    // The tab sets the shortcut apart from the name. Index 8 gets the digit 9, and from index 9 on
    // there is no single digit left.
    const std::wstring text = i < 9 ? kp::FormatW(L"%s\t%s+%i", name.c_str(), prefix.GetString(), i + 1) : name;
    AppendMenuW(menu, MF_STRING, kFirstWorkspaceCommand + static_cast<UINT>(i), text.c_str());
  }
}
