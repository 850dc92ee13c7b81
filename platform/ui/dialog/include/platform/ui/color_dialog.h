// SPDX-License-Identifier: GPL-3.0-or-later
// The colour dialog of the common dialogs (ChooseColorW) with its structure, flags and the
// common dialogs' error codes.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLORW {
  DWORD lStructSize;
  HWND hwndOwner;
  HWND hInstance;
  COLORREF rgbResult;
  COLORREF* lpCustColors;  // sixteen colours, read at the start and written back on OK
  DWORD Flags;
  LPARAM lCustData;
  LPCCHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
};
using LPCHOOSECOLORW = CHOOSECOLORW*;

// Flags. CC_RGBINIT starts from rgbResult; CC_FULLOPEN shows the part that defines custom
// colours at once, CC_PREVENTFULLOPEN never. CC_SOLIDCOLOR and CC_ANYCOLOR change nothing on
// a true-colour screen.
constexpr DWORD CC_RGBINIT = 0x0001;
constexpr DWORD CC_FULLOPEN = 0x0002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x0004;
constexpr DWORD CC_SHOWHELP = 0x0008;
constexpr DWORD CC_ENABLEHOOK = 0x0010;
constexpr DWORD CC_ENABLETEMPLATE = 0x0020;
constexpr DWORD CC_ENABLETEMPLATEHANDLE = 0x0040;
constexpr DWORD CC_SOLIDCOLOR = 0x0080;
constexpr DWORD CC_ANYCOLOR = 0x0100;

// CommDlgExtendedError codes.
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_NOHOOK = 0x000B;

// TRUE with rgbResult (and the custom colours) set when the user chose a colour; FALSE on
// Cancel (CommDlgExtendedError 0) or on an error (its code). Hooks and templates are not
// offered: asking for them is CDERR_NOHOOK / CDERR_NOTEMPLATE.
extern "C" KPLATFORM_API BOOL ChooseColorW(LPCHOOSECOLORW lpcc);

// The error of the calling thread's last common dialog; 0 after success or Cancel.
extern "C" KPLATFORM_API DWORD CommDlgExtendedError();

// Control ids of the colour dialog.
constexpr int kColorBasicFirstId = 0x200;   // 48 basic colours
constexpr int kColorCustomFirstId = 0x240;  // 16 custom colours
constexpr int kColorRedId = 0x2C2;
constexpr int kColorGreenId = 0x2C3;
constexpr int kColorBlueId = 0x2C4;
constexpr int kColorPreviewId = 0x2C5;
constexpr int kColorAddCustomId = 0x2C8;
constexpr int kColorDefineId = 0x2CF;
