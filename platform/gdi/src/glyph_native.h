// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph outlines in the native record form of GetGlyphOutlineW (GGO_NATIVE).
#pragma once

#include "platform/gdi/src/font_object.h"
#include "platform/gdi/text.h"

namespace kp::gdi {

// The outline of a character (or of a glyph index of the font's own face, with
// GGO_GLYPH_INDEX in `format`): the bytes of its records, written when `size` holds them (with
// a null buffer or size 0 only measured), 0 for a glyph without contours, GDI_ERROR when the
// glyph cannot be loaded or `size` is too small.
DWORD NativeOutline(const ResolvedFont& font, UINT character, UINT format, GLYPHMETRICS* metrics, DWORD size,
                    BYTE* buffer);

}  // namespace kp::gdi
