// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/dialogs/customize/customize_lists.h"

#include <algorithm>

#include "klu/controls/theme/theme_manager.h"
#include "klu/dialogs/command_table/command_table.h"

namespace {

// Rows are as high as the theme's dialog font needs, at least 20 pixels.
void SetRowHeight(CExtListCtrl& list) {
  // A font height of 12 gives 16 and is raised to 20; a height of 24 gives 28.
  const int size = std::max(theThemeManager.GetDialogFontHeight() + 4, 20);
  list.SetItemSize(size, size);
}

}  // namespace

// The command number itself is stored in the data pointer, so there is nothing behind it to free,
// and RowCommand reverses the cast. Just the rows of depth 0 start expanded.
ExtListItem* NewCommandRow(const wchar_t* text, int depth, bool group, int command) {
  ExtListItem* row = NewExtListItem(text);
  row->file = new CString(text);
  row->level = depth;
  row->head = group ? 1 : 0;
  row->expanded = depth == 0 ? 1 : 0;
  row->data = reinterpret_cast<void*>(static_cast<intptr_t>(command));
  return row;
}

int RowCommand(const ExtListItem* row) {
  return row != nullptr ? static_cast<int>(reinterpret_cast<intptr_t>(row->data)) : 0;
}

CMenuListCtrl::CMenuListCtrl() {
  SetRowHeight(*this);
  EnableKeyboardFocus(TRUE);
  EnableGroups(TRUE);
  EnableCheckBoxes(TRUE);
}

void CMenuListCtrl::ToggleCheck(int index) {
  const ExtListItem* row = GetItem(index);
  if (row == nullptr || row->head) return;
  // The base class turns the box over first, so that the state read afterwards is the new one.
  // Submenu rows never get here, having no command to show or hide.
  CExtListCtrl::ToggleCheck(index);
  CCommandTable::SetVisible(RowCommand(row), GetItemCheck(index) == 1);
}

// The box sits one row height left of the row's indent; groups have none.
RECT CMenuListCtrl::GetCheckBoxRect(int index) const {
  const ExtListItem* row = GetItem(index);
  if (row == nullptr || row->head) return RECT{};
  const RECT bounds = GetItemRect(index);
  // With rowHeight 20, level 2 and a row whose left is 0, top 40 and bottom 60, cell is 20 and the
  // box is {23, 43, 36, 56}; GetIconRect puts the icon next to it, from 40 to 60.
  const int cell = bounds.left + rowHeight * (row->level - 1);
  return RECT{cell + 3, bounds.top + 3, cell + rowHeight - 4, bounds.bottom - 4};
}

RECT CMenuListCtrl::GetIconRect(int index) const {
  const ExtListItem* row = GetItem(index);
  if (row == nullptr) return RECT{};
  RECT cell = GetItemRect(index);
  cell.left += rowHeight * row->level;
  cell.right = cell.left + rowHeight;
  return cell;
}

CKeyboardListCtrl::CKeyboardListCtrl() {
  SetRowHeight(*this);
  EnableKeyboardFocus(TRUE);
  EnableGroups(TRUE);
}

CHotKeyListCtrl::CHotKeyListCtrl() { EnableKeyboardFocus(TRUE); }

CHotKeyListCtrl::~CHotKeyListCtrl() {
  // The row data is held as a plain void*, so the HotkeyRow objects are deleted here under their
  // own type; SetItemData hands back the old pointer and leaves null in its place.
  for (int i = 0; i < GetItemCount(); ++i) delete static_cast<HotkeyRow*>(SetItemData(i, nullptr));
}

void CHotKeyListCtrl::AddKey(const wchar_t* text, uint64_t key, uint32_t flags) {
  ExtListItem* row = NewExtListItem(text);
  row->file = new CString(text);
  // Owned by this class and freed in Clear or the destructor, so rows should be emptied through
  // Clear.
  row->data = new HotkeyRow{key, flags};
  AddItem(row, FALSE, FALSE);
}

void CHotKeyListCtrl::Clear() {
  for (int i = 0; i < GetItemCount(); ++i) delete static_cast<HotkeyRow*>(SetItemData(i, nullptr));
  DeleteAllItems();
}

// The pointer is valid until the next Clear; callers test it for null.
const HotkeyRow* CHotKeyListCtrl::KeyAt(int index) const { return static_cast<const HotkeyRow*>(GetItemData(index)); }

void CHotKeyListCtrl::DrawItemLabel(HDC dc, int index, BOOL selected, BOOL enabled, const RECT* rect) {
  const HotkeyRow* key = KeyAt(index);
  const bool fixed = key != nullptr && (key->flags & kHotkeyFixed) != 0;
  CExtListCtrl::DrawItemLabel(dc, index, selected, fixed ? FALSE : enabled, rect);
}
