// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/control_window.h"

#include "platform/ui/cursor.h"
#include "platform/ui/user.h"

BOOL CreateControlWindow(CWnd& window, const wchar_t* className, UINT classStyle, DWORD style, const RECT& rect,
                         CWnd* parent, UINT id) {
  if (!RegisterControlClass(className, classStyle)) return FALSE;
  return window.CreateEx(0, className, L"", style, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                         reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

bool RegisterControlClass(const wchar_t* name, UINT style, HBRUSH background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (GetClassInfoExW(nullptr, name, &wc)) return true;
  wc = WNDCLASSEXW{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = DefWindowProcW;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  return RegisterClassExW(&wc) != 0;
}

bool PaintControlMessage(HWND hwnd, UINT message, WPARAM wParam, const std::function<void(HDC)>& paint) {
  if (message == WM_PRINTCLIENT) {
    paint(reinterpret_cast<HDC>(wParam));
    return true;
  }
  if (message != WM_PAINT) return false;
  PAINTSTRUCT ps{};
  const HDC dc = BeginPaint(hwnd, &ps);
  if (dc) paint(dc);
  EndPaint(hwnd, &ps);
  return true;
}

bool TakePlaceholder(HWND parent, UINT id, RECT* rect) {
  const HWND placeholder = parent ? GetDlgItem(parent, static_cast<int>(id)) : nullptr;
  if (!placeholder) return false;
  GetWindowRect(placeholder, rect);
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(rect), 2);
  DestroyWindow(placeholder);
  return true;
}
