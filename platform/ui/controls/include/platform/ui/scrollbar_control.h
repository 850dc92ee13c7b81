// SPDX-License-Identifier: GPL-3.0-or-later
// The "ScrollBar" control class: a stand-alone horizontal or vertical bar (or a size box)
// with its Windows styles. Its SBM_ messages, SCROLLINFO, SCROLLBARINFO and the SB_ / SIF_ /
// ESB_ codes are those of the built-in bars (platform/ui/scroll.h).
#pragma once

#include "platform/ui/scroll.h"
#include "platform/win/types.h"

constexpr wchar_t WC_SCROLLBARW[] = L"ScrollBar";

constexpr DWORD SBS_HORZ = 0x0000;
constexpr DWORD SBS_VERT = 0x0001;
constexpr DWORD SBS_TOPALIGN = 0x0002;
constexpr DWORD SBS_LEFTALIGN = 0x0002;
constexpr DWORD SBS_BOTTOMALIGN = 0x0004;
constexpr DWORD SBS_RIGHTALIGN = 0x0004;
constexpr DWORD SBS_SIZEBOXTOPLEFTALIGN = 0x0002;
constexpr DWORD SBS_SIZEBOXBOTTOMRIGHTALIGN = 0x0004;
constexpr DWORD SBS_SIZEBOX = 0x0008;
constexpr DWORD SBS_SIZEGRIP = 0x0010;
