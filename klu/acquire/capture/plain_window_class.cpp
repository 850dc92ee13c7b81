// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/capture/plain_window_class.h"

#include "platform/ui/cursor.h"

// Registers a window class on first use and returns its name, ready to pass to window creation. A
// name registered before keeps its first procedure, whatever is passed.
const wchar_t* PlainWindowClass(const wchar_t* name, WNDPROC procedure) {
  WNDCLASSW existing{};
  if (::GetClassInfoW(nullptr, name, &existing)) return name;
  WNDCLASSW windowClass{};
  windowClass.lpfnWndProc = procedure ? procedure : ::DefWindowProcW;
  windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
  windowClass.lpszClassName = name;
  ::RegisterClassW(&windowClass);
  return name;
}
