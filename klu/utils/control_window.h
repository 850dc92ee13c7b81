// SPDX-License-Identifier: GPL-3.0-or-later
// What the suite's own control windows share: their window classes, and painting through
// one function for both WM_PAINT and WM_PRINTCLIENT.
#pragma once

#include <functional>

#include "platform/ui/afx/afxwnd.h"
#include "platform/win/types.h"

// Registers the class once, with the class style, the framework's default procedure, the
// arrow cursor and the background brush (none by default); true when the class exists afterwards.
bool RegisterControlClass(const wchar_t* name, UINT style, HBRUSH background = nullptr);
// Registers the class as above and creates the window of that class with the style as given,
// over the rectangle of the parent's client area; FALSE when either fails.
BOOL CreateControlWindow(CWnd& window, const wchar_t* className, UINT classStyle, DWORD style, const RECT& rect,
                         CWnd* parent, UINT id);
// For WM_PAINT (between BeginPaint and EndPaint) and WM_PRINTCLIENT (into the DC given),
// calls paint with the DC and answers true; false for other messages.
bool PaintControlMessage(HWND hwnd, UINT message, WPARAM wParam, const std::function<void(HDC)>& paint);
// The window rectangle of the parent's control of that id, in the parent's client
// coordinates, into rect; the control is destroyed. False when the parent has no such control.
bool TakePlaceholder(HWND parent, UINT id, RECT* rect);
