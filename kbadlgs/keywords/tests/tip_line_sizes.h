// SPDX-License-Identifier: GPL-3.0-or-later
// What the multi-line tip's tests expect of its lines: their sizes as the stock GUI font
// measures them, and the box they fill.
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "kbadlgs/keywords/multiline_tooltip.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

namespace tip_lines {

// The size of each line of `text` in the stock GUI font on `dc`, an empty line as high as the font.
inline std::vector<SIZE> LineSizes(HDC dc, const std::wstring& text) {
  const HGDIOBJ previous = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  std::vector<SIZE> sizes;
  for (const std::wstring_view line : kbadlgs::SplitTipLines(text)) {
    SIZE size{0, metrics.tmHeight};
    if (!line.empty()) GetTextExtentPoint32W(dc, line.data(), static_cast<int>(line.size()), &size);
    sizes.push_back(size);
  }
  SelectObject(dc, previous);
  return sizes;
}

// The widest line's width and the lines' total height.
inline SIZE TextBox(HDC dc, const std::wstring& text) {
  SIZE box{};
  for (const SIZE& line : LineSizes(dc, text)) {
    box.cx = std::max(box.cx, line.cx);
    box.cy += line.cy;
  }
  return box;
}

}  // namespace tip_lines
