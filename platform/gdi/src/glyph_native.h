// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph outlines in the native record form of GetGlyphOutlineW (GGO_NATIVE).
#pragma once

#include "platform/gdi/src/font_object.h"
#include "platform/gdi/text.h"

namespace kp::gdi {

// A GDI transform as FreeType's: x' = eM11 x + eM21 y, y' = eM12 x + eM22 y.
FT_Matrix MatrixOf(const MAT2& transform);

// The outline of a character (or of a glyph index of the font's own face, with
// GGO_GLYPH_INDEX in `format`): the bytes of its records, written when `size` holds them (with
// a null buffer or size 0 only measured), 0 for a glyph without contours, GDI_ERROR when the
// glyph cannot be loaded or `size` is too small. The outline, its black box and its advance are
// in the glyph's space (y up) after `transform`.
DWORD NativeOutline(const ResolvedFont& font, UINT character, UINT format, const MAT2& transform,
                    GLYPHMETRICS* metrics, DWORD size, BYTE* buffer);

}  // namespace kp::gdi
