// SPDX-License-Identifier: GPL-3.0-or-later
// The hot-key field ("msctls_hotkey32"): it shows and keeps one key with its modifiers, set
// by pressing it while the field has the focus. Rules replace the modifiers of combinations
// that are not allowed. Every change by the keyboard reaches the parent as EN_CHANGE.
#pragma once

#include "platform/win/types.h"

constexpr wchar_t HOTKEY_CLASSW[] = L"msctls_hotkey32";

// Modifier bits of the high byte of a hot key word.
constexpr BYTE HOTKEYF_SHIFT = 0x01;
constexpr BYTE HOTKEYF_CONTROL = 0x02;
constexpr BYTE HOTKEYF_ALT = 0x04;
constexpr BYTE HOTKEYF_EXT = 0x08;

// Combinations a rule may forbid (wParam of HKM_SETRULES).
constexpr WORD HKCOMB_NONE = 0x0001;
constexpr WORD HKCOMB_S = 0x0002;
constexpr WORD HKCOMB_C = 0x0004;
constexpr WORD HKCOMB_A = 0x0008;
constexpr WORD HKCOMB_SC = 0x0010;
constexpr WORD HKCOMB_SA = 0x0020;
constexpr WORD HKCOMB_CA = 0x0040;
constexpr WORD HKCOMB_SCA = 0x0080;

// wParam: virtual key in the low byte, modifiers in the high byte.
constexpr UINT HKM_SETHOTKEY = 0x0401;
// Answers the key word as HKM_SETHOTKEY takes it.
constexpr UINT HKM_GETHOTKEY = 0x0402;
// wParam: the forbidden combinations; lParam: the modifiers that replace them (low word).
constexpr UINT HKM_SETRULES = 0x0403;
