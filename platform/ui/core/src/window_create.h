// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of creating and destroying windows that the other window functions use.
#pragma once

#include <vector>

#include "platform/ui/core/src/window.h"

namespace kp::ui {

// Track sizes of sizable windows: the least size, and how far beyond the screen a window
// may grow.
constexpr LONG kMinTrackWidth = 136;
constexpr LONG kMinTrackHeight = 39;
constexpr LONG kMaxTrackMargin = 12;

// The desktop window's rectangle: the primary screen.
RECT DesktopRect();
// What DefWindowProc answers to WM_GETMINMAXINFO before the window changes it.
MINMAXINFO DefaultMinMaxInfo(HWND hwnd);
// The limits the window gives: DefaultMinMaxInfo as the window changes it on WM_GETMINMAXINFO.
MINMAXINFO WindowMinMaxInfo(HWND hwnd);
// A snapshot of the window's children in z-order.
std::vector<HWND> ChildrenOf(HWND hwnd);
// Sets the window rectangle (parent client coordinates), the client area the same.
void StoreRect(HWND hwnd, const RECT& window_rect);
// Sets the window rectangle (parent client coordinates) and asks for the client area.
void SetInitialRect(HWND hwnd, const RECT& window_rect);
// Sends WM_NCDESTROY to the tree, children first (unless `notify` is false), and removes it.
void FreeWindowTree(HWND hwnd, bool notify = true);
BOOL DestroyWindowImpl(HWND hwnd);
// The windows of an ending thread go away without messages: nobody is left to answer them.
void DropThreadWindows(DWORD thread);

}  // namespace kp::ui
