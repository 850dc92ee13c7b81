// SPDX-License-Identifier: GPL-3.0-or-later
// System-wide hot keys: a key combination that reaches one window as WM_HOTKEY, whichever
// program has the keyboard focus. The window host grabs the combination on the desktop (under
// X11 a passive key grab on the root window); without a host, keys given to the core are
// matched against the registered combinations.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr UINT MOD_ALT = 0x0001;
constexpr UINT MOD_CONTROL = 0x0002;
constexpr UINT MOD_SHIFT = 0x0004;
constexpr UINT MOD_WIN = 0x0008;
constexpr UINT MOD_NOREPEAT = 0x4000;

constexpr DWORD ERROR_HOTKEY_ALREADY_REGISTERED = 1409;
constexpr DWORD ERROR_HOTKEY_NOT_REGISTERED = 1419;

// Registers the combination of modifiers (MOD_*) and virtual key for the window under `id`.
// A press posts WM_HOTKEY (wParam id, lParam MAKELPARAM(modifiers, vk)) to the window instead
// of the key message. FALSE with ERROR_HOTKEY_ALREADY_REGISTERED when the combination or the
// window's id is taken (also by another program on the desktop), ERROR_INVALID_WINDOW_HANDLE
// for a window that does not exist.
extern "C" KPLATFORM_API BOOL RegisterHotKey(HWND hWnd, int id, UINT fsModifiers, UINT vk);
// Releases the window's hot key `id`; FALSE with ERROR_HOTKEY_NOT_REGISTERED when it has none.
// Destroying a window releases all of its hot keys.
extern "C" KPLATFORM_API BOOL UnregisterHotKey(HWND hWnd, int id);

namespace kp::ui {

// From the host: the desktop reported a press of a grabbed combination. False when no hot key
// of this process has it.
KPLATFORM_API bool InjectHotKey(UINT modifiers, UINT vk);

}  // namespace kp::ui
