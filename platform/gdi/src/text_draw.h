// SPDX-License-Identifier: GPL-3.0-or-later
// Putting shaped text on a DC: glyph masks blended in the text colour (text ignores the
// mix mode, as in GDI), the opaque background, underline and strike-out, all clipped by
// the DC's clip region and, when given, a clip rectangle.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/gdi/src/device_context.h"
#include "platform/gdi/src/text_shape.h"

namespace kp::gdi {

// Fills a logical rectangle with a colour, cut to `clip` (logical) when given.
void FillSolid(DeviceContext& dc, const RECT& rect, const RECT* clip, COLORREF color);

// Draws a shaped line whose cell (tmHeight high, as wide as the text) has its top left
// corner at `cell` (logical): the background first when the DC's mode is OPAQUE, then the
// glyphs, underline and strike-out as the font says.
void DrawShapedLine(DeviceContext& dc, const ResolvedFont& font, const ShapedText& shaped, POINT cell,
                    const RECT* clip);

// The columns [first, second) that character `index` covers on a shaped line.
std::pair<LONG, LONG> CharacterColumns(const ShapedText& shaped, size_t index);

// ExtTextOutW on a DC.
bool ExtTextOut(DeviceContext& dc, POINT reference, UINT options, const RECT* rect, std::wstring_view text,
                const INT* dx);

}  // namespace kp::gdi
