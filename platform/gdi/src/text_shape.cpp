// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/text_shape.h"

#include <hb-aat.h>
#include <hb-ot.h>
#include <unicode/ubidi.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "platform/win/library_functions.h"
#include "platform/win/text.h"

namespace kp::gdi {
namespace {

// ICU's bidirectional algorithm loads with the first text that may hold right-to-left runs.
// Without the library such a text is one run in the paragraph's direction.
#define ICU_BIDI_FUNCTIONS(X) \
  X(ubidi_openSized) X(ubidi_close) X(ubidi_setPara) X(ubidi_countRuns) X(ubidi_getVisualRun)
struct IcuBidiFunctions {
  ICU_BIDI_FUNCTIONS(KP_FUNCTION_SLOT)
};
KP_FUNCTION_TABLE(IcuBidiFunctions, IcuBidi, ICU_BIDI_FUNCTIONS, L"" KP_LIBICUUC_FILE)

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
  void operator()(UBiDi* bidi) const { IcuBidi()->ubidi_close(bidi); }
};

// The directional runs of the text in visual order, left to right.
std::vector<Run> VisualRuns(std::wstring_view text, bool rtl) {
  if (!MayNeedBidi(text, rtl)) return {Run{0, text.size(), false}};
  const IcuBidiFunctions* icu = IcuBidi();
  if (!icu) return {Run{0, text.size(), rtl}};
  const std::u16string utf16 = kp::WideToUtf16(text);
  // The character each UTF-16 unit belongs to; the conversion leaves no lone surrogates, so
  // every lead unit starts a pair.
  std::vector<size_t> owner(utf16.size());
  for (size_t unit = 0, i = 0; unit < utf16.size(); ++unit, ++i) {
    owner[unit] = i;
    if (U16_IS_LEAD(utf16[unit])) owner[++unit] = i;
  }
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<UBiDi, BidiDeleter> bidi(icu->ubidi_openSized(static_cast<int32_t>(utf16.size()), 0, &status));
  icu->ubidi_setPara(bidi.get(), utf16.data(), static_cast<int32_t>(utf16.size()), rtl ? 1 : 0, nullptr, &status);
  const int32_t count = icu->ubidi_countRuns(bidi.get(), &status);
  if (U_FAILURE(status)) return {Run{0, text.size(), rtl}};
  std::vector<Run> runs;
  for (int32_t i = 0; i < count; ++i) {
    int32_t start = 0;
    int32_t length = 0;
    const UBiDiDirection direction = icu->ubidi_getVisualRun(bidi.get(), i, &start, &length);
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

// The script HarfBuzz gives a text, as hb_buffer_guess_segment_properties finds it: that of
// its first character with a script of its own.
hb_script_t ScriptOf(std::wstring_view text) {
  hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
  for (const wchar_t c : text) {
    const hb_script_t script = hb_unicode_script(unicode, static_cast<hb_codepoint_t>(c));
    if (script != HB_SCRIPT_COMMON && script != HB_SCRIPT_INHERITED && script != HB_SCRIPT_UNKNOWN) return script;
  }
  return HB_SCRIPT_INVALID;
}

// A big-endian 16-bit value of a font table; 0 beyond its end.
uint32_t TableWord(const hb_blob_t* blob, size_t offset) {
  unsigned length = 0;
  const auto* data = reinterpret_cast<const uint8_t*>(hb_blob_get_data(const_cast<hb_blob_t*>(blob), &length));
  return offset + 2 <= length ? uint32_t{data[offset]} << 8 | data[offset + 1] : 0;
}

// Adds the glyphs of a coverage table (formats 1 and 2) to `glyphs`.
void AddCoverage(const hb_blob_t* blob, size_t coverage, hb_set_t* glyphs) {
  const uint32_t format = TableWord(blob, coverage), count = TableWord(blob, coverage + 2);
  for (uint32_t i = 0; i < count; ++i) {
    if (format == 1) hb_set_add(glyphs, TableWord(blob, coverage + 4 + 2 * i));
    if (format == 2) {
      const size_t range = coverage + 4 + 6 * size_t{i};
      hb_set_add_range(glyphs, TableWord(blob, range), TableWord(blob, range + 2));
    }
  }
}

// The glyphs at which a mark attachment lookup of the GPOS table (mark to base, to ligature
// or to mark; also inside extension subtables) can act: those of its first (mark) coverage,
// the only glyphs it moves. False, with nothing added, for any other lookup.
bool AddAttachedMarks(const hb_blob_t* gpos, unsigned lookup_index, hb_set_t* glyphs) {
  constexpr uint32_t kExtension = 9;
  const auto attaches = [](uint32_t type) { return type >= 4 && type <= 6; };
  const size_t lookups = TableWord(gpos, 8);
  const size_t lookup = lookups + TableWord(gpos, lookups + 2 + 2 * size_t{lookup_index});
  const uint32_t type = TableWord(gpos, lookup), count = TableWord(gpos, lookup + 4);
  if (lookups == 0 || lookup_index >= TableWord(gpos, lookups) || !(attaches(type) || type == kExtension)) return false;
  for (uint32_t i = 0; i < count; ++i) {
    size_t subtable = lookup + TableWord(gpos, lookup + 6 + 2 * size_t{i});
    if (type == kExtension) {
      if (!attaches(TableWord(gpos, subtable + 2))) return false;
      subtable += size_t{TableWord(gpos, subtable + 4)} << 16 | TableWord(gpos, subtable + 6);
    }
    AddCoverage(gpos, subtable + TableWord(gpos, subtable + 2), glyphs);
  }
  return true;
}

// The glyphs that the font's substitutions and positionings for left-to-right text of the
// script may change: the input glyphs of every lookup, or only the marks of a mark attachment.
hb_set_t* GlyphsLayoutTouches(hb_face_t* face, hb_script_t script) {
  hb_segment_properties_t properties = HB_SEGMENT_PROPERTIES_DEFAULT;
  properties.direction = HB_DIRECTION_LTR;
  properties.script = script;
  properties.language = hb_language_get_default();
  hb_shape_plan_t* plan = hb_shape_plan_create_cached(face, &properties, kFeatures, std::size(kFeatures), nullptr);
  hb_set_t* touched = hb_set_create();
  hb_set_t* lookups = hb_set_create();
  hb_blob_t* gpos = hb_face_reference_table(face, HB_OT_TAG_GPOS);
  for (const hb_tag_t table : {HB_OT_TAG_GSUB, HB_OT_TAG_GPOS}) {
    hb_set_clear(lookups);
    hb_ot_shape_plan_collect_lookups(plan, table, lookups);
    for (hb_codepoint_t lookup = HB_SET_VALUE_INVALID; hb_set_next(lookups, &lookup);) {
      if (table == HB_OT_TAG_GPOS && AddAttachedMarks(gpos, lookup, touched)) continue;
      hb_ot_layout_lookup_collect_glyphs(face, table, lookup, nullptr, touched, nullptr, nullptr);
    }
  }
  hb_blob_destroy(gpos);
  hb_set_destroy(lookups);
  hb_shape_plan_destroy(plan);
  return touched;
}

// Characters below 256 that shape as themselves in text of the script: printable, not
// default-ignorable (the soft hyphen), with a glyph in the face that no lookup takes and that
// the face does not class as a mark (marks lose their advance), in a face without the layout
// tables that act on every glyph. With the sized face's lock held.
std::unique_ptr<const SizedFace::PlainCharacters> FindPlainCharacters(const SizedFace& sized, hb_script_t script) {
  auto found = std::make_unique<SizedFace::PlainCharacters>();
  hb_font_t* font = sized.Hb();
  hb_face_t* face = hb_font_get_face(font);
  if (hb_aat_layout_has_substitution(face) || hb_aat_layout_has_positioning(face) || hb_aat_layout_has_tracking(face)) {
    return found;
  }
  hb_set_t* touched = GlyphsLayoutTouches(face, script);
  for (char32_t c = 0x20; c < 0x100; ++c) {
    if ((c >= 0x7F && c < 0xA0) || c == 0xAD) continue;
    const uint32_t glyph = sized.GlyphOf(c);
    if (glyph == 0 || hb_set_has(touched, glyph) ||
        hb_ot_layout_get_glyph_class(face, glyph) == HB_OT_LAYOUT_GLYPH_CLASS_MARK) {
      continue;
    }
    found->plain.set(c);
    found->advances[c] = hb_font_get_glyph_h_advance(font, glyph);
  }
  hb_set_destroy(touched);
  return found;
}

}  // namespace

std::optional<ShapedText> ShapePlain(const ResolvedFont& font, std::wstring_view text, bool rtl) {
  const bool narrow = std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= 0x20 && c < 0x100; });
  if (rtl || !narrow) return std::nullopt;
  const hb_script_t script = ScriptOf(text);
  if (script != HB_SCRIPT_INVALID && script != HB_SCRIPT_LATIN) return std::nullopt;
  const SizedFace& sized = *font.sized;
  const auto lock = sized.Lock();
  auto& slot = sized.PlainSlot(script == HB_SCRIPT_LATIN);
  if (!slot) slot = FindPlainCharacters(sized, script);
  const SizedFace::PlainCharacters& characters = *slot;
  if (!std::all_of(text.begin(), text.end(), [&](wchar_t c) { return characters.plain[static_cast<size_t>(c)]; })) {
    return std::nullopt;
  }
  ShapedText shaped;
  shaped.advances.resize(text.size());
  shaped.glyphs.resize(text.size());
  LONG pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<size_t>(text[i]);
    shaped.glyphs[i] = {font.face.get(), sized.GlyphOf(static_cast<char32_t>(c)), pen, 0, i};
    shaped.advances[i] = RoundPixels(characters.advances[c]);
    pen = ClampCoordinate(int64_t{pen} + shaped.advances[i]);
  }
  shaped.width = pen;
  return shaped;
}

ShapedText ShapeThroughHarfBuzz(const ResolvedFont& font, std::wstring_view text, bool rtl) {
  ShapedText shaped;
  shaped.advances.assign(text.size(), 0);
  LONG pen = 0;
  for (const Run& run : VisualRuns(text, rtl)) {
    for (const Piece& piece : SplitByFace(font, text, run)) pen = ShapePiece(font, text, piece, run.rtl, pen, shaped);
  }
  shaped.width = pen;
  return shaped;
}

namespace {

// The cache of shaped texts is emptied when it grows past this many bytes (some tens of
// thousands of captions).
constexpr size_t kMaxShapedBytes = size_t{16} << 20;

// What a shaped text depends on: the font's face and size, the request that picks fallback
// faces, the direction and the text. Looked up by view, kept with copies.
struct ShapeKeyView {
  const FontFace* face;
  FT_F26Dot6 em;
  const FaceRequest& request;
  bool rtl;
  std::wstring_view text;
};

struct ShapeKey {
  const FontFace* face;
  FT_F26Dot6 em;
  FaceRequest request;
  bool rtl;
  std::wstring text;

  ShapeKeyView View() const { return {face, em, request, rtl, text}; }
};

ShapeKeyView ViewOf(const ShapeKeyView& key) { return key; }
ShapeKeyView ViewOf(const ShapeKey& key) { return key.View(); }

struct ShapeKeyHash {
  using is_transparent = void;
  template <class Key>
  size_t operator()(const Key& key) const {
    const ShapeKeyView view = ViewOf(key);
    size_t hash = std::hash<std::wstring_view>()(view.text);
    for (const size_t part : {std::hash<const void*>()(view.face), static_cast<size_t>(view.em), size_t{view.rtl}}) {
      hash = hash * 31 + part;
    }
    return hash;
  }
};

struct ShapeKeyEqual {
  using is_transparent = void;
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    const ShapeKeyView x = ViewOf(a), y = ViewOf(b);
    return x.face == y.face && x.em == y.em && x.rtl == y.rtl && x.text == y.text &&
           x.request.family == y.request.family && x.request.weight == y.request.weight &&
           x.request.italic == y.request.italic;
  }
};

// Shaped texts kept for reuse: a view draws the same captions at every repaint.
class ShapeCache {
 public:
  static ShapeCache& Shared() {
    static auto* const cache = new ShapeCache();
    return *cache;
  }

  std::shared_ptr<const ShapedText> Find(const ShapeKeyView& key) {
    const std::lock_guard lock(mutex_);
    const auto found = shaped_.find(key);
    return found == shaped_.end() ? nullptr : found->second;
  }

  void Keep(const ShapeKeyView& key, const std::shared_ptr<const ShapedText>& shaped) {
    const size_t bytes = sizeof(ShapeKey) + sizeof(ShapedText) + key.text.size() * sizeof(wchar_t) +
                         key.request.family.size() + shaped->glyphs.size() * sizeof(ShapedGlyph) +
                         shaped->advances.size() * sizeof(LONG);
    const std::lock_guard lock(mutex_);
    if (bytes_ + bytes > kMaxShapedBytes) {
      shaped_.clear();
      bytes_ = 0;
    }
    const bool added =
        shaped_.emplace(ShapeKey{key.face, key.em, key.request, key.rtl, std::wstring(key.text)}, shaped).second;
    if (added) bytes_ += bytes;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<ShapeKey, std::shared_ptr<const ShapedText>, ShapeKeyHash, ShapeKeyEqual> shaped_;
  size_t bytes_ = 0;
};

}  // namespace

std::shared_ptr<SizedFace> SizedFaceOf(const ResolvedFont& font, const FontFace& face) {
  if (&face == font.face.get()) return font.sized;
  const auto lock = FaceLock();
  return face.Sized(font.em);
}

const FontFace* FaceFor(const ResolvedFont& font, char32_t c) {
  if (NeedsNoGlyph(c)) return font.face.get();
  {
    const auto lock = font.sized->Lock();
    if (font.sized->GlyphOf(c) != 0) return font.face.get();
  }
  const auto fallback = FallbackFace(font.request, c);
  return fallback ? fallback.get() : font.face.get();
}

std::shared_ptr<const ShapedText> ShapeText(const ResolvedFont& font, std::wstring_view text, bool rtl) {
  if (auto plain = ShapePlain(font, text, rtl)) return std::make_shared<const ShapedText>(std::move(*plain));
  ShapeCache& cache = ShapeCache::Shared();
  const ShapeKeyView key{font.face.get(), font.em, font.request, rtl, text};
  if (auto found = cache.Find(key)) return found;
  auto shaped = std::make_shared<const ShapedText>(ShapeThroughHarfBuzz(font, text, rtl));
  cache.Keep(key, shaped);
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
