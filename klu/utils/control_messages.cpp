// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/control_messages.h"

#include "platform/ui/combobox.h"
#include "platform/ui/list_view.h"
#include "platform/ui/listbox.h"
#include "platform/ui/user.h"

namespace {

LRESULT SendText(HWND control, UINT message, int index, const wchar_t* text) {
  return SendMessageW(control, message, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text));
}

}  // namespace

HWND CreateChildWindow(const wchar_t* className, const wchar_t* title, DWORD style, int x, int y, int width, int height,
                       HWND parent, UINT id, HINSTANCE instance, void* param) {
  return CreateWindowExW(0, className, title, style, x, y, width, height, parent,
                         reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), instance, param);
}

LRESULT ComboAddString(HWND combo, const wchar_t* text) { return SendText(combo, CB_ADDSTRING, 0, text); }

LRESULT ComboInsertString(HWND combo, int index, const wchar_t* text) {
  return SendText(combo, CB_INSERTSTRING, index, text);
}

LRESULT ComboSelectString(HWND combo, int start, const wchar_t* text) {
  return SendText(combo, CB_SELECTSTRING, start, text);
}

LRESULT ComboFindString(HWND combo, int start, const wchar_t* text) {
  return SendText(combo, CB_FINDSTRING, start, text);
}

LRESULT ListAddString(HWND list, const wchar_t* text) { return SendText(list, LB_ADDSTRING, 0, text); }

LRESULT ListFindStringExact(HWND list, int start, const wchar_t* text) {
  return SendText(list, LB_FINDSTRINGEXACT, start, text);
}

LRESULT ListGetText(HWND list, int index, wchar_t* buffer) { return SendText(list, LB_GETTEXT, index, buffer); }

LRESULT ListViewInsertItem(HWND listView, int index, const wchar_t* text) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = index;
  item.pszText = const_cast<wchar_t*>(text);
  return SendMessageW(listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

int ListViewGetItemText(HWND listView, int item, int subItem, wchar_t* buffer, int size) {
  LVITEMW request{};
  request.iSubItem = subItem;
  request.pszText = buffer;
  request.cchTextMax = size;
  return static_cast<int>(
      SendMessageW(listView, LVM_GETITEMTEXTW, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&request)));
}

bool TakeQueuedMessage(HWND window, UINT first, UINT last, MSG* taken) {
  if (!PeekMessageW(taken, window, first, last, PM_REMOVE)) return false;
  if (taken->message != WM_QUIT) return true;
  PostQuitMessage(static_cast<int>(taken->wParam));
  return false;
}
