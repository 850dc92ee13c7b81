// SPDX-License-Identifier: GPL-3.0-or-later
// Rendered glyphs: coverage masks (0 to 255 per pixel; 0 or 255 for one-bit fonts) made by
// FreeType once per face, size, glyph and style, and kept for reuse.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/gdi/src/font_object.h"

namespace kp::gdi {

struct GlyphMask {
  LONG left = 0;  // from the glyph origin to the mask's first column
  LONG top = 0;   // from the baseline up to the mask's first row
  LONG width = 0;
  LONG height = 0;
  std::vector<uint8_t> coverage;  // rows of `width` values, top row first
};

// The box (pixels, y up from the baseline) that every glyph of `face` lies in at the
// font's size and style, so glyphs outside what may be drawn are not rendered.
RECT GlyphBounds(const ResolvedFont& font, const FontFace& face);

// The mask of `glyph` of `face` at the font's size and style; an empty mask when the glyph
// cannot be rendered.
std::shared_ptr<const GlyphMask> RenderGlyph(const ResolvedFont& font, const FontFace& face, uint32_t glyph);

// The columns the glyph's mask covers: from the glyph origin to its first column, and its
// width (0 for a glyph without ink). A smooth glyph's come from its loaded outline without
// rendering it; a one-bit glyph's from its mask.
struct GlyphColumns {
  LONG left = 0;
  LONG width = 0;
};
GlyphColumns GlyphMaskColumns(const ResolvedFont& font, const FontFace& face, uint32_t glyph);

// A glyph of a face.
struct FaceGlyphIndex {
  const FontFace* face;
  uint32_t glyph;
};
// The masks of `glyphs` in order into `masks`, looked up under one hold of the cache's lock,
// so that a line of kept glyphs takes it once; missing ones are rendered and kept.
void RenderGlyphs(const ResolvedFont& font, const std::vector<FaceGlyphIndex>& glyphs,
                  std::vector<std::shared_ptr<const GlyphMask>>& masks);

// The mask of `glyph` with its outline transformed (16.16 matrix, y up), rendered each time.
GlyphMask RenderTransformedGlyph(const ResolvedFont& font, const FontFace& face, uint32_t glyph,
                                 const FT_Matrix& transform);

// Glyphs of sizes up to this many pixels per em are kept as masks; larger ones are rendered
// run by run, each time, only where they may be drawn.
constexpr FT_F26Dot6 kLargestKeptEm = 256 * 64;
inline bool KeepsMasks(const ResolvedFont& font) { return font.em <= kLargestKeptEm; }

// Calls `run(x, y, length, coverage)` for the runs of the glyph's pixels inside `clip`
// (pixels from the glyph origin, y up; row y covers y to y + 1).
void RenderGlyphRuns(const ResolvedFont& font, const FontFace& face, uint32_t glyph, const RECT& clip,
                     const std::function<void(LONG x, LONG y, LONG length, uint8_t coverage)>& run);

}  // namespace kp::gdi
