// SPDX-License-Identifier: GPL-3.0-or-later
// Views of a page document's first page in plain windows of the window host, through the
// library's public interfaces alone: for the page benchmarks and for the programs they run.
#pragma once

#include "kba/orv_view.h"
#include "platform/ui/user.h"

namespace page_bench {

// A plain visible window of the size, for a view to draw into.
inline HWND NewViewWindow(int width, int height) {
  static const bool registered = [] {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = [](HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
      return DefWindowProcW(window, message, wparam, lparam);
    };
    window_class.lpszClassName = L"PageBenchWindow";
    return RegisterClassW(&window_class) != 0;
  }();
  if (!registered) return nullptr;
  return CreateWindowExW(0, L"PageBenchWindow", L"", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr,
                         nullptr, nullptr);
}

// A view of the document's first page in the window, without guide lines over the objects;
// null on failure.
inline IOrvView* ShowFirstPage(IOrvViewServer* server, HWND window) {
  IOrvView* view = nullptr;
  if (server->CreateView(&view, window, 0) != S_OK) return nullptr;
  view->SetDrawState(0x10);
  view->SetCurrentPage(1);
  view->Synchronize();
  return view;
}

}  // namespace page_bench
