// SPDX-License-Identifier: GPL-3.0-or-later
// The text settings of the slideshow project: the font, alignment, colours and outline of menu
// titles, menu labels, picture titles and subtitles, and the drop shadow of the menu's pictures.
#pragma once

#include <string>

#include "platform/win/types.h"

// dwAlign bits in the text rectangle; no bit is left and top.
constexpr int kKmoAlignCentre = 1;
constexpr int kKmoAlignRight = 2;
constexpr int kKmoAlignMiddle = 16;
constexpr int kKmoAlignBottom = 32;

struct SKmoTextParams {
  std::wstring cFaceName = L"Tahoma";
  int iSize = 12;  // logical-font height in pixels of the picture the text is drawn on
  int iWeight = 400;
  int iItalic = 0;
  int iUnderline = 0;
  int dwAlign = kKmoAlignCentre | kKmoAlignMiddle;
  COLORREF clTextColor = RGB(255, 255, 255);
  COLORREF clOutlineColor = 0;
  int iOutlineWidth = 2;

  bool operator==(const SKmoTextParams&) const = default;
};

// Tahoma of the size and alignment, normal weight, white with a black outline of 2 pixels.
inline SKmoTextParams KmoTahoma(int size, int align) {
  SKmoTextParams params;
  params.iSize = size;
  params.dwAlign = align;
  return params;
}

// The drop shadow of the disc menu's pictures.
struct SKmoShadowParams {
  COLORREF clColor = 0;
  double dAlpha = 0.5;  // 1 draws no shadow, 0 the full colour
  int iOffset = 10;     // pixels
  double dAngle = 135.0;
  int iBlur = 20;  // pixels
};
