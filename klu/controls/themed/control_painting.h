// SPDX-License-Identifier: GPL-3.0-or-later
// How the themed controls paint: the client area in one function for both WM_PAINT and
// WM_PRINTCLIENT, and the non-client area (the border) in place of the default painting,
// in the window DC with the client area clipped away.
#pragma once

#include <functional>

#include "platform/win/types.h"

// Calls paint with the window DC and the window rectangle moved to the origin; nothing when
// the window has no DC.
void PaintNonClientArea(HWND hwnd, const std::function<void(HDC dc, RECT& window)>& paint);

// For WM_PAINT (between BeginPaint and EndPaint) and WM_PRINTCLIENT (into the DC it carries):
// calls paint with the DC and answers true; false for any other message.
bool PaintClientMessage(HWND hwnd, UINT message, WPARAM wParam, const std::function<void(HDC dc)>& paint);
