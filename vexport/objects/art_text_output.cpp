// SPDX-License-Identifier: GPL-3.0-or-later
// Artistic text's output: its letters drawn from glyph outlines (with their shadow, as a
// silhouette and in quick drawing), hit tests on the path and on the letters, conversion into
// curves and export as a text-on-path record.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <type_traits>

#include "kba/orv_transport.h"
#include "kba/style_transport.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/win/text.h"
#include "vexport/model/document.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/model/style_export.h"
#include "vexport/model/text_style.h"
#include "vexport/objects/art_text.h"
#include "vexport/objects/curve_conversion.h"
#include "vexport/objects/curve_record.h"
#include "vexport/objects/geometry.h"
#include "vexport/objects/path_group.h"
#include "vexport/view/glyph_outline.h"
#include "vexport/view/mapper.h"
#include "vexport/view/shape_renderer.h"

namespace vexport {
namespace {

// Goes into bytes 4 to 7 of the record that Export builds.
constexpr uint32_t kRecordTextOnPath = 60;
// Export fills the head up to the flags word at byte 76, so the packed polyline starts at byte 80.
// Adding a field to the head moves this and the offsets based on packed + 80 and packed + 92.
constexpr size_t kTextRecordHead = 80;
// Export writes exactly one of the two, chosen by RotatesLetters(). They differ only in bit 0x100.
constexpr uint32_t kFlagsRotated = 0x20000000u, kFlagsUpright = 0x20000100u;

// The device contours of a line's drawn letters end to end, and where each letter's begin.
// A draw keeps one for all its lines, so its letters allocate nothing once it has grown.
class DeviceLetters {
 public:
  // points_ keeps its size and only used_ goes back to zero, so the next line overwrites the old
  // points without growing the buffer again.
  void Clear() {
    used_ = 0;
    counts_.clear();
    letters_.clear();
  }
  // Appends a letter of document points mapped to the device; consecutive equal points inside
  // each contour are dropped (the counts reduced) when `drop_repeats` asks.
  void Add(const view::CMapper* mapper, const std::vector<POINT>& points, const std::vector<int32_t>& counts,
           POINT device_offset, bool drop_repeats) {
    // The letter starts at used_, not at points_.size(), because the vector may be longer than the
    // part in use. Its record is made before its counts are appended, so counts_.size() is still
    // the index of its first count.
    const size_t first = used_;
    letters_.push_back({first, counts_.size(), counts.size()});
    // The room only grows: what lies past the points in use is written before it is read.
    if (points_.size() < first + points.size()) points_.resize(first + points.size());
    used_ = first + points.size();
    mapper->DBtoVWArray(points.data(), static_cast<int32_t>(points.size()), points_.data() + first, device_offset.x,
                        device_offset.y, 0, 0);
    counts_.insert(counts_.end(), counts.begin(), counts.end());
    // Only the newest letter may be compacted. Its points end the used range, so shortening it
    // leaves no gap and shifts no other letter.
    if (drop_repeats) DropRepeats(first, counts_.size() - counts.size());
  }
  bool Empty() const { return letters_.empty(); }
  size_t Letters() const { return letters_.size(); }
  // The pointer holds only until the next Add, which may reallocate the buffers. Fetch it right
  // before the drawing call.
  const POINT* Points(size_t letter) const { return points_.data() + letters_[letter].first_point; }
  const int32_t* Counts(size_t letter) const { return counts_.data() + letters_[letter].first_count; }
  int32_t Contours(size_t letter) const { return static_cast<int32_t>(letters_[letter].contours); }
  // Every letter's contours as one poly-polygon.
  const POINT* AllPoints() const { return points_.data(); }
  // This pairs with AllPoints() only because the letters lie without gaps. After repeats are
  // dropped, the next letter starts where the shortened one ends.
  const int32_t* AllCounts() const { return counts_.data(); }
  int32_t AllContours() const { return static_cast<int32_t>(counts_.size()); }

 private:
  // Holds indexes rather than pointers, since points_ and counts_ may move as they grow.
  struct Letter {
    size_t first_point;
    size_t first_count;
    size_t contours;
  };
  // The points from `first` on kept without their repeats, in place, contour by contour from
  // count `first_count` on. Every point is written where the next kept one goes and the place
  // moves on unless it repeats the last kept, so the points need no branch: repeats come as they
  // will.
  void DropRepeats(size_t first, size_t first_count) {
    static_assert(sizeof(POINT) == sizeof(uint64_t), "a point compares as one word");
    POINT* const data = points_.data();
    size_t from = first, to = first;
    for (size_t c = first_count; c < counts_.size(); ++c) {
      // Restarting here keeps the first point of a contour even when it equals the last point of
      // the contour before it.
      const size_t start = to;
      uint64_t last = 0;  // the last point kept, which is the last point seen
      for (int32_t i = 0; i < counts_[c]; ++i, ++from) {
        uint64_t point = 0;
        std::memcpy(&point, &data[from], sizeof point);
        std::memcpy(&data[to], &point, sizeof point);
        // The bitwise | evaluates both tests without a jump. For a contour A, A, B the first A
        // moves `to` on by one, the second A is written to slot 1 but does not advance it, and B
        // overwrites slot 1. The count becomes 2.
        to += static_cast<size_t>((to == start) | (point != last));
        last = point;
      }
      counts_[c] = static_cast<int32_t>(to - start);
    }
    // Gives back the room the repeats took, so the next Add continues right behind the last kept
    // point.
    used_ = to;
  }

  std::vector<POINT> points_;
  size_t used_ = 0;  // the points of `points_` in use
  std::vector<int32_t> counts_;
  std::vector<Letter> letters_;
};

// A solid brush of one colour, the null pen and the non-zero rule selected while it lives, to
// fill letters without an edge.
class SolidFill {
 public:
  // The initialisers run in the order the members are declared, so the brush exists before it is
  // selected. Each select call returns the previous object, which the destructor needs to put the
  // context back.
  SolidFill(HDC dc, COLORREF colour)
      : dc_(dc),
        brush_(CreateSolidBrush(colour)),
        old_brush_(SelectObject(dc, brush_)),
        old_pen_(SelectObject(dc, GetStockObject(NULL_PEN))),
        old_mode_(SetPolyFillMode(dc, WINDING)) {}
  // The old brush goes back before DeleteObject, because GDI does not delete a brush that is still
  // selected into a device context.
  ~SolidFill() {
    SetPolyFillMode(dc_, old_mode_);
    SelectObject(dc_, old_pen_);
    SelectObject(dc_, old_brush_);
    DeleteObject(brush_);
  }
  SolidFill(const SolidFill&) = delete;
  SolidFill& operator=(const SolidFill&) = delete;
  // One call covers the contours of one letter, so under the winding rule an inner contour running
  // the other way stays open as a hole. Letters filled by separate calls cannot cancel each other
  // where they overlap.
  void Fill(const DeviceLetters& letters, size_t letter) const {
    static_assert(std::is_same_v<INT, int32_t>, "contour counts go to the polygon call as they are");
    PolyPolygon(dc_, letters.Points(letter), letters.Counts(letter), letters.Contours(letter));
  }

 private:
  HDC dc_;
  HBRUSH brush_;
  HGDIOBJ old_brush_, old_pen_;
  int old_mode_;
};

// A null `b` means no restriction and counts as an overlap. The comparisons include the edges, so
// boxes that merely touch overlap as well.
bool Overlaps(const tagBOUNDRECT& a, const RECT* b) {
  return b == nullptr || (a.left <= b->right && a.right >= b->left && a.top <= b->bottom && a.bottom >= b->top);
}

// The box of the points whose least and greatest coordinates are `bounds`; empty for none.
tagBOUNDRECT BoxOf(bool none, const RECT& bounds) {
  return none ? tagBOUNDRECT{} : tagBOUNDRECT{bounds.left, bounds.top, bounds.right, bounds.bottom, 1};
}

tagBOUNDRECT BoxOf(const std::vector<POINT>& points) { return BoxOf(points.empty(), ArtBoundsOf(points)); }

// Recolours only what is present: a missing fill, line or shadow stays missing. A fill of another
// type turns solid, and any shadow becomes kind 1. DrawContent applies this to the text's own
// styles and has to restore them afterwards.
void MakeBlack(CFillStyle* fill, CPenStyle* pen, CShadowStyle* shadow) {
  const CColor black(RGB(0, 0, 0));
  if (fill->GetType() != CFillStyle::kNone) {
    fill->SetType(CFillStyle::kSolid);
    fill->SetColor(&black);
  }
  if (pen->GetType() != CPenStyle::kNoLine) pen->SetColor(black);
  if (shadow->GetShadowKind() != 0) {
    shadow->SetShadowKind(1);
    shadow->SetColor(black);
  }
}

// Whether the contours wind round the point (the non-zero rule).
bool WindsRound(const std::vector<POINT>& points, const std::vector<int32_t>& counts, POINT p) {
  int32_t winding = 0;
  size_t start = 0;
  for (const int32_t count : counts) {
    for (int32_t i = 0; i < count; ++i) {
      const POINT a = points[start + static_cast<size_t>(i)];
      // The modulo joins the last point to the first, so a contour need not repeat its start.
      const POINT b = points[start + static_cast<size_t>((i + 1) % count)];
      const int64_t cross = static_cast<int64_t>(b.x - a.x) * (p.y - a.y) - static_cast<int64_t>(p.x - a.x) * (b.y - a.y);
      // One end is compared with <= and the other with >, so a corner shared by two edges is not
      // counted twice and horizontal edges count nothing.
      if (a.y <= p.y && b.y > p.y && cross > 0) ++winding;
      if (a.y > p.y && b.y <= p.y && cross < 0) --winding;
    }
    start += static_cast<size_t>(count);
  }
  return winding != 0;
}

// The record must already reach at + sizeof(T). Callers name T explicitly because it fixes how
// many bytes are written, and memcpy allows offsets that are not aligned for T.
template <typename T>
void PutAt(std::vector<uint8_t>& record, size_t at, T value) {
  std::memcpy(record.data() + at, &value, sizeof value);
}

// Returns null for a null object, for one without a parent and for a parent of another type, so
// the cast happens only after the type matched.
CKWDoc* DocumentOf(CObjBase* object) {
  CObjBase* parent = object != nullptr ? object->Parent() : nullptr;
  return parent != nullptr && TypeOf(parent) == kTypeDocument ? static_cast<CKWDoc*>(parent) : nullptr;
}

}  // namespace

// Works line by line: solid fills go out letter by letter, any other fill as one poly-polygon for
// the line, and the pen follows after the line's fills. DrawContent calls it once for the shadow
// with a device offset and once for the letters with none. It returns 0 only when there is no text
// style, and 1 even if no letter was drawn.
int32_t CArtText::DrawLetters(HDC dc, const view::CMapper* mapper, const RECT* update,
                              const view::ShapeContext* context, CFillStyle* fill, CPenStyle* pen,
                              POINT device_offset) {
  const CTextStyle* style = TextStyle();
  if (style == nullptr) return 0;
  const int32_t quality = context != nullptr ? context->quality : view::kQualityFull;
  // Without a context the target counts as a screen, which turns on the skipping of blank and
  // out-of-view letters below.
  const bool screen = context == nullptr || context->device_kind == 1;
  const auto s = static_cast<int32_t>(style->Size());
  ArtGlyphs glyphs(style->LogFont(), kArtDrawHeight);
  CPenStyle no_pen;
  CFillStyle no_fill;
  // Wire frame never fills, whatever fill the caller passes, so only the pen can make letters
  // visible there.
  const bool filled = quality != view::kQualityWireFrame && fill->GetType() != CFillStyle::kNone;
  const bool solid = filled && fill->GetType() == CFillStyle::kSolid;
  const bool lined = pen->GetType() != CPenStyle::kNoLine;
  const COLORREF colour = solid ? fill->GetColor().GetRGB(context != nullptr ? context->colour_mode : 1) : 0;
  std::vector<POINT> points;
  std::vector<int32_t> counts;
  // A solidly filled letter is filled as soon as it is mapped (the brush chosen at a line's first
  // drawn letter); the letters are kept for the line's other fills and for its pen, which come
  // after all its fills.
  DeviceLetters drawn;
  for (const ArtLine& line : LayOut()) {
    drawn.Clear();
    tagBOUNDRECT text_box;
    {
      // The braces end the brush's life before the renderer calls below, so the context has its
      // own brush, pen and fill mode back by then. It stays unset for a line that fills nothing.
      std::optional<SolidFill> solid_fill;
      for (const ArtLetter& letter : line.letters) {
        // Codes below '!' are the space and the control characters. They are skipped on screens
        // only; on other devices they still reach glyphs.Contours.
        if (screen && letter.code < '!') continue;
        RECT bounds{};
        if (!glyphs.Contours(letter, line.offset, s, &points, &counts, &bounds)) continue;
        const tagBOUNDRECT box = BoxOf(points.empty(), bounds);
        // Letters outside the update rectangle are dropped on screens only; other devices get the
        // whole text. The test comes before mapping, so a dropped letter costs no conversion and
        // does not widen text_box.
        if (screen && !Overlaps(box, update)) continue;
        text_box.Union(&box);
        // Repeated device points are removed at every quality but smooth, which keeps its contours
        // complete.
        drawn.Add(mapper, points, counts, device_offset, quality != view::kQualitySmooth);
        if (!solid) continue;
        if (!solid_fill) solid_fill.emplace(dc, colour);
        solid_fill->Fill(drawn, drawn.Letters() - 1);
        // Without a pen nothing needs this letter again, so the buffer restarts for the next one.
        // `drawn` is then empty after the loop, and the line is finished at the check below.
        if (!lined) drawn.Clear();
      }
    }
    if (drawn.Empty()) continue;
    const RECT box{text_box.left, text_box.top, text_box.right, text_box.bottom};
    // The whole line goes in one call with the joint box of its drawn letters, so a fill that
    // varies over an area is given the line as its area and not a single letter.
    if (filled && !solid)
      view::shpDrawPolyPolygonDev(dc, mapper, drawn.AllPoints(), drawn.AllCounts(), drawn.AllContours(), fill,
                                  &no_pen, context, update, &box);
    if (!lined) continue;
    for (size_t i = 0; i < drawn.Letters(); ++i)
      view::shpDrawPolyPolygonDev(dc, mapper, drawn.Points(i), drawn.Counts(i), drawn.Contours(i), &no_fill, pen,
                                  context, update, &box);
  }
  return 1;
}

// Draws or measures the path first, then the shadow, then the letters. Empty text returns 0 before
// the path is touched, and a 0 from the path step skips the letters too.
int32_t CArtText::DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update,
                              const view::ShapeContext* context, int32_t mode) {
  if (Text().empty()) return 0;
  int32_t result = 0;
  // A hidden path does not go through CPLine::DrawContent, so whether the object is in view is
  // decided here from freshly computed bounds.
  if (PathHidden()) {
    ComputeBounds();
    result = Overlaps(Bounds(), update) ? 1 : 0;
    GetOutline(nullptr);
  } else {
    result = CPLine::DrawContent(dc, mapper, update, context, mode);
  }
  if (result == 0) return 0;
  std::optional<CFillStyle> kept_fill;
  std::optional<CPenStyle> kept_pen;
  std::optional<CShadowStyle> kept_shadow;
  // Mode 1 blackens the member styles themselves, because the code below reads the shadow from the
  // member. The copies are put back at the end, so a new early return between here and there would
  // leave the text black for good.
  if (mode == 1) {
    kept_fill.emplace(text_fill_);
    kept_pen.emplace(text_pen_);
    kept_shadow.emplace(text_shadow_);
    MakeBlack(&text_fill_, &text_pen_, &text_shadow_);
  }
  // Working copies: the quality changes below must not reach the stored styles.
  CFillStyle fill = text_fill_;
  CPenStyle pen = text_pen_;
  const int32_t quality = context != nullptr ? context->quality : view::kQualityFull;
  // Both reduced qualities set the pen's parameter A, the width that hit testing uses, to zero.
  // Wire frame also sets the solid kind on a pen of type kNoLine, as nothing is filled there; fast
  // quality leaves such a pen alone.
  if (quality == view::kQualityWireFrame || quality == view::kQualityFast) {
    pen.SetParamA(0);
    if (quality == view::kQualityWireFrame || pen.GetType() != CPenStyle::kNoLine) pen.SetKind(CPenStyle::kSolid);
  }
  if (text_shadow_.GetShadowKind() != 0) {
    POINT offset{0, 0};
    // Mode 0 takes the offsets as document distances and maps them to the device. Mode 1 takes
    // them as percentages of the geometry box: a box 200 device units wide with an X offset of 5
    // shifts the shadow by 200 * 5 / 100 = 10. In another mode the shadow lies exactly under the
    // letters.
    if (text_shadow_.GetOffsetMode() == 0) {
      offset = POINT{mapper->absDBtoVWx(text_shadow_.GetXOffset()), mapper->absDBtoVWy(text_shadow_.GetYOffset())};
    } else if (text_shadow_.GetOffsetMode() == 1) {
      const tagBOUNDRECT& g = Geometry();
      const auto w = static_cast<float>(mapper->absDBtoVWx(g.right - g.left));
      const auto h = static_cast<float>(mapper->absDBtoVWy(g.bottom - g.top));
      offset = POINT{static_cast<LONG>(w * static_cast<float>(text_shadow_.GetXOffset()) / 100.0f),
                     static_cast<LONG>(h * static_cast<float>(text_shadow_.GetYOffset()) / 100.0f)};
    }
    CFillStyle shadow_fill = fill;
    CPenStyle shadow_pen = pen;
    const CColor colour = text_shadow_.GetColor();
    // The shadow keeps the shape of the text: unfilled letters cast only an outline, and a
    // gradient becomes the plain shadow colour.
    if (shadow_fill.GetType() != CFillStyle::kNone) {
      shadow_fill.SetType(CFillStyle::kSolid);
      shadow_fill.SetColor(&colour);
    }
    shadow_pen.SetColor(colour);
    // Has to come before the letters are drawn, since they paint over their shadow.
    DrawLetters(dc, mapper, update, context, &shadow_fill, &shadow_pen, offset);
  }
  DrawLetters(dc, mapper, update, context, &fill, &pen, POINT{0, 0});
  if (mode == 1) {
    text_fill_ = *kept_fill;
    text_pen_ = *kept_pen;
    text_shadow_ = *kept_shadow;
  }
  return 1;
}

// Draws straight through GDI without shadow or path. Modes 2 and 3 use the text's own fill and
// pen, while in other modes the letters are not filled but are always outlined.
void CArtText::DrawDraft(HDC dc, const view::CMapper* mapper, const RECT*, int32_t, int32_t mode) {
  const CTextStyle* style = TextStyle();
  if (style == nullptr || Text().empty()) return;
  const auto s = static_cast<int32_t>(style->Size());
  // A text of more than 150 bytes is shown as one rectangle per letter in place of its contours.
  const bool boxes_only = Text().size() > 150;
  ArtGlyphs glyphs(style->LogFont(), kArtLayoutHeight);
  const bool filled = text_fill_.GetType() != CFillStyle::kNone && (mode == 2 || mode == 3);
  const bool lined = text_pen_.GetType() != CPenStyle::kNoLine || (mode != 2 && mode != 3);
  // A fill that is not solid is stood in for by light grey.
  const COLORREF fill_colour =
      text_fill_.GetType() == CFillStyle::kSolid ? text_fill_.GetColor().GetRGB(1) : RGB(192, 192, 192);
  const COLORREF line_colour = mode == 1 ? RGB(0, 0, 0) : text_pen_.GetColor().GetRGB(1);
  const HBRUSH brush = CreateSolidBrush(fill_colour);
  // Width 0 gives a pen one pixel wide at any mapping.
  const HPEN line_pen = CreatePen(PS_SOLID, 0, line_colour);
  // These first selections save the caller's pen and brush. In the boxes-only case they also stay
  // in force for the whole loop, so Rectangle draws a black, unfilled frame.
  const HGDIOBJ old_pen = SelectObject(dc, GetStockObject(boxes_only ? BLACK_PEN : NULL_PEN));
  const HGDIOBJ old_brush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  std::vector<POINT> points;
  std::vector<int32_t> counts;
  for (const ArtLine& line : LayOut()) {
    for (const ArtLetter& letter : line.letters) {
      if (letter.code < '!' || !glyphs.Contours(letter, line.offset, s, &points, &counts)) continue;
      std::vector<POINT> device(points.size());
      mapper->DBtoVWArray(points.data(), static_cast<int32_t>(points.size()), device.data(), 0, 0, 0, 0);
      if (boxes_only) {
        const tagBOUNDRECT box = BoxOf(device);
        Rectangle(dc, box.left, box.top, box.right, box.bottom);
        continue;
      }
      std::vector<INT> polygon_counts(counts.begin(), counts.end());
      // Fill and outline are separate passes, the first with the null pen and the second with the
      // null brush. The outline comes second so that the fill does not cover it.
      if (filled) {
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, brush);
        PolyPolygon(dc, device.data(), polygon_counts.data(), static_cast<int>(polygon_counts.size()));
      }
      if (lined) {
        SelectObject(dc, line_pen);
        SelectObject(dc, GetStockObject(NULL_BRUSH));
        PolyPolygon(dc, device.data(), polygon_counts.data(), static_cast<int>(polygon_counts.size()));
      }
    }
  }
  // The caller's objects are selected again first, since a pen or brush still selected cannot be
  // deleted.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(line_pen);
  DeleteObject(brush);
}

// The plain test clears bit 2 of the flags and throws the hit code away; only the yes or no is
// passed on.
int32_t CArtText::HitTest(POINT point, const view::CMapper* mapper, uint32_t flags) {
  int32_t code = 0;
  return HitTestEx(point, mapper, flags & ~2u, &code);
}

// Tests the path first and the letters second, so a point on both reports the path. The code is
// 256 for the path, 1 or 129 for a letter's inside, 8 for its outline and 0 for a miss. `code` may
// be null.
int32_t CArtText::HitTestEx(POINT point, const view::CMapper* mapper, uint32_t flags, int32_t* code) {
  int32_t ignored = 0;
  int32_t* out = code != nullptr ? code : &ignored;
  *out = 0;
  // A hidden path is neither drawn nor hit: only its letters are tested.
  if (!PathHidden()) {
    int32_t path_code = 0;
    if (CPLine::HitTestEx(point, mapper, flags, &path_code) != 0) {
      *out = 256;
      return 1;
    }
  }
  // The bounds are brought up to date before use. A point outside them is turned away without
  // building any glyph outline.
  ComputeBounds();
  const tagBOUNDRECT& b = Bounds();
  if (point.x < b.left || point.x > b.right || point.y < b.top || point.y > b.bottom) return 0;
  return HitLetters(point, mapper, flags, out);
}

// Returns at the first letter hit, in layout order. Within a letter a small box decides first,
// then the outline, then the inside. Without a mapper document units are used as if they were
// device units.
int32_t CArtText::HitLetters(POINT point, const view::CMapper* mapper, uint32_t flags, int32_t* code) {
  const CTextStyle* style = TextStyle();
  if (style == nullptr) return 0;
  const auto s = static_cast<int32_t>(style->Size());
  ArtGlyphs glyphs(style->LogFont(), kArtLayoutHeight);
  // The tolerance for the outline is three device pixels turned into document units, so it looks
  // the same at any zoom. Without a mapper it is zero.
  const int32_t three_pixels = mapper != nullptr ? mapper->absVWtoDBx(3) : 0;
  POINT device_point = point;
  if (mapper != nullptr) mapper->DBtoVWArray(&point, 1, &device_point, 0, 0, 0, 0);
  std::vector<POINT> points;
  std::vector<int32_t> counts;
  for (const ArtLine& line : LayOut()) {
    for (const ArtLetter& letter : line.letters) {
      if (!glyphs.Contours(letter, line.offset, s, &points, &counts)) continue;
      const tagBOUNDRECT box = BoxOf(points);
      if (point.x < box.left || point.x > box.right || point.y < box.top || point.y > box.bottom) continue;
      const int32_t height = mapper != nullptr ? mapper->absDBtoVWy(box.bottom - box.top) : box.bottom - box.top;
      // A letter under 20 device units high is hit anywhere in its box, because its strokes would
      // be too thin to aim at. The code is 1 even if the text has no fill.
      if (height < 20) {
        *code = 1;
        return 1;
      }
      if (text_pen_.GetType() != CPenStyle::kNoLine) {
        for (const objects::Subpath& contour :
             objects::geoSplitSubpaths(points.data(), counts.data(), static_cast<int32_t>(counts.size()))) {
          if (objects::geoHitPolyline(contour.points, contour.count, point, text_pen_.GetParamA(), three_pixels)) {
            *code = 8;
            return 1;
          }
        }
      }
      // The inside of an unfilled letter counts only if the caller sets bit 1 of the flags. Such a
      // hit is reported below as 129 rather than 1.
      if (text_fill_.GetType() == CFillStyle::kNone && (flags & 1u) == 0) continue;
      std::vector<POINT> device(points.size());
      if (mapper != nullptr)
        mapper->DBtoVWArray(points.data(), static_cast<int32_t>(points.size()), device.data(), 0, 0, 0, 0);
      else
        device = points;
      // The point and its eight neighbours are tried, which gives the inside test one device pixel
      // of tolerance around the letter.
      static constexpr POINT kAround[9] = {{-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {0, 0}};
      bool inside = false;
      for (const POINT& d : kAround)
        inside = inside || WindsRound(device, counts, POINT{device_point.x + d.x, device_point.y + d.y});
      if (inside) {
        *code = text_fill_.GetType() != CFillStyle::kNone ? 1 : 129;
        return 1;
      }
    }
  }
  *code = 0;
  return 0;
}

namespace {

// One contour of a native outline as the nodes of a closed curve: the start point, straight
// segments to line points, and each quadratic piece as the cubic through (P0 + 2Q) / 3 and
// (P2 + 2Q) / 3, its on-curve ends the spline's next point or the midpoint of two controls.
class ContourBuilder {
 public:
  // Made once per letter and used for its contours in turn. Start must come first for each
  // contour, as it sets the curve and the points that the other calls build on.
  ContourBuilder(POINT at, int32_t scale, float degrees) : at_(at), scale_(scale), turn_(degrees) {}
  // Scales and turns a glyph point, then subtracts y because glyph outlines run upwards and the
  // document downwards. If the turn changes nothing, the point (10, 30) at scale 2 from (100, 200)
  // lands on (120, 140).
  POINT Place(double x, double y) const {
    const POINT turned = turn_(x * scale_, y * scale_);
    return POINT{at_.x + turned.x, at_.y - turned.y};
  }
  // first_ is kept so that Close can return to it. Both stored points stay in glyph units and are
  // placed only when appended, so rounding does not build up from piece to piece.
  void Start(CPLine* line, const POINTFX& p) {
    line_ = line;
    first_ = Round(p);
    current_ = first_;
    line_->AppendNode(Place(first_.x, first_.y), kNodeEnd, kNodeLine);
  }
  void LineTo(const POINTFX& p) {
    current_ = Round(p);
    line_->AppendNode(Place(current_.x, current_.y), kNodeLine, kNodeLine);
  }
  // The previous node was appended as if a line followed, so its outgoing kind is corrected before
  // the curve is added. From (0,0) with control (3,6) to (6,0) the two cubic controls are (2,4)
  // and (4,4).
  void QuadTo(POINT control, POINT end) {
    SetLastOut(kNodeCurve);
    const double c1x = (current_.x + 2.0 * control.x) / 3, c1y = (current_.y + 2.0 * control.y) / 3;
    const double c2x = (end.x + 2.0 * control.x) / 3, c2y = (end.y + 2.0 * control.y) / 3;
    line_->AppendNode(Place(c1x, c1y), kNodeCurve, kNodeControl2);
    line_->AppendNode(Place(c2x, c2y), kNodeControl2, kNodeCurveEnd);
    line_->AppendNode(Place(end.x, end.y), kNodeCurveEnd, kNodeLine);
    current_ = end;
  }
  // The start point is appended again as the last node, so a closed curve holds its first point
  // twice.
  void Close() {
    line_->AppendNode(Place(first_.x, first_.y), kNodeLine, kNodeEnd);
    line_->SetClosedFlags(1, 1);
  }
  static POINT Round(const POINTFX& p) { return POINT{view::FixedToIntRound(p.x), view::FixedToIntRound(p.y)}; }

 private:
  void SetLastOut(int32_t kind) {
    if (CPLineNode* last = line_->GetLastNode()) last->out = kind;
  }
  POINT at_;
  int32_t scale_;
  ArtTurn turn_;
  CPLine* line_ = nullptr;
  POINT first_{}, current_{};
};

// The contours of a native outline, each as a new closed curve of the document; records are
// read only while they lie inside the buffer.
std::vector<CPLine*> OutlineCurves(CKWDoc* document, const std::vector<uint8_t>& buffer, ContourBuilder* builder) {
  std::vector<CPLine*> curves;
  size_t at = 0;
  while (at + sizeof(TTPOLYGONHEADER) <= buffer.size()) {
    TTPOLYGONHEADER header;
    std::memcpy(&header, buffer.data() + at, sizeof header);
    // header.cb is compared with what remains after `at`, so the sum cannot overflow. Demanding at
    // least a header's size also makes sure that the loop moves forward.
    if (header.dwType != TT_POLYGON_TYPE || header.cb < sizeof header || header.cb > buffer.size() - at) break;
    auto* line = static_cast<CPLine*>(CreateObjectByType(document, kTypePLine));
    if (line == nullptr) break;
    builder->Start(line, header.pfxStart);
    const size_t end = at + header.cb;
    size_t record = at + sizeof header;
    // Four bytes hold the kind and the point count that open a record. A record running past the
    // contour's end stops the inner loop, and the contour is then closed with what it has.
    while (record + 4 <= end) {
      WORD kind = 0, count = 0;
      std::memcpy(&kind, buffer.data() + record, 2);
      std::memcpy(&count, buffer.data() + record + 2, 2);
      const size_t points = record + 4;
      if (points + static_cast<size_t>(count) * sizeof(POINTFX) > end) break;
      auto point = [&](size_t i) {
        POINTFX p;
        std::memcpy(&p, buffer.data() + points + i * sizeof(POINTFX), sizeof p);
        return ContourBuilder::Round(p);
      };
      if (kind == TT_PRIM_LINE) {
        for (size_t i = 0; i < count; ++i) {
          POINTFX p;
          std::memcpy(&p, buffer.data() + points + i * sizeof(POINTFX), sizeof p);
          builder->LineTo(p);
        }
      } else if (kind == TT_PRIM_QSPLINE) {
        // The last point is an end and the ones before it are controls. With three points Q1, Q2,
        // E the first piece uses Q1 and ends midway between Q1 and Q2, and the second uses Q2 and
        // ends at E.
        for (size_t i = 0; i + 1 < count; ++i) {
          const POINT control = point(i), next = point(i + 1);
          const POINT stop = i + 2 == count ? next : POINT{view::IntMid(control.x, next.x), view::IntMid(control.y, next.y)};
          builder->QuadTo(control, stop);
        }
      }
      record = points + static_cast<size_t>(count) * sizeof(POINTFX);
    }
    builder->Close();
    curves.push_back(line);
    at = end;
  }
  return curves;
}

}  // namespace

// Adds the letters as curves behind this object and then replaces the object itself with its path
// as a curve. It returns that curve, or null if `where` does not name this object's own node in a
// document.
CKWObject* CArtText::ConvertToCurve(const UndoLocation* where) {
  CKWDoc* document = DocumentOf(this);
  const CTextStyle* style = TextStyle();
  if (document == nullptr || where == nullptr || where->object == nullptr || where->layer == nullptr ||
      nodeGetObject(where->object) != this)
    return nullptr;
  // Moves on to each node as it is added, so the new objects follow one another in the order of
  // the text.
  CNode* after = where->object;
  // Gives the new object the text's fill, pen and shadow, not those of the path, along with the
  // object's transparency, angle and selection.
  auto styled = [&](CKWObject* object) {
    object->SetFillStyle(&text_fill_, nullptr);
    object->SetPenStyle(&text_pen_, nullptr);
    object->SetShadowStyle(&text_shadow_, nullptr);
    object->SetTransparencyStyle(GetTransparencyStyle(), nullptr);
    object->SetAngle(GetAngle());
    object->Select(IsSelected() ? 1 : 0, nullptr);
  };
  if (style != nullptr) {
    const auto s = static_cast<int32_t>(style->Size());
    ArtGlyphs glyphs(style->LogFont(), kArtLayoutHeight);
    for (const ArtLine& line : LayOut()) {
      for (const ArtLetter& letter : line.letters) {
        GLYPHMETRICS metrics{};
        std::vector<uint8_t> buffer;
        if (glyphs.Outline(letter.code, &metrics, &buffer) == 0) continue;
        ContourBuilder builder(POINT{letter.at.x + line.offset.x, letter.at.y + line.offset.y}, s, letter.angle);
        const std::vector<CPLine*> curves = OutlineCurves(document, buffer, &builder);
        std::vector<CNode*> nodes;
        // Each curve goes in with its own undo record while the document records.
        for (CPLine* curve : curves) {
          styled(curve);
          if (CNode* added = document->AddObject(where->page, where->layer, curve, after, 1)) {
            after = added;
            nodes.push_back(added);
          } else {
            // The document did not take the curve, so it is still owned here and has to be
            // released.
            curve->Release();
          }
        }
        // A letter of one contour stays a lone curve. One with several, such as an "o" with its
        // inner ring, needs a path group so that the inner contour can cut a hole.
        if (curves.size() < 2) continue;
        auto* group = static_cast<CPPGroup*>(CreateObjectByType(document, kTypePathGroup));
        if (group == nullptr) continue;
        styled(group);
        // The group has to be in the document before it gets members, because they are linked to
        // its node.
        CNode* own = document->AddObject(where->page, where->layer, group, after, 1);
        if (own == nullptr) {
          group->Release();
          continue;
        }
        after = own;
        group->SetLocation(where->page, where->layer, after);
        for (size_t i = 0; i < nodes.size(); ++i) {
          group->AddMember(nodes[i], where->layer);
          curves[i]->SetGroupLink(after, where->layer, where->page);
          curves[i]->SetPathMember(1);
        }
      }
    }
  }
  // Read before ReplaceWithCurve puts another object in this one's place.
  const bool hidden = PathHidden();
  CKWObject* path = ReplaceWithCurve(this, where, [this](CPLine* line) { CopyTo(line); });
  // A plain curve has no hidden state, so a path that was hidden is stripped of its fill, pen
  // colour and transparency instead.
  if (path != nullptr && hidden) {
    CFillStyle empty;
    path->SetFillStyle(&empty, nullptr);
    path->SetPenColor(nullptr, nullptr);
    path->SetTransparencyStyle(nullptr, nullptr);
  }
  return path;
}

// Returns 0 once the text record is sent and 1 otherwise. A visible path goes out first as a
// record of its own, and the text record carries a separate copy of its points. `origin` must not
// be null.
int32_t CArtText::Export(IOrvTransportCore* core, void* style_map, const POINT* origin) {
  const CTextStyle* style = TextStyle();
  if (!IsExportable(false) || style == nullptr || style->Size() < 1.0f) return 1;
  CStdServer* nodes = GetNodeServer();
  std::vector<POINT> points;
  std::vector<uint32_t> codes;
  {
    // The lock covers only the walk over the nodes; the block ends before anything is sent.
    ListLock lock(nodes, false);
    for (CNode* node = nodes->GetFirst(); node != nullptr; node = nodeGetNext(node)) {
      const CPLineNode* n = PLineNodeOf(node);
      points.push_back(n->Point());
      codes.push_back(n->out == kNodeEnd ? kCurveCodeEnd : static_cast<uint32_t>(n->out));
    }
  }
  if (points.size() < 2) return 1;
  // The last point must carry the end code whatever its node says, since nothing follows it.
  codes.back() = kCurveCodeEnd;
  if (!PathHidden()) CPLine::Export(core, style_map, origin);

  const int32_t text_fill = FillToTransport(core, style_map, &text_fill_, kFillRoleObject);
  const int32_t text_pen = PenToTransport(core, style_map, &text_pen_);
  const int32_t shadow = ShadowToTransport(core, style_map, &text_shadow_);
  const int32_t transparency = FillToTransport(core, style_map, GetTransparencyStyle(), kFillRoleTransparency);
  const int32_t font = style->TransportFont(core, style_map, text_fill, text_pen, 1.0f);
  // The ids build on one another: the paragraph needs the font and the text needs the paragraph. A
  // negative id means failure, and without these three no text record is written.
  const int32_t paragraph = font < 0 ? -1 : style->TransportParagraph(core, style_map, font);
  int32_t text_id = -1;
  if (paragraph >= 0) {
    std::string narrow;
    // Line breaks are left out, so the record's text is the lines run together.
    for (const char c : Text())
      if (c != '\n') narrow += c;
    // A length of -1 makes the call count the closing zero too, so `length` includes it. The
    // buffer gets at least one character even if the conversion fails.
    const int length = MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(length > 0 ? length : 1), L'\0');
    MultiByteToWideChar(CP_ACP, 0, narrow.c_str(), -1, wide.data(), length);
    if (FAILED(styleTransportText(&text_id, core, style_map, 0, wide.c_str(), static_cast<uint32_t>(paragraph))))
      text_id = -1;
  }
  if (font < 0 || paragraph < 0 || text_id < 0) return 1;

  // The path lengthened for the widest line, by its alignment.
  const std::vector<ArtLine> lines = LayOut();
  int32_t widest = 0;
  for (const ArtLine& line : lines) {
    int32_t width = 0;
    for (const ArtLetter& letter : line.letters) width += letter.width;
    widest = std::max(widest, width);
  }
  const double length = objects::geoPolylineLength(points.data(), static_cast<int32_t>(points.size()));
  const double excess = widest - length;
  if (excess > 0) {
    const uint32_t alignment = style->Flags() & 0xF000u;
    // Moves an end point outwards along the direction from its neighbour. From (0,0) to (30,40)
    // the distance is 50, so lengthening by 100 adds (60,80) and gives (90,120). Two equal points
    // have no direction and are left alone.
    auto extend = [&](bool at_start, double by) {
      const POINT a = at_start ? points[1] : points[points.size() - 2];
      POINT& end = at_start ? points.front() : points.back();
      const double dx = end.x - a.x, dy = end.y - a.y, d = std::sqrt(dx * dx + dy * dy);
      if (d == 0) return;
      end.x += static_cast<LONG>(dx / d * by);
      end.y += static_cast<LONG>(dy / d * by);
    };
    // Text 500 wide on a path 400 long has an excess of 100. Flag 0x1000 adds it at the end,
    // 0x2000 at the start, and 0x8000 adds 50 at both. Other values leave the path as it is.
    if (alignment == 0x1000u) extend(false, excess);
    if (alignment == 0x2000u) extend(true, excess);
    if (alignment == 0x8000u) {
      extend(true, excess / 2);
      extend(false, excess / 2);
    }
  }
  // Done after lengthening, so the frame and the packed points below share coordinates relative to
  // the origin.
  for (POINT& p : points) p = POINT{p.x - origin->x, p.y - origin->y};

  // The frame: the first point, across by the text's height along the first segment's normal.
  const POINT step = LineVector();
  const auto k = static_cast<LONG>(lines.size());
  // The step of one line times the number of lines. With a step of (0,20), two lines and p =
  // (100,100), n is (0,40) and the corners are (100,100), (140,100), (140,140) and (100,140), a
  // square of side 40.
  const POINT n{step.x * k, step.y * k};
  const POINT p = points.front();
  const POINT corners[4] = {p, {p.x + n.y, p.y - n.x}, {p.x + n.x + n.y, p.y + n.y - n.x}, {p.x + n.x, p.y + n.y}};
  const auto height = static_cast<int32_t>(std::lround(std::sqrt(double(n.x) * n.x + double(n.y) * n.y)));

  const size_t packed = PackedPolylineSize(points.size());
  // The size is 80 bytes of head, the packed path, then three ids and three kinds of four bytes
  // each: 80 + 12 + 12 = 104. Bytes not written below stay zero.
  std::vector<uint8_t> record(packed + 104, 0);
  PutAt<uint32_t>(record, 0, static_cast<uint32_t>(record.size()));
  PutAt<uint32_t>(record, 4, kRecordTextOnPath);
  PutAt<uint32_t>(record, 12, 3);
  // Offsets from the record's start to the id table and to the kind table, which lies 12 bytes
  // further on. They must agree with the loop that writes both.
  PutAt<uint64_t>(record, 16, packed + 80);
  PutAt<uint64_t>(record, 24, packed + 92);
  PutAt<uint32_t>(record, 32, 0xFFFFFFFFu);
  PutAt<int32_t>(record, 36, height);
  PutAt<int32_t>(record, 40, height);
  for (int i = 0; i < 4; ++i) {
    PutAt<int32_t>(record, 44 + 8 * i, corners[i].x);
    PutAt<int32_t>(record, 48 + 8 * i, corners[i].y);
  }
  PutAt<uint32_t>(record, 76, RotatesLetters() ? kFlagsRotated : kFlagsUpright);
  // Tested after the lengthening, which can pull the ends of a closed path apart.
  const bool closed = points.front().x == points.back().x && points.front().y == points.back().y;
  WritePackedPolyline(record.data() + kTextRecordHead, points.data(), codes.data(), points.size(), closed);
  // The two tables run in parallel: the text has kind 6, the transparency 4 and the shadow 3. A
  // change in one order needs the same change in the other.
  const int32_t ids[3] = {text_id, transparency, shadow};
  const uint32_t kinds[3] = {6, 4, 3};
  for (int i = 0; i < 3; ++i) {
    PutAt<int32_t>(record, packed + 80 + 4 * i, ids[i]);
    PutAt<uint32_t>(record, packed + 92 + 4 * i, kinds[i]);
  }
  const int32_t result = SendRecordBytes(core, style_map, record);
  return result < 0 ? 1 : 0;
}

}  // namespace vexport
