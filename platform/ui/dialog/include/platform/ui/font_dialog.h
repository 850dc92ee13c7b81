// SPDX-License-Identifier: GPL-3.0-or-later
// The font dialog of the common dialogs (ChooseFontW) with its structure and flags. Its
// errors are read with CommDlgExtendedError (color_dialog.h).
#pragma once

#include "platform/gdi/font.h"
#include "platform/ui/color_dialog.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

using LPCFHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSEFONTW {
  DWORD lStructSize;
  HWND hwndOwner;
  HDC hDC;
  LPLOGFONTW lpLogFont;  // the font shown at the start (CF_INITTOLOGFONTSTRUCT) and the one chosen
  INT iPointSize;        // the chosen size in tenths of a point
  DWORD Flags;
  COLORREF rgbColors;  // the text colour, shown and chosen with CF_EFFECTS
  LPARAM lCustData;
  LPCFHOOKPROC lpfnHook;
  LPCWSTR lpTemplateName;
  HINSTANCE hInstance;
  LPWSTR lpszStyle;
  WORD nFontType;
  INT nSizeMin;
  INT nSizeMax;
};
using LPCHOOSEFONTW = CHOOSEFONTW*;

// Flags. CF_SCREENFONTS lists the faces of the screen (every face the text engine knows);
// CF_EFFECTS adds underline, strike-out and the text colour.
constexpr DWORD CF_SCREENFONTS = 0x0001;
constexpr DWORD CF_ENABLEHOOK = 0x0008;
constexpr DWORD CF_ENABLETEMPLATE = 0x0010;
constexpr DWORD CF_ENABLETEMPLATEHANDLE = 0x0020;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x0040;
constexpr DWORD CF_EFFECTS = 0x0100;

// CommDlgExtendedError when no face is installed.
constexpr DWORD CFERR_NOFONTS = 0x2001;

// TRUE with *lpLogFont, iPointSize and (with CF_EFFECTS) rgbColors set when the user chose a
// font; FALSE on Cancel (CommDlgExtendedError 0) or on an error (its code), the record then
// unchanged. Hooks and templates are not offered: asking for them is CDERR_NOHOOK /
// CDERR_NOTEMPLATE; a record without a LOGFONTW is CDERR_INITIALIZATION.
extern "C" KPLATFORM_API BOOL ChooseFontW(LPCHOOSEFONTW lpcf);

// Control ids of the font dialog.
constexpr int kFontFaceId = 0x470;   // list box of the faces
constexpr int kFontStyleId = 0x471;  // list box of the styles
constexpr int kFontSizeId = 0x472;   // combo box (list and edit) of the sizes in points
constexpr int kFontColorId = 0x473;  // combo box of the text colours
constexpr int kFontColorLabelId = 0x474;
constexpr int kFontStrikeOutId = 0x410;
constexpr int kFontUnderlineId = 0x411;
constexpr int kFontEffectsId = 0x430;  // the group box around the effects
constexpr int kFontSampleId = 0x444;
