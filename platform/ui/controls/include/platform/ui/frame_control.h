// SPDX-License-Identifier: GPL-3.0-or-later
// Frame controls drawn in the classic look (button faces, check and radio boxes, scroll and
// caption buttons, menu marks) and the symbol glyphs they are made of: arrows, small
// triangles, the check mark, the bullet, the size grip and the caption symbols, named by the
// characters of the symbol face "Marlett" that the suite's own controls draw them with.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr UINT DFC_CAPTION = 1;
constexpr UINT DFC_MENU = 2;
constexpr UINT DFC_SCROLL = 3;
constexpr UINT DFC_BUTTON = 4;
constexpr UINT DFC_POPUPMENU = 5;

constexpr UINT DFCS_CAPTIONCLOSE = 0x0000;
constexpr UINT DFCS_CAPTIONMIN = 0x0001;
constexpr UINT DFCS_CAPTIONMAX = 0x0002;
constexpr UINT DFCS_CAPTIONRESTORE = 0x0003;
constexpr UINT DFCS_CAPTIONHELP = 0x0004;
constexpr UINT DFCS_MENUARROW = 0x0000;
constexpr UINT DFCS_MENUCHECK = 0x0001;
constexpr UINT DFCS_MENUBULLET = 0x0002;
constexpr UINT DFCS_MENUARROWRIGHT = 0x0004;
constexpr UINT DFCS_SCROLLUP = 0x0000;
constexpr UINT DFCS_SCROLLDOWN = 0x0001;
constexpr UINT DFCS_SCROLLLEFT = 0x0002;
constexpr UINT DFCS_SCROLLRIGHT = 0x0003;
constexpr UINT DFCS_SCROLLCOMBOBOX = 0x0005;
constexpr UINT DFCS_SCROLLSIZEGRIP = 0x0008;
constexpr UINT DFCS_SCROLLSIZEGRIPRIGHT = 0x0010;
constexpr UINT DFCS_BUTTONCHECK = 0x0000;
constexpr UINT DFCS_BUTTONRADIOIMAGE = 0x0001;
constexpr UINT DFCS_BUTTONRADIOMASK = 0x0002;
constexpr UINT DFCS_BUTTONRADIO = 0x0004;
constexpr UINT DFCS_BUTTON3STATE = 0x0008;
constexpr UINT DFCS_BUTTONPUSH = 0x0010;
constexpr UINT DFCS_INACTIVE = 0x0100;
constexpr UINT DFCS_PUSHED = 0x0200;
constexpr UINT DFCS_CHECKED = 0x0400;
constexpr UINT DFCS_TRANSPARENT = 0x0800;
constexpr UINT DFCS_HOT = 0x1000;
constexpr UINT DFCS_ADJUSTRECT = 0x2000;
constexpr UINT DFCS_FLAT = 0x4000;
constexpr UINT DFCS_MONO = 0x8000;

// Draws the frame control of kind uType (DFC_*) and state uState (DFCS_*) over lprc. Menu
// marks (DFC_MENU, DFC_POPUPMENU) are drawn black on white, as a mask for the caller to
// colour. DFCS_ADJUSTRECT on a push button shrinks lprc to the area inside its edges. FALSE
// for a null DC or rectangle or an unknown kind.
extern "C" KPLATFORM_API BOOL DrawFrameControl(HDC hdc, LPRECT lprc, UINT uType, UINT uState);

namespace kp::ui {

// Draws one symbol glyph centred in `rect`, `height` pixels high (0: the rectangle's smaller
// side), in `color`: "3" "4" "5" "6" (left, right, up, down arrows), "t" "u" (small up and
// down triangles), "8" (small right triangle), "a" (check mark), "h" (bullet), "o" and "p"
// (the shadow and light strokes of the size grip), "r" "0" "1" "2" (close, minimise,
// maximise, restore). False for another character, which draws nothing.
KPLATFORM_API bool DrawSymbolGlyph(HDC dc, const RECT& rect, wchar_t ch, int height, COLORREF color);

}  // namespace kp::ui
