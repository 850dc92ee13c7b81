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

// Writes the records of an outline's contours into bytes as they are walked.
class RecordWriter {
 public:
  explicit RecordWriter(std::vector<BYTE>& out) : out_(out) {}
  void BeginContour(const FT_Vector& start) {
    header_ = out_.size();
    start_ = PointOf(start);
    out_.resize(out_.size() + sizeof(TTPOLYGONHEADER));
    open_ = false;
  }
  // Appends a point to a record of the type, continuing the last record when it has that type
  // and `continues` allows it.
  void Add(WORD type, const FT_Vector& point, bool continues) {
    if (!open_ || type_ != type || !continues) {
      record_ = out_.size();
      type_ = type;
      count_ = 0;
      open_ = true;
      out_.resize(out_.size() + 4);
      std::memcpy(out_.data() + record_, &type_, 2);
    }
    ++count_;
    std::memcpy(out_.data() + record_ + 2, &count_, 2);
    const POINTFX fixed = PointOf(point);
    const size_t at = out_.size();
    out_.resize(at + sizeof fixed);
    std::memcpy(out_.data() + at, &fixed, sizeof fixed);
  }
  void EndContour() {
    const TTPOLYGONHEADER head{static_cast<DWORD>(out_.size() - header_), TT_POLYGON_TYPE, start_};
    std::memcpy(out_.data() + header_, &head, sizeof head);
  }

 private:
  std::vector<BYTE>& out_;
  size_t header_ = 0;
  POINTFX start_{};
  bool open_ = false;
  size_t record_ = 0;
  WORD type_ = 0;
  WORD count_ = 0;
};

int TagOf(const FT_Outline& outline, int index) { return FT_CURVE_TAG(outline.tags[index]); }

// One contour of FreeType's outline in record form. The walk starts on the curve: at the first
// point, or at the last when the first is a quadratic control, or between the two when both are.
void WriteContour(const FT_Outline& outline, int first, int last, RecordWriter& writer) {
  FT_Vector start = outline.points[first];
  int from = first, to = last;  // the points walked after the start, in order
  if (TagOf(outline, first) == FT_CURVE_TAG_ON) {
    from = first + 1;
  } else if (TagOf(outline, last) == FT_CURVE_TAG_ON) {
    start = outline.points[last];
    to = last - 1;
  } else {
    start = {(outline.points[first].x + outline.points[last].x) / 2,
             (outline.points[first].y + outline.points[last].y) / 2};
  }
  writer.BeginContour(start);
  WORD curve = 0;  // the type of the curve whose controls came last, 0 after an on-curve point
  for (int i = from; i <= to; ++i) {
    const int tag = TagOf(outline, i);
    const FT_Vector& point = outline.points[i];
    if (tag == FT_CURVE_TAG_CONIC || tag == FT_CURVE_TAG_CUBIC) {
      const WORD type = tag == FT_CURVE_TAG_CONIC ? TT_PRIM_QSPLINE : TT_PRIM_CSPLINE;
      // A quadratic run stays one record; a cubic record takes whole segments one after another.
      writer.Add(type, point, curve == type || (curve == 0 && type == TT_PRIM_CSPLINE));
      curve = type;
      continue;
    }
    writer.Add(curve ? curve : TT_PRIM_LINE, point, true);
    curve = 0;
  }
  // A curve left open at the end returns to the start point; a straight return is implied.
  if (curve) writer.Add(curve, start, true);
  writer.EndContour();
}

// The records of every contour of the outline.
std::vector<BYTE> RecordsOf(const FT_Outline& outline) {
  std::vector<BYTE> records;
  RecordWriter writer(records);
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    const int last = outline.contours[c];
    if (last >= first) WriteContour(outline, first, last, writer);
    first = last + 1;
  }
  return records;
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
using TransformedOutline = SizedFace::TransformedOutline;
using OutlineSlot = SizedFace::OutlineSlot;

// The glyph's slot with its outline at the sized face's size, loaded on first use and kept with
// the face; null when it cannot be loaded as an outline. With the sized face's lock held.
OutlineSlot* SlotOf(const SizedFace& sized, uint32_t glyph) {
  auto& slots = sized.OutlineSlots();
  if (const auto found = slots.find(glyph); found != slots.end()) return &found->second;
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
  return &slots.emplace(glyph, OutlineSlot{loaded, nullptr}).first->second;
}

bool SameMatrix(const FT_Matrix& a, const FT_Matrix& b) {
  return a.xx == b.xx && a.xy == b.xy && a.yx == b.yx && a.yy == b.yy;
}

std::shared_ptr<const TransformedOutline> Transform(const LoadedOutline& loaded, const FT_Matrix& matrix) {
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
  auto result = std::make_shared<TransformedOutline>();
  result->matrix = matrix;
  result->metrics = MetricsOf(outline, advance);
  result->records = RecordsOf(outline);
  return result;
}

// The glyph's records after the transform: those its slot keeps when they are of that
// transform, else made and kept there; null when the glyph has no outline.
std::shared_ptr<const TransformedOutline> TransformedOf(const SizedFace& sized, uint32_t glyph,
                                                        const FT_Matrix& matrix) {
  std::shared_ptr<const LoadedOutline> loaded;
  {
    const auto lock = sized.Lock();
    const OutlineSlot* slot = SlotOf(sized, glyph);
    if (slot == nullptr) return nullptr;
    if (slot->transformed && SameMatrix(slot->transformed->matrix, matrix)) return slot->transformed;
    loaded = slot->loaded;
  }
  std::shared_ptr<const TransformedOutline> made = Transform(*loaded, matrix);
  const auto lock = sized.Lock();
  sized.OutlineSlots()[glyph].transformed = made;
  return made;
}

// The records asked for last on this thread, for the glyph of a sized face.
struct LastOutline {
  std::weak_ptr<SizedFace> sized;
  uint32_t glyph = 0;
  std::shared_ptr<const TransformedOutline> outline;

  bool Is(const std::shared_ptr<SizedFace>& face, uint32_t index, const FT_Matrix& m) const {
    return outline && glyph == index && SameMatrix(outline->matrix, m) && !sized.owner_before(face) &&
           !face.owner_before(sized) && !sized.expired();
  }
};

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
  // the last outline asked for on this thread answers the second call.
  thread_local LastOutline last;
  if (!last.Is(found.sized, found.glyph, matrix)) {
    auto made = TransformedOf(*found.sized, found.glyph, matrix);
    if (!made) return GDI_ERROR;
    last = LastOutline{found.sized, found.glyph, std::move(made)};
  }
  *metrics = last.outline->metrics;
  const auto needed = static_cast<DWORD>(last.outline->records.size());
  if (needed == 0 || !buffer || size == 0) return needed;
  if (size < needed) return GDI_ERROR;
  std::memcpy(buffer, last.outline->records.data(), needed);
  return needed;
}

}  // namespace kp::gdi
