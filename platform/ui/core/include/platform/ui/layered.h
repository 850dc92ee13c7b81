// SPDX-License-Identifier: GPL-3.0-or-later
// Layered top-level windows with one opacity for the whole window, and whether the desktop
// composes windows (a compositing manager runs), which decides whether that opacity shows.
#pragma once

#include "platform/ui/user.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr DWORD LWA_COLORKEY = 0x00000001;
constexpr DWORD LWA_ALPHA = 0x00000002;

// Sets the opacity (bAlpha, 0 transparent to 255 opaque, with LWA_ALPHA) of a top-level
// window with WS_EX_LAYERED; the host shows it when the desktop composes. A colour key
// (LWA_COLORKEY) is kept and answered but not shown. FALSE with ERROR_INVALID_PARAMETER for
// a window without WS_EX_LAYERED or a child window.
extern "C" KPLATFORM_API BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF crKey, BYTE bAlpha, DWORD dwFlags);
// What SetLayeredWindowAttributes set; FALSE when it was never called for the window or the
// window has lost WS_EX_LAYERED. Null pointers are skipped.
extern "C" KPLATFORM_API BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* pcrKey, BYTE* pbAlpha,
                                                         DWORD* pdwFlags);
// S_OK with TRUE when the window host composes the desktop (under X11: a compositing manager
// owns the _NET_WM_CM_S selection of the screen); FALSE without a host. E_POINTER for null.
extern "C" KPLATFORM_API HRESULT DwmIsCompositionEnabled(BOOL* pfEnabled);
