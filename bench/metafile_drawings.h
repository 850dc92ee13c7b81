// SPDX-License-Identifier: GPL-3.0-or-later
// The drawings that fill the metafile benchmarks' files with records: rounds on a 10-unit grid,
// each a rectangle, an ellipse, a poly-line, a curve, a polygon and a text with a pen and a
// brush made for it and deleted after it.
#pragma once

#include <cstdint>
#include <cwchar>

#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

// Draws `rounds` rounds into the recording device context in a font it selects first; the
// caller deletes the font once the metafile is closed.
inline HFONT DrawRecordRounds(HDC dc, uint32_t rounds) {
  LOGFONTW face{};
  face.lfHeight = -12;
  std::wcscpy(face.lfFaceName, L"DejaVu Sans");
  HFONT font = CreateFontIndirectW(&face);
  SelectObject(dc, font);
  for (uint32_t i = 0; i < rounds; ++i) {
    const int x = static_cast<int>(i % 100) * 10, y = static_cast<int>(i / 100 % 100) * 10;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(i % 256, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, i % 256, 255));
    HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, brush);
    Rectangle(dc, x, y, x + 8, y + 6);
    Ellipse(dc, x + 1, y + 1, x + 7, y + 5);
    const POINT line[] = {{x, y}, {x + 4, y + 8}, {x + 8, y}};
    Polyline(dc, line, 3);
    const POINT curve[] = {{x, y + 8}, {x + 2, y}, {x + 6, y + 16}, {x + 8, y + 8}};
    PolyBezier(dc, curve, 4);
    Polygon(dc, line, 3);
    TextOutW(dc, x, y, L"Kelvo", 5);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(pen);
    DeleteObject(brush);
  }
  return font;
}
