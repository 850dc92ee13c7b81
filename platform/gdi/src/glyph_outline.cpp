// SPDX-License-Identifier: GPL-3.0-or-later
// Glyph images, outlines and kerning pairs of the selected font: the rendered masks of the
// glyph cache handed out in the customary bitmap forms (stretched along either axis when the
// transform asks, rendered afresh each time), the outline records, and the pairs of the font's
// 'kern' table.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/gdi/src/device_context.h"
#include "platform/gdi/src/font_object.h"
#include "platform/gdi/src/glyph_cache.h"
#include "platform/gdi/src/glyph_native.h"
#include "platform/gdi/src/text_shape.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"

using kp::gdi::DeviceContext;
using kp::gdi::ResolvedFont;

namespace {

// The scale of a transform that only stretches each axis (the forms text is drawn in):
// false for turns, shears, mirrors and empty scales.
bool AxisScale(const MAT2& m, FT_Matrix* scale) {
  *scale = kp::gdi::MatrixOf(m);
  return scale->xy == 0 && scale->yx == 0 && scale->xx > 0 && scale->yy > 0;
}

bool IsIdentity(const FT_Matrix& scale) { return scale.xx == 65536 && scale.yy == 65536; }

bool Invertible(const FT_Matrix& m) {
  return static_cast<double>(m.xx) * static_cast<double>(m.yy) != static_cast<double>(m.xy) * static_cast<double>(m.yx);
}

// Grey levels of a bitmap form: 0 for one bit a pixel.
int LevelsOf(UINT kind) {
  switch (kind) {
    case GGO_GRAY2_BITMAP: return 4;
    case GGO_GRAY4_BITMAP: return 16;
    case GGO_GRAY8_BITMAP: return 64;
    default: return 0;
  }
}

DWORD RowBytes(UINT kind, LONG width) {
  return kind == GGO_BITMAP ? static_cast<DWORD>((width + 31) / 32 * 4) : static_cast<DWORD>((width + 3) & ~3);
}

void WriteImage(const kp::gdi::GlyphMask& mask, UINT kind, DWORD stride, BYTE* out) {
  const int levels = LevelsOf(kind);
  std::memset(out, 0, static_cast<size_t>(stride) * static_cast<size_t>(mask.height));
  for (LONG y = 0; y < mask.height; ++y) {
    const uint8_t* in = mask.coverage.data() + static_cast<size_t>(y) * static_cast<size_t>(mask.width);
    BYTE* row = out + static_cast<size_t>(y) * stride;
    for (LONG x = 0; x < mask.width; ++x) {
      if (levels == 0) {
        if (in[x] >= 128) row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
      } else {
        row[x] = static_cast<BYTE>((in[x] * levels + 127) / 255);
      }
    }
  }
}

// Whether the mask has ink: FreeType's monochrome renderer gives a blank outline a one-pixel
// mask with nothing set, which is no ink.
bool HasInk(const kp::gdi::GlyphMask& mask) {
  return mask.width > 0 && mask.height > 0 &&
         std::any_of(mask.coverage.begin(), mask.coverage.end(), [](uint8_t level) { return level != 0; });
}

DWORD GlyphImage(const ResolvedFont& font, UINT character, UINT format, const FT_Matrix& scale,
                 GLYPHMETRICS* metrics, DWORD size, BYTE* buffer) {
  const UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  kp::gdi::FaceGlyph found;
  if (format & GGO_GLYPH_INDEX) {
    found = {font.face.get(), kp::gdi::SizedFaceOf(font, *font.face), character};
  } else {
    found = kp::gdi::GlyphFor(font, static_cast<char32_t>(character));
  }
  if (!found.face || !found.sized) return GDI_ERROR;
  // One-bit images are rendered as one-bit glyphs, as a font without smoothing draws them.
  ResolvedFont mono = font;
  mono.mono = true;
  const ResolvedFont& rendered = kind == GGO_BITMAP ? mono : font;
  const auto mask = IsIdentity(scale) ? kp::gdi::RenderGlyph(rendered, *found.face, found.glyph)
                                      : std::make_shared<const kp::gdi::GlyphMask>(kp::gdi::RenderTransformedGlyph(
                                            rendered, *found.face, found.glyph, scale));
  LONG advance = 0;
  {
    const auto lock = found.sized->Lock();
    const int64_t unscaled = hb_font_get_glyph_h_advance(found.sized->Hb(), found.glyph);
    advance = kp::gdi::RoundPixels(static_cast<hb_position_t>(unscaled * scale.xx / 65536));
  }
  const bool ink = HasInk(*mask);
  *metrics = {ink ? static_cast<UINT>(mask->width) : 1u, ink ? static_cast<UINT>(mask->height) : 1u,
              {ink ? mask->left : 0, ink ? mask->top : 0}, static_cast<short>(advance), 0};
  if (kind == GGO_METRICS || !ink) return 0;
  const DWORD stride = RowBytes(kind, mask->width);
  const DWORD needed = stride * static_cast<DWORD>(mask->height);
  if (!buffer || size == 0) return needed;
  if (size < needed) return GDI_ERROR;
  WriteImage(*mask, kind, stride, buffer);
  return needed;
}

uint16_t Word(const std::vector<uint8_t>& t, size_t at) {
  return at + 2 <= t.size() ? static_cast<uint16_t>(t[at] << 8 | t[at + 1]) : 0;
}

struct GlyphPair {
  uint16_t left;
  uint16_t right;
  int16_t value;
};

// The pairs of the horizontal, additive format-0 subtables of a version-0 'kern' table.
std::vector<GlyphPair> KernTablePairs(const std::vector<uint8_t>& t) {
  std::vector<GlyphPair> pairs;
  if (Word(t, 0) != 0) return pairs;
  size_t at = 4;
  for (int table = 0, tables = Word(t, 2); table < tables && at + 6 <= t.size(); ++table) {
    const uint16_t length = Word(t, at + 2), coverage = Word(t, at + 4);
    if ((coverage >> 8) == 0 && (coverage & 0x0F) == 0x01) {
      const size_t count = Word(t, at + 6);
      for (size_t i = 0; i < count && at + 14 + 6 * i + 6 <= t.size(); ++i) {
        const size_t p = at + 14 + 6 * i;
        pairs.push_back({Word(t, p), Word(t, p + 2), static_cast<int16_t>(Word(t, p + 4))});
      }
    }
    if (length < 6) break;
    at += length;
  }
  return pairs;
}

struct CharacterPair {
  WORD first;
  WORD second;
  int16_t value;  // font units
};

// The pairs of a face's 'kern' table by the characters (16 bits) their glyphs draw, read once
// per face: faces stay open for the process, and text asks for the pairs at many sizes.
const std::vector<CharacterPair>& FaceKerning(const kp::gdi::FontFace& face) {
  const auto lock = kp::gdi::FaceLock();
  static auto* const kept = new std::map<const kp::gdi::FontFace*, std::vector<CharacterPair>>();
  if (const auto found = kept->find(&face); found != kept->end()) return found->second;
  std::vector<CharacterPair>& result = (*kept)[&face];
  const auto table = face.Table(FT_MAKE_TAG('k', 'e', 'r', 'n'));
  const std::vector<GlyphPair> pairs = table ? KernTablePairs(*table) : std::vector<GlyphPair>();
  if (pairs.empty()) return result;
  std::multimap<uint32_t, WORD> characters;  // glyph -> the characters it draws
  FT_UInt glyph = 0;
  for (FT_ULong c = FT_Get_First_Char(face.Ft(), &glyph); glyph != 0; c = FT_Get_Next_Char(face.Ft(), c, &glyph)) {
    if (c <= 0xFFFF) characters.emplace(glyph, static_cast<WORD>(c));
  }
  for (const GlyphPair& pair : pairs) {
    const auto lefts = characters.equal_range(pair.left);
    const auto rights = characters.equal_range(pair.right);
    for (auto l = lefts.first; l != lefts.second; ++l) {
      for (auto r = rights.first; r != rights.second; ++r) result.push_back({l->second, r->second, pair.value});
    }
  }
  return result;
}

// The face's pairs, as many as `count` holds, with amounts in pixels at the font's size.
DWORD KerningPairs(const ResolvedFont& font, DWORD count, KERNINGPAIR* out) {
  const std::vector<CharacterPair>& pairs = FaceKerning(*font.face);
  if (!out) return static_cast<DWORD>(pairs.size());
  const double scale = static_cast<double>(font.em) / 64.0 / font.face->Ft()->units_per_EM;
  const DWORD copied = std::min<DWORD>(count, static_cast<DWORD>(pairs.size()));
  for (DWORD i = 0; i < copied; ++i) {
    out[i] = {pairs[i].first, pairs[i].second, static_cast<int>(std::lround(pairs[i].value * scale))};
  }
  return copied;
}

}  // namespace

extern "C" KPLATFORM_API DWORD GetGlyphOutlineW(HDC dc, UINT character, UINT format, LPGLYPHMETRICS metrics,
                                               DWORD size, LPVOID buffer, const MAT2* transform) {
  const UINT kind = format & ~(GGO_GLYPH_INDEX | GGO_UNHINTED);
  const bool known = kind == GGO_METRICS || kind == GGO_BITMAP || kind == GGO_NATIVE || LevelsOf(kind) != 0;
  FT_Matrix scale{};
  // Outlines take any transform that keeps an area; images only stretches of each axis.
  const bool usable = transform && (kind == GGO_NATIVE ? Invertible(kp::gdi::MatrixOf(*transform))
                                                       : AxisScale(*transform, &scale));
  if (!metrics || !usable || !known) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  return kp::gdi::WithFont(dc, GDI_ERROR, [&](DeviceContext&, const ResolvedFont& font) {
    if (kind == GGO_NATIVE) {
      return kp::gdi::NativeOutline(font, character, format, *transform, metrics, size, static_cast<BYTE*>(buffer));
    }
    return GlyphImage(font, character, format, scale, metrics, size, static_cast<BYTE*>(buffer));
  });
}

extern "C" KPLATFORM_API DWORD GetKerningPairsW(HDC dc, DWORD count, LPKERNINGPAIR pairs) {
  return kp::gdi::WithFont(dc, DWORD{0}, [&](DeviceContext&, const ResolvedFont& font) -> DWORD {
    return KerningPairs(font, count, pairs);
  });
}
