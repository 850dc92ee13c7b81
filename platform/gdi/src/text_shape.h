// SPDX-License-Identifier: GPL-3.0-or-later
// Shaping a line of text into positioned glyphs: the text is split into directional runs
// (ICU's bidirectional algorithm), each run into pieces by face (characters the selected
// face lacks go to a fallback face from Fontconfig), and each piece is shaped by HarfBuzz.
//
// Positions are whole pixels: every glyph's advance is rounded on its own, so the width of
// a text is the sum of the advances of its characters, as GDI measures it. A character's
// advance is that of the glyphs of its cluster (the first character of a cluster carries
// it, the others advance 0). Kerning and optional ligatures are off, as in GDI.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/gdi/src/font_object.h"

namespace kp::gdi {

struct ShapedGlyph {
  const FontFace* face = nullptr;
  uint32_t glyph = 0;
  LONG x = 0;         // the glyph origin from the start of the line, pixels
  LONG y_offset = 0;  // pixels above the baseline
  size_t cluster = 0; // the first character of the glyph's cluster
};

struct ShapedText {
  std::vector<ShapedGlyph> glyphs;  // in visual order, left to right
  std::vector<LONG> advances;       // per character, in logical order
  LONG width = 0;
};

// `rtl` makes the paragraph right to left (DT_RTLREADING, ETO_RTLREADING). Texts shaped
// before with the same face, size, fallback request and direction are answered from a cache.
std::shared_ptr<const ShapedText> ShapeText(const ResolvedFont& font, std::wstring_view text, bool rtl);
// The two ways ShapeText takes. Text of characters below 256 that the font's own face has and
// that none of its layout lookups for the text's script can change (file names, dates and
// most Latin captions) is laid out without shaping, each character its glyph at its advance:
// ShapePlain, none for any other text. Other text is shaped by HarfBuzz (ShapeThroughHarfBuzz,
// uncached), which ShapePlain equals wherever it answers.
std::optional<ShapedText> ShapePlain(const ResolvedFont& font, std::wstring_view text, bool rtl);
ShapedText ShapeThroughHarfBuzz(const ResolvedFont& font, std::wstring_view text, bool rtl);
// Glyph indexes of the font's face laid out one after the other with their own advances.
ShapedText LayOutGlyphs(const ResolvedFont& font, std::wstring_view glyphs);
// The face that draws a character: the font's own, or a fallback face that has it.
const FontFace* FaceFor(const ResolvedFont& font, char32_t character);

// A character's face, that face at the font's size (null when it cannot be opened) and the
// character's glyph in it.
struct FaceGlyph {
  const FontFace* face = nullptr;
  std::shared_ptr<SizedFace> sized;
  uint32_t glyph = 0;
};
FaceGlyph GlyphFor(const ResolvedFont& font, char32_t character);
// The advance of one character, unshaped (GetCharWidth32W); fallback faces included.
LONG CharacterAdvance(const ResolvedFont& font, char32_t character);

}  // namespace kp::gdi
