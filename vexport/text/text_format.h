// SPDX-License-Identifier: GPL-3.0-or-later
// The format record that the document's object interface exchanges with a paragraph text: a
// narrow logical font with its face, a colour, the paragraph flags and option word, indents
// and spacings in the caller's unit, line spacing and size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace vexport {

class CTextStyle;
namespace view {
class CScrMapper;
}

#pragma pack(push, 4)
struct TextFormat {
  int32_t height, width, escapement, orientation, weight;
  uint8_t italic, underline, strike_out, charset, out_precision, clip_precision, quality, pitch_and_family;
  char face[32];
  uint32_t colour;  // packed RGB
  int32_t flags;    // alignment in bits 12-15
  int32_t option;
  double first_indent, left_indent, right_indent;
  double space_before, space_after;
  float line_spacing;
  float size;
};
#pragma pack(pop)
static_assert(sizeof(TextFormat) == 120);
static_assert(offsetof(TextFormat, face) == 28 && offsetof(TextFormat, first_indent) == 72);

// A free-standing style of the record's font, face, colour, paragraph flags and option, its
// indents and spacings taken from the caller's unit through the mapper, line spacing and size.
std::unique_ptr<CTextStyle> StyleFromFormat(const TextFormat& format, const view::CScrMapper& mapper);

}  // namespace vexport
