// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gdi/src/glyph_native.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <cstring>
#include <memory>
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

// The black box of a transformed outline, with its advance (26.6 pixels) transformed too.
GLYPHMETRICS MetricsOf(FT_Outline& outline, const FT_Vector& advance) {
  FT_BBox box{};
  FT_Outline_Get_CBox(&outline, &box);
  const FT_Pos left = box.xMin & ~63, top = (box.yMax + 63) & ~63;
  const FT_Pos right = (box.xMax + 63) & ~63, bottom = box.yMin & ~63;
  const bool ink = outline.n_points > 0;
  return {ink ? static_cast<UINT>((right - left) >> 6) : 1u, ink ? static_cast<UINT>((top - bottom) >> 6) : 1u,
          {ink ? static_cast<LONG>(left >> 6) : 0, ink ? static_cast<LONG>(top >> 6) : 0},
          static_cast<short>(RoundPixels(advance.x)), static_cast<short>(RoundPixels(advance.y))};
}

using LoadedOutline = SizedFace::LoadedOutline;

// The glyph's outline at the sized face's size, loaded on first use and kept with the face;
// null when it cannot be loaded as an outline. With the sized face's lock held.
std::shared_ptr<const LoadedOutline> OutlineOf(const SizedFace& sized, uint32_t glyph) {
  auto& slots = sized.OutlineSlots();
  if (const auto found = slots.find(glyph); found != slots.end()) return found->second;
  FT_Face face = sized.Ft();
  if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
      face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
    return nullptr;
  }
  const FT_Outline& outline = face->glyph->outline;
  auto loaded = std::make_shared<LoadedOutline>();
  loaded->points.assign(outline.points, outline.points + outline.n_points);
  loaded->tags.assign(outline.tags, outline.tags + outline.n_points);
  loaded->contours.assign(outline.contours, outline.contours + outline.n_contours);
  loaded->advance = face->glyph->advance.x;
  slots.emplace(glyph, loaded);
  return loaded;
}

// The records and black box of one glyph of one sized face after one transform.
struct TransformedOutline {
  std::weak_ptr<SizedFace> sized;
  uint32_t glyph = 0;
  FT_Matrix matrix{};
  GLYPHMETRICS metrics{};
  std::vector<BYTE> records;

  bool Is(const std::shared_ptr<SizedFace>& face, uint32_t index, const FT_Matrix& m) const {
    return glyph == index && matrix.xx == m.xx && matrix.xy == m.xy && matrix.yx == m.yx && matrix.yy == m.yy &&
           !sized.owner_before(face) && !face.owner_before(sized) && !sized.expired();
  }
};

TransformedOutline Transform(const LoadedOutline& loaded, const FT_Matrix& matrix) {
  std::vector<FT_Vector> points = loaded.points;
  std::vector<char> tags = loaded.tags;
  std::vector<short> contours = loaded.contours;
  FT_Outline outline{};
  outline.n_contours = static_cast<short>(contours.size());
  outline.n_points = static_cast<short>(points.size());
  outline.points = points.data();
  outline.tags = tags.data();
  outline.contours = contours.data();
  FT_Outline_Transform(&outline, &matrix);
  FT_Vector advance{loaded.advance, 0};
  FT_Vector_Transform(&advance, &matrix);
  TransformedOutline result;
  result.matrix = matrix;
  result.metrics = MetricsOf(outline, advance);
  const std::vector<Contour> records = ContoursOf(outline);
  result.records.resize(RecordsSize(records));
  WriteRecords(records, result.records.data());
  return result;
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
  const FT_Matrix matrix = MatrixOf(transform);
  // Callers ask for the size first, then for the records, with the same glyph and transform:
  // the last outline made on this thread answers the second call.
  thread_local TransformedOutline last;
  if (!last.Is(found.sized, found.glyph, matrix)) {
    std::shared_ptr<const LoadedOutline> loaded;
    {
      const auto lock = found.sized->Lock();
      loaded = OutlineOf(*found.sized, found.glyph);
    }
    if (!loaded) return GDI_ERROR;
    last = Transform(*loaded, matrix);
    last.sized = found.sized;
    last.glyph = found.glyph;
  }
  *metrics = last.metrics;
  const auto needed = static_cast<DWORD>(last.records.size());
  if (needed == 0 || !buffer || size == 0) return needed;
  if (size < needed) return GDI_ERROR;
  std::memcpy(buffer, last.records.data(), needed);
  return needed;
}

}  // namespace kp::gdi
