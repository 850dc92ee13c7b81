// SPDX-License-Identifier: GPL-3.0-or-later
// Installed themed scroll bars: a horizontal and a vertical CThemeScrollBar laid exactly over
// a window's own scroll bars, which a window region cuts away. Subclassing the window and its
// parent keeps the bars in step with the window's real scroll information; code that sets a
// window's scroll information calls the Theme replacements of the scroll functions. User
// interface thread only.
#pragma once

#include "platform/com/hresult.h"
#include "platform/ui/afx/afxwnd.h"
#include "platform/ui/scroll.h"
#include "platform/win/types.h"

// Kinds of installed windows; kind 0 at installation chooses by class ("Edit": edit control,
// else other). The browser passes 4 and the editor's view 5: they get the common handling.
enum ThemeScrollKind { kThemeScrollOther = -1, kThemeScrollEdit = 1, kThemeScrollTree = 2, kThemeScrollHidesByPos = 3 };

// S_OK, or E_INVALIDARG for a handle that is not a window or a window that already has bars.
HRESULT InstallThemeScrollBars(HWND window, int kind);
HRESULT InstallThemeScrollBars(CWnd* window, int kind);
// Removes all that was installed for the window; runs by itself when the window is destroyed.
void UninstallThemeScrollBars(HWND window);
// Brings the installed bars of the window up to date (place and scroll information); nothing
// for a window without them.
void ThemeRefreshScrollBars(HWND window);
void ThemeRefreshScrollBars(CWnd* window);

// The system functions of the same name, then ThemeRefreshScrollBars; their results.
BOOL ThemeShowScrollBar(HWND window, int bar, BOOL show);
BOOL ThemeEnableScrollBar(HWND window, UINT which, UINT arrows);
int ThemeSetScrollInfo(HWND window, int bar, const SCROLLINFO* info, BOOL redraw);
int ThemeSetScrollPos(HWND window, int bar, int pos, BOOL redraw);
// For a window with installed bars, SB_HORZ and SB_VERT answer from the bars (the mask in
// info) and any other bar FALSE; other windows ask the system.
BOOL ThemeGetScrollInfo(HWND window, int bar, SCROLLINFO* info);
