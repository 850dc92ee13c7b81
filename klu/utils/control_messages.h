// SPDX-License-Identifier: GPL-3.0-or-later
// One-line wrappers that create a child window and send texts to list and combo controls
// (each answers what the control answers), and the taking of a window's queued messages.
#pragma once

#include "platform/win/types.h"

// A window with no extended style.
HWND CreateChildWindow(const wchar_t* className, const wchar_t* title, DWORD style, int x, int y, int width, int height,
                       HWND parent, UINT id, HINSTANCE instance, void* param);

LRESULT ComboAddString(HWND combo, const wchar_t* text);
LRESULT ComboInsertString(HWND combo, int index, const wchar_t* text);
LRESULT ComboSelectString(HWND combo, int start, const wchar_t* text);
LRESULT ComboFindString(HWND combo, int start, const wchar_t* text);
LRESULT ListAddString(HWND list, const wchar_t* text);
LRESULT ListFindStringExact(HWND list, int start, const wchar_t* text);
LRESULT ListGetText(HWND list, int index, wchar_t* buffer);
// Inserts an item with the text at index; its index, or -1.
LRESULT ListViewInsertItem(HWND listView, int index, const wchar_t* text);
// The text of an item's column into buffer of size characters; its length.
int ListViewGetItemText(HWND listView, int item, int subItem, wchar_t* buffer, int size);

// Removes the window's first waiting message in [first, last] into `taken`; false when none
// waits. The quit request, which every look at the queue may answer, is put back, so that
// taking one kind of message never swallows the program's end.
bool TakeQueuedMessage(HWND window, UINT first, UINT last, MSG* taken);
