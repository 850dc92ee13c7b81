// SPDX-License-Identifier: GPL-3.0-or-later
// The progress bar class ("msctls_progress32") with its Windows styles, messages and the
// range structure that PBM_GETRANGE fills.
#pragma once

#include "platform/ui/image_list.h"
#include "platform/win/types.h"

constexpr wchar_t PROGRESS_CLASSW[] = L"msctls_progress32";

// Styles: one filled bar instead of separate blocks; filled from the bottom up.
constexpr DWORD PBS_SMOOTH = 0x01;
constexpr DWORD PBS_VERTICAL = 0x04;

constexpr UINT CCM_SETBKCOLOR = 0x2001;

constexpr UINT PBM_SETRANGE = 0x0401;  // lParam: LOWORD lower, HIWORD upper bound, both unsigned
constexpr UINT PBM_SETPOS = 0x0402;
constexpr UINT PBM_DELTAPOS = 0x0403;
constexpr UINT PBM_SETSTEP = 0x0404;
constexpr UINT PBM_STEPIT = 0x0405;
constexpr UINT PBM_SETRANGE32 = 0x0406;  // wParam lower, lParam upper bound
constexpr UINT PBM_GETRANGE = 0x0407;    // wParam TRUE: answers the lower bound, else the upper
constexpr UINT PBM_GETPOS = 0x0408;
constexpr UINT PBM_SETBARCOLOR = 0x0409;
constexpr UINT PBM_SETBKCOLOR = CCM_SETBKCOLOR;
constexpr UINT PBM_GETSTEP = 0x040D;
constexpr UINT PBM_GETBKCOLOR = 0x040E;
constexpr UINT PBM_GETBARCOLOR = 0x040F;

struct PBRANGE {
  int iLow;
  int iHigh;
};
using PPBRANGE = PBRANGE*;
