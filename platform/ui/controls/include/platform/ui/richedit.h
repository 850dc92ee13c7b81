// SPDX-License-Identifier: GPL-3.0-or-later
// The small rich-edit control, window class "RICHEDIT": the edit control with narrow text at
// its rich-edit messages (texts in the ANSI code page, lengths in bytes), one character format
// for the whole control, a background colour and an event mask. Loading "RICHED32.DLL" loads
// the platform's own module, which holds the class.
#pragma once

#include "platform/gdi/text.h"
#include "platform/ui/edit.h"
#include "platform/win/types.h"

inline constexpr wchar_t RICHEDIT_CLASSW[] = L"RICHEDIT";

// EM_EXSETSEL: lParam a CHARRANGE (cpMax -1: to the end); answers the selection's end.
constexpr UINT EM_EXSETSEL = 0x0437;
// EM_GETSELTEXT: lParam a buffer the selected text and a NUL fit in; answers its length.
constexpr UINT EM_GETSELTEXT = 0x043E;
// EM_SETBKGNDCOLOR: wParam 0 takes lParam's colour, else the window colour; answers the old.
constexpr UINT EM_SETBKGNDCOLOR = 0x0443;
// EM_SETCHARFORMAT: wParam SCF_ALL (or SCF_SELECTION, the same here: one format a control),
// lParam a CHARFORMATA; EM_GETCHARFORMAT fills one.
constexpr UINT EM_GETCHARFORMAT = 0x043A;
constexpr UINT EM_SETCHARFORMAT = 0x0444;
// EM_SETEVENTMASK: lParam the new mask; answers the old one.
constexpr UINT EM_SETEVENTMASK = 0x0445;
constexpr WPARAM SCF_SELECTION = 0x0001;
constexpr WPARAM SCF_ALL = 0x0004;

constexpr DWORD CFM_BOLD = 0x00000001;
constexpr DWORD CFM_ITALIC = 0x00000002;
constexpr DWORD CFM_UNDERLINE = 0x00000004;
constexpr DWORD CFM_STRIKEOUT = 0x00000008;
constexpr DWORD CFM_FACE = 0x20000000;
constexpr DWORD CFM_COLOR = 0x40000000;
constexpr DWORD CFM_SIZE = 0x80000000;
constexpr DWORD CFM_CHARSET = 0x08000000;
constexpr DWORD CFE_BOLD = CFM_BOLD;
constexpr DWORD CFE_ITALIC = CFM_ITALIC;
constexpr DWORD CFE_UNDERLINE = CFM_UNDERLINE;
constexpr DWORD CFE_STRIKEOUT = CFM_STRIKEOUT;

struct CHARRANGE {
  LONG cpMin;
  LONG cpMax;
};

struct CHARFORMATA {
  UINT cbSize;
  DWORD dwMask;
  DWORD dwEffects;
  LONG yHeight;  // twips
  LONG yOffset;
  COLORREF crTextColor;
  BYTE bCharSet;
  BYTE bPitchAndFamily;
  char szFaceName[32];
};
static_assert(sizeof(CHARFORMATA) == 60);
