// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/stored_window_size.h"

#include <algorithm>

#include "kba/registry.h"
#include "klu/utils/window_placement.h"
#include "platform/ui/user.h"

BOOL RestoreStoredWindowSize(HWND window, const wchar_t* key) {
  const int cx = KbaLoadRegIntW(key, L"cx", 0, 0, 32768, 0);
  const int cy = KbaLoadRegIntW(key, L"cy", 0, 0, 32768, 0);
  if (cx == 0 || cy == 0) return TRUE;
  RECT work{};
  GetWindowMonitorRect(&work, window, TRUE);
  const int width = std::min(cx, static_cast<int>(work.right - work.left));
  const int height = std::min(cy, static_cast<int>(work.bottom - work.top));
  SetWindowPos(window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  return width == cx && height == cy;
}

void StoreWindowSize(HWND window, const wchar_t* key) {
  RECT r{};
  GetWindowRect(window, &r);
  KbaSaveRegIntW(key, L"cx", r.right - r.left, 0);
  KbaSaveRegIntW(key, L"cy", r.bottom - r.top, 0);
}
