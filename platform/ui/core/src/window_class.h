// SPDX-License-Identifier: GPL-3.0-or-later
// The window classes of the process, found by name (case-insensitive) or atom together with
// the registering instance. Classes registered with CS_GLOBALCLASS or a null instance are
// found from every instance.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/user.h"

namespace kp::ui {

struct WindowClass {
  ATOM atom = 0;
  std::wstring name;
  UINT style = 0;
  WNDPROC proc = nullptr;
  int class_extra = 0;
  int window_extra = 0;
  HINSTANCE instance = nullptr;
  HICON icon = nullptr;
  HICON small_icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;
  LPCWSTR menu_name = nullptr;
  std::vector<BYTE> extra;
  int window_count = 0;  // windows made of the class (guarded by the window lock)
};

// The class for CreateWindowEx and GetClassInfo; null with ERROR_CANNOT_FIND_WND_CLASS
// (or ERROR_CLASS_DOES_NOT_EXIST when `for_info`).
std::shared_ptr<WindowClass> FindClass(LPCWSTR name, HINSTANCE instance, bool for_info = false);

// A LONG (size 4) or LONG_PTR (size 8) at a byte offset of a class's or window's extra
// bytes; 0 with ERROR_INVALID_INDEX outside them. Writing answers the previous value.
LONG_PTR ReadExtra(const std::vector<BYTE>& extra, int index, size_t size);
LONG_PTR WriteExtra(std::vector<BYTE>& extra, int index, size_t size, LONG_PTR value);

// Get/SetClassLong(Ptr) for a window's class.
ULONG_PTR ClassLong(HWND hwnd, int index, size_t size);
ULONG_PTR SetClassLong(HWND hwnd, int index, LONG_PTR value, size_t size);

// RegisterWindowMessage: names share the numbers of class atoms (0xC000-0xFFFF).
UINT RegisterMessageName(LPCWSTR name);

}  // namespace kp::ui
