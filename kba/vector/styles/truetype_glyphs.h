// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph outlines, ABC widths, kerning pairs and outline metrics of a GDI font in page units,
// measured on the calling thread's screen device context at an em of 432 device units and
// scaled to the font's size in points.
#pragma once

#include "kba/font_style.h"
#include "kba/vector/geometry/poly_polyline.h"

// The glyph of one character, origin on the baseline, y downwards; either out may be null.
// S_OK with a null outline for blanks and controls, S_FALSE with a null outline for a glyph
// without contours, E_FAIL for a character the face has no glyph for, E_OUTOFMEMORY when the
// font cannot be made.
HRESULT KvdBuildGlyphOutline(const LOGFONTA& font, float size, wchar_t character, tagMEGAPPLINE_RT** outline,
                             ABC* widths);
void KvdFreeGlyphOutline(tagMEGAPPLINE_RT* outline);
// The kerning pairs (null and S_FALSE without pairs) and the outline metrics, either out may
// be null; E_FAIL when the face has no outline metrics.
HRESULT KvdBuildFontMetrics(const LOGFONTA& font, float size, KvdKerningTable** kerning,
                            OUTLINETEXTMETRICA** metrics);
void KvdFreeFontMetrics(KvdKerningTable* kerning, OUTLINETEXTMETRICA* metrics);
