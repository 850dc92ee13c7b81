// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/text_shape.h"

#include <unicode/ubidi.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <memory>

#include "platform/win/text.h"

namespace kp::gdi {
namespace {

struct Run {
  size_t start = 0;
  size_t length = 0;
  bool rtl = false;
};

bool MayNeedBidi(std::wstring_view text, bool rtl) {
  if (rtl) return true;
  return std::any_of(text.begin(), text.end(), [](wchar_t c) {
    return (c >= 0x0590 && c < 0x0900) || (c >= 0xFB1D && c < 0xFE00) || (c >= 0xFE70 && c < 0xFF00) ||
           (c >= 0x200E && c <= 0x202E) || (c >= 0x10800 && c < 0x11000) || (c >= 0x1E800 && c < 0x1F000);
  });
}

struct BidiDeleter {
  void operator()(UBiDi* bidi) const { ubidi_close(bidi); }
};

// The directional runs of the text in visual order, left to right.
std::vector<Run> VisualRuns(std::wstring_view text, bool rtl) {
  if (!MayNeedBidi(text, rtl)) return {Run{0, text.size(), false}};
  const std::u16string utf16 = kp::WideToUtf16(text);
  // The character each UTF-16 unit belongs to; the conversion leaves no lone surrogates, so
  // every lead unit starts a pair.
  std::vector<size_t> owner(utf16.size());
  for (size_t unit = 0, i = 0; unit < utf16.size(); ++unit, ++i) {
    owner[unit] = i;
    if (U16_IS_LEAD(utf16[unit])) owner[++unit] = i;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, BidiDeleter> bidi(ubidi_openSized(static_cast<int32_t>(utf16.size()), 0, &status));
  ubidi_setPara(bidi.get(), utf16.data(), static_cast<int32_t>(utf16.size()), rtl ? 1 : 0, nullptr, &status);
  const int32_t count = ubidi_countRuns(bidi.get(), &status);
  if (U_FAILURE(status)) return {Run{0, text.size(), rtl}};
  std::vector<Run> runs;
  for (int32_t i = 0; i < count; ++i) {
    int32_t start = 0;
    int32_t length = 0;
    const UBiDiDirection direction = ubidi_getVisualRun(bidi.get(), i, &start, &length);
    const size_t first = owner[static_cast<size_t>(start)];
    const size_t end = owner[static_cast<size_t>(start + length - 1)] + 1;
    runs.push_back({first, end - first, direction == UBIDI_RTL});
  }
  return runs;
}

bool NeedsNoGlyph(char32_t c) { return c < 0x20 || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E); }

// Pieces of a run that one face draws, in logical order.
struct Piece {
  size_t start;
  size_t length;
  const FontFace* face;
};

std::vector<Piece> SplitByFace(const ResolvedFont& font, std::wstring_view text, const Run& run) {
  std::vector<Piece> pieces;
  for (size_t i = run.start; i < run.start + run.length; ++i) {
    const FontFace* face = FaceFor(font, static_cast<char32_t>(text[i]));
    if (!pieces.empty() && pieces.back().face == face) {
      ++pieces.back().length;
    } else {
      pieces.push_back({i, 1, face});
    }
  }
  if (run.rtl) std::reverse(pieces.begin(), pieces.end());
  return pieces;
}

struct BufferDeleter {
  void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

constexpr hb_feature_t kFeatures[] = {
    {HB_TAG('k', 'e', 'r', 'n'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
    {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
};

// Shapes one piece and appends its glyphs at `pen`; answers the pen after it.
LONG ShapePiece(const ResolvedFont& font, std::wstring_view text, const Piece& piece, bool rtl, LONG pen,
                ShapedText& out) {
  std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
  static_assert(sizeof(wchar_t) == sizeof(uint32_t));
  hb_buffer_add_utf32(buffer.get(), reinterpret_cast<const uint32_t*>(text.data()), static_cast<int>(text.size()),
                      static_cast<unsigned>(piece.start), static_cast<int>(piece.length));
  hb_buffer_set_direction(buffer.get(), rtl ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buffer.get());
  const auto sized = SizedFaceOf(font, *piece.face);
  if (!sized) return pen;
  {
    const auto lock = sized->Lock();
    hb_shape(sized->Hb(), buffer.get(), kFeatures, std::size(kFeatures));
  }
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer.get(), &count);
  for (unsigned i = 0; i < count; ++i) {
    const size_t cluster = infos[i].cluster;
    const bool invisible = NeedsNoGlyph(static_cast<char32_t>(text[cluster]));
    const LONG advance = invisible ? 0 : RoundPixels(positions[i].x_advance);
    if (!invisible) {
      out.glyphs.push_back({piece.face, infos[i].codepoint, pen + RoundPixels(positions[i].x_offset),
                            RoundPixels(positions[i].y_offset), cluster});
    }
    out.advances[cluster] = ClampCoordinate(int64_t{out.advances[cluster]} + advance);
    pen = ClampCoordinate(int64_t{pen} + advance);
  }
  return pen;
}

}  // namespace

const FontFace* FaceFor(const ResolvedFont& font, char32_t c) {
  if (NeedsNoGlyph(c)) return font.face.get();
  {
    const auto lock = font.sized->Lock();
    if (font.sized->GlyphOf(c) != 0) return font.face.get();
  }
  const auto fallback = FallbackFace(font.request, c);
  return fallback ? fallback.get() : font.face.get();
}

ShapedText ShapeText(const ResolvedFont& font, std::wstring_view text, bool rtl) {
  ShapedText shaped;
  shaped.advances.assign(text.size(), 0);
  LONG pen = 0;
  for (const Run& run : VisualRuns(text, rtl)) {
    for (const Piece& piece : SplitByFace(font, text, run)) pen = ShapePiece(font, text, piece, run.rtl, pen, shaped);
  }
  shaped.width = pen;
  return shaped;
}

ShapedText LayOutGlyphs(const ResolvedFont& font, std::wstring_view glyphs) {
  ShapedText shaped;
  shaped.advances.assign(glyphs.size(), 0);
  const auto lock = font.sized->Lock();
  hb_font_t* hb = font.sized->Hb();
  LONG pen = 0;
  for (size_t i = 0; i < glyphs.size(); ++i) {
    const auto glyph = static_cast<uint32_t>(glyphs[i]);
    shaped.glyphs.push_back({font.face.get(), glyph, pen, 0, i});
    shaped.advances[i] = RoundPixels(hb_font_get_glyph_h_advance(hb, glyph));
    pen = ClampCoordinate(int64_t{pen} + shaped.advances[i]);
  }
  shaped.width = pen;
  return shaped;
}

FaceGlyph GlyphFor(const ResolvedFont& font, char32_t character) {
  const FontFace* face = FaceFor(font, character);
  const auto sized = SizedFaceOf(font, *face);
  if (!sized) return {face, nullptr, 0};
  const auto lock = sized->Lock();
  return {face, sized, sized->GlyphOf(character)};
}

LONG CharacterAdvance(const ResolvedFont& font, char32_t character) {
  const FaceGlyph found = GlyphFor(font, character);
  if (!found.sized) return 0;
  const auto lock = found.sized->Lock();
  return RoundPixels(hb_font_get_glyph_h_advance(found.sized->Hb(), found.glyph));
}

}  // namespace kp::gdi
