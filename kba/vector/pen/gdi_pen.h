// SPDX-License-Identifier: GPL-3.0-or-later
// GDI's own pens for the pens GDI can draw exactly, and PostScript written straight into a
// printer's data.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/vector/objects/style_packs.h"
#include "platform/gdi/draw.h"

// The arguments of the geometric pen for a pen's data: style (geometric, with its cap and join,
// and the user style when dashed), width in device pixels, a solid brush of the colour, and the
// dash runs in device pixels (at most 11).
struct GdiPenDescription {
  DWORD style = 0;
  DWORD width = 0;
  LOGBRUSH brush{};
  std::vector<DWORD> runs;
};
// A length in document units as the mapper makes it on the device; unchanged without a mapper.
int32_t DeviceLength(IOrvMapper* mapper, int32_t length);

GdiPenDescription DescribeGdiPen(const tagORVPENSTYLEDATA& data, IOrvColorTransform* transform, IOrvMapper* mapper);

// Sends the text's bytes, without its terminating zero, through the printer's pass-through
// escape: a 16-bit count, then the bytes. A text of 65,536 bytes or more goes in pieces.
void PostScriptPassThrough(HDC dc, const char* text);
