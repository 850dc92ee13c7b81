// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/glyph_native.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>
#include <vector>

#include "platform/gdi/src/text_shape.h"

namespace kp::gdi {
namespace {

// 26.6 pixels as 16.16 pixels.
FIXED FixedOf(FT_Pos value) {
  const auto fixed = static_cast<int32_t>(static_cast<uint32_t>(value) << 10);
  return {static_cast<WORD>(fixed & 0xFFFF), static_cast<short>(fixed >> 16)};
}
POINTFX PointOf(const FT_Vector& v) { return {FixedOf(v.x), FixedOf(v.y)}; }

struct Record {
  WORD type;
  std::vector<POINTFX> points;
};
struct Contour {
  POINTFX start;
  std::vector<Record> records;
};

class ContourBuilder {
 public:
  explicit ContourBuilder(Contour& contour) : contour_(contour) {}
  // Appends a point to a record of the type, continuing the last record when it has that type
  // and `continues` allows it.
  void Add(WORD type, const FT_Vector& point, bool continues) {
    if (contour_.records.empty() || contour_.records.back().type != type || !continues) {
      contour_.records.push_back({type, {}});
    }
    contour_.records.back().points.push_back(PointOf(point));
  }

 private:
  Contour& contour_;
};

int TagOf(const FT_Outline& outline, int index) { return FT_CURVE_TAG(outline.tags[index]); }

// One contour of FreeType's outline in record form. The walk starts on the curve: at the first
// point, or at the last when the first is a quadratic control, or between the two when both are.
Contour ContourOf(const FT_Outline& outline, int first, int last) {
  std::vector<int> order;
  FT_Vector start = outline.points[first];
  if (TagOf(outline, first) == FT_CURVE_TAG_ON) {
    for (int i = first + 1; i <= last; ++i) order.push_back(i);
  } else if (TagOf(outline, last) == FT_CURVE_TAG_ON) {
    start = outline.points[last];
    for (int i = first; i < last; ++i) order.push_back(i);
  } else {
    start = {(outline.points[first].x + outline.points[last].x) / 2,
             (outline.points[first].y + outline.points[last].y) / 2};
    for (int i = first; i <= last; ++i) order.push_back(i);
  }
  Contour contour{PointOf(start), {}};
  ContourBuilder builder(contour);
  WORD curve = 0;  // the type of the curve whose controls came last, 0 after an on-curve point
  for (const int i : order) {
    const int tag = TagOf(outline, i);
    const FT_Vector& point = outline.points[i];
    if (tag == FT_CURVE_TAG_CONIC || tag == FT_CURVE_TAG_CUBIC) {
      const WORD type = tag == FT_CURVE_TAG_CONIC ? TT_PRIM_QSPLINE : TT_PRIM_CSPLINE;
      // A quadratic run stays one record; a cubic record takes whole segments one after another.
      builder.Add(type, point, curve == type || (curve == 0 && type == TT_PRIM_CSPLINE));
      curve = type;
      continue;
    }
    builder.Add(curve ? curve : TT_PRIM_LINE, point, true);
    curve = 0;
  }
  // A curve left open at the end returns to the start point; a straight return is implied.
  if (curve) builder.Add(curve, start, true);
  return contour;
}

std::vector<Contour> ContoursOf(const FT_Outline& outline) {
  std::vector<Contour> contours;
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    const int last = outline.contours[c];
    if (last >= first) contours.push_back(ContourOf(outline, first, last));
    first = last + 1;
  }
  return contours;
}

DWORD RecordsSize(const std::vector<Contour>& contours) {
  DWORD size = 0;
  for (const Contour& contour : contours) {
    size += sizeof(TTPOLYGONHEADER);
    for (const Record& record : contour.records) size += 4 + 8 * static_cast<DWORD>(record.points.size());
  }
  return size;
}

void WriteRecords(const std::vector<Contour>& contours, BYTE* out) {
  for (const Contour& contour : contours) {
    BYTE* header = out;
    out += sizeof(TTPOLYGONHEADER);
    for (const Record& record : contour.records) {
      const WORD count = static_cast<WORD>(record.points.size());
      std::memcpy(out, &record.type, 2);
      std::memcpy(out + 2, &count, 2);
      std::memcpy(out + 4, record.points.data(), 8 * record.points.size());
      out += 4 + 8 * record.points.size();
    }
    const TTPOLYGONHEADER head{static_cast<DWORD>(out - header), TT_POLYGON_TYPE, contour.start};
    std::memcpy(header, &head, sizeof head);
  }
}

GLYPHMETRICS MetricsOf(const FT_GlyphSlot slot) {
  FT_BBox box{};
  FT_Outline_Get_CBox(&slot->outline, &box);
  const FT_Pos left = box.xMin & ~63, top = (box.yMax + 63) & ~63;
  const FT_Pos right = (box.xMax + 63) & ~63, bottom = box.yMin & ~63;
  const bool ink = slot->outline.n_points > 0;
  return {ink ? static_cast<UINT>((right - left) >> 6) : 1u, ink ? static_cast<UINT>((top - bottom) >> 6) : 1u,
          {ink ? static_cast<LONG>(left >> 6) : 0, ink ? static_cast<LONG>(top >> 6) : 0},
          static_cast<short>(RoundPixels(slot->advance.x)), 0};
}

}  // namespace

FT_Matrix MatrixOf(const MAT2& m) {
  const auto fixed = [](FIXED f) { return static_cast<FT_Fixed>(f.value) * 65536 + f.fract; };
  return {fixed(m.eM11), fixed(m.eM21), fixed(m.eM12), fixed(m.eM22)};
}

DWORD NativeOutline(const ResolvedFont& font, UINT character, UINT format, const MAT2& transform,
                    GLYPHMETRICS* metrics, DWORD size, BYTE* buffer) {
  FaceGlyph found;
  if (format & GGO_GLYPH_INDEX) {
    found = {font.face.get(), SizedFaceOf(font, *font.face), character};
  } else {
    found = GlyphFor(font, static_cast<char32_t>(character));
  }
  if (!found.face || !found.sized) return GDI_ERROR;
  std::vector<Contour> contours;
  {
    const auto lock = found.sized->Lock();
    FT_Face face = found.sized->Ft();
    if (FT_Load_Glyph(face, found.glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
      return GDI_ERROR;
    }
    FT_Matrix matrix = MatrixOf(transform);
    FT_Outline_Transform(&face->glyph->outline, &matrix);
    FT_Vector advance{face->glyph->advance.x, 0};
    FT_Vector_Transform(&advance, &matrix);
    *metrics = MetricsOf(face->glyph);
    metrics->gmCellIncX = static_cast<short>(RoundPixels(advance.x));
    metrics->gmCellIncY = static_cast<short>(RoundPixels(advance.y));
    contours = ContoursOf(face->glyph->outline);
  }
  const DWORD needed = RecordsSize(contours);
  if (needed == 0 || !buffer || size == 0) return needed;
  if (size < needed) return GDI_ERROR;
  WriteRecords(contours, buffer);
  return needed;
}

}  // namespace kp::gdi
