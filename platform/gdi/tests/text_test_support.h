// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the text tests: fonts that are deleted when a test ends, canvases with a font
// selected, and the box that drawing inked.
#pragma once

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/gdi/tests/dc_test_support.h"
#include "platform/gdi/text.h"

namespace kelvo::test {

inline OwnedGdiObject<HFONT> MakeFont(LONG height, const wchar_t* face = L"Arial", LONG weight = FW_NORMAL,
                                      BYTE italic = 0, BYTE underline = 0) {
  LOGFONTW font{};
  font.lfHeight = height;
  font.lfWeight = weight;
  font.lfItalic = italic;
  font.lfUnderline = underline;
  std::wcsncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return OwnedGdiObject<HFONT>(CreateFontIndirectW(&font));
}

// A white 32-bit canvas with black text in TRANSPARENT mode and `font` selected.
struct TextCanvas {
  DibCanvas canvas;
  LONG width = 0;
  LONG height = 0;

  HDC dc() const { return canvas.dc.get(); }
  uint32_t At(LONG x, LONG y) const { return canvas.Pixels32()[y * width + x] & 0xFFFFFF; }
};

inline TextCanvas MakeTextCanvas(LONG width, LONG height, HFONT font) {
  TextCanvas text{MakeCanvas32(width, height, 0xFFFFFF), width, height};
  SelectObject(text.dc(), font);
  SetBkMode(text.dc(), TRANSPARENT);
  SetTextColor(text.dc(), RGB(0, 0, 0));
  return text;
}

// The smallest rectangle holding every pixel that is not `paper`; empty when none is.
inline RECT InkBox(const TextCanvas& text, uint32_t paper = 0xFFFFFF) {
  RECT box{text.width, text.height, 0, 0};
  for (LONG y = 0; y < text.height; ++y) {
    for (LONG x = 0; x < text.width; ++x) {
      if (text.At(x, y) == paper) continue;
      box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x + 1), std::max(box.bottom, y + 1)};
    }
  }
  return box.right > box.left ? box : RECT{};
}

inline bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

inline SIZE Extent(HDC dc, const std::wstring& text) {
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  return size;
}

}  // namespace kelvo::test
