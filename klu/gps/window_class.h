// SPDX-License-Identifier: GPL-3.0-or-later
// The window class of the GPS dialogs' own drawing windows, registered once per process.
#pragma once

#include "platform/ui/user.h"

// Registers the class (double clicks, the arrow cursor, no background brush) unless it exists;
// false when it cannot be registered.
inline bool RegisterViewerClass(const wchar_t* name) {
  WNDCLASSW existing{};
  if (::GetClassInfoW(nullptr, name, &existing)) return true;
  WNDCLASSW type{};
  type.style = CS_DBLCLKS;
  type.lpfnWndProc = ::DefWindowProcW;
  type.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  type.lpszClassName = name;
  return ::RegisterClassW(&type) != 0;
}
