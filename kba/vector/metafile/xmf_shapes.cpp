// SPDX-License-Identifier: GPL-3.0-or-later
// The replay's shapes: pens and brushes taken into pen and fill styles, lines, polygons, curves
// and paths as curve records, rectangles and ellipses, and the clip path.
#include <algorithm>
#include <cstring>

#include "kba/style_transport.h"
#include "kba/vector/geometry/poly_boolean.h"
#include "kba/vector/metafile/xmf_player.h"
#include "kba/vector/pen/user_dashes.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"

namespace xmf {
namespace {


// Builds outlines as figures in document units, packs them into curve records and sends these with
// their styles. Selecting a pen or brush just leaves a waiting style in state_, and AttachStyles
// sends it when a shape first uses it, so its id exists before the record that names it. Lines,
// polygons and paths end in SendCurve, while Box writes its rectangle or ellipse record itself.
// While state_.in_path is set the shape methods return at once, and DrawPath reads the finished
// path from a device context. Clip outlines are curve records too, kept in state_.clip for
// ClipAndSend to intersect with each curve.
constexpr size_t kCurveHeader = sizeof(tagORVCURVE_RT);
// Written slot by slot beside the ids in AttachStyles: the fill id stands in slot 0 (kind 1) and
// the pen id in slot 2 (kind 2), while the other two slots hold -1.
constexpr uint32_t kStyleKinds[4] = {1, 4, 2, 3};

// Dash words of the pen styles PS_DASH to PS_DASHDOTDOT.
constexpr uint32_t kDashes[] = {0x80000007, 0x80000003, 0x8000030F, 0x8000318F};

// The bounding box of points: an all-zero box counts as empty, so the next point sets it.
struct Bounds {
  RECT r{};
  void Add(POINT p) {
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) {
      r = {p.x, p.y, p.x, p.y};
      return;
    }
    r = {std::min(r.left, p.x), std::min(r.top, p.y), std::max(r.right, p.x), std::max(r.bottom, p.y)};
  }
};



// A curve record of the figures, with room for `styles` style references behind the pack.
std::vector<uint8_t> CurveRecord(const std::vector<Figure>& figures, uint32_t styles) {
  // The pack's size depends on the number of figures and the sum of their points, so both must be
  // known before anything is allocated.
  uint32_t points = 0;
  for (const Figure& f : figures) points += static_cast<uint32_t>(f.points.size());
  const auto pack = static_cast<uint32_t>(mpplMegaPackCalcSize(static_cast<uint32_t>(figures.size()), points));
  // Whole 64-bit words give the pack 8-byte alignment while it is built; a pack of 100 bytes takes
  // 13 words.
  std::vector<uint64_t> block((pack + 7) / 8);
  auto* at = reinterpret_cast<uint8_t*>(block.data());
  mpplMegaPackInit(at, static_cast<uint32_t>(figures.size()), points);
  Bounds box;
  for (size_t i = 0; i < figures.size(); ++i) {
    const Figure& f = figures[i];
    // The line borrows the figure's arrays; the casts are there because its members point to
    // non-const data.
    tagMEGAPLINE_RT line{const_cast<POINT*>(f.points.data()), const_cast<int32_t*>(f.kinds.data()),
                         static_cast<int32_t>(f.points.size()), f.closed ? 1u : 0u};
    mpplMegaPackAlloc_AssignPlineFromMPL(at, static_cast<int32_t>(i), &line);
    // Control points count too, so the box may be larger than the curve that is drawn.
    for (const POINT& p : f.points) box.Add(p);
  }
  // The layout is header, pack, then 8 bytes for each style: a 4-byte id and a 4-byte kind. The
  // style part stays zero until AttachStyles or ClipAndSend fills it.
  std::vector<uint8_t> record(kCurveHeader + pack + 8 * styles);
  PutRecordHeader(record, kRecordCurve, styles, static_cast<uint32_t>(kCurveHeader + pack));
  const RECT& r = box.r;
  PutCorners(record, {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}},
           std::abs(r.right - r.left), std::abs(r.bottom - r.top));
  std::memcpy(record.data() + kCurveHeader, at, pack);
  // The bytes now lie at another address than the pack they were copied from, so the copy is
  // rebased against its source, which must still exist here.
  mpplMegaPackRebaseCopy(record.data() + kCurveHeader, at);
  return record;
}

// The packed outline of a curve record, on an aligned copy of its own.
struct PackedOutline {
  // The pack sits behind the header inside a byte vector, where its alignment is not assured;
  // these words hold an aligned copy, and they must live as long as mppl is used.
  std::vector<uint64_t> block;
  tagMEGAPPLINE_RT mppl{};
  explicit PackedOutline(const std::vector<uint8_t>& curve) {
    uint32_t length = 0;
    // The pack begins with its own length in bytes, so the copy leaves out the style references
    // behind it.
    std::memcpy(&length, curve.data() + kCurveHeader, 4);
    block.resize((length + 7) / 8);
    std::memcpy(block.data(), curve.data() + kCurveHeader, length);
    auto* at = reinterpret_cast<uint8_t*>(block.data());
    mpplMegaPackValidate(at);
    mppl = mpplMegaPackRecord(at);
  }
};

// Reads the offset of the style references back from the header, where CurveRecord stored the end
// of the pack.
uint32_t StylesAt(const std::vector<uint8_t>& record) {
  uint64_t at = 0;
  std::memcpy(&at, record.data() + offsetof(tagORVTRANSPORTHEADER_RT, ids), 8);
  return static_cast<uint32_t>(at);
}

}  // namespace

// Needs 32 bytes of room at `ids_at`: four ids, then four kinds. Must run before the record is
// sent, since it puts the style ids into it. A style that the shape does not use goes on waiting
// for a later shape.
void Player::AttachStyles(std::vector<uint8_t>& record, size_t ids_at, bool with_fill, bool with_pen) {
  FillStyle& fill = state_.fill;
  PenStyle& pen = state_.pen;
  if (with_fill && fill.waiting) {
    // The id is cleared first, so a send that yields none leaves -1, which stands for no fill.
    fill.id = -1;
    Sent(styleTransportSolidFill(&fill.id, receiver_, context_, flags_, fill.color, 10, 0));
    // Later shapes reuse the id without sending the style again, until another brush is selected.
    fill.waiting = false;
  }
  if (with_pen && pen.waiting) {
    pen.id = -1;
    Sent(styleTransportPen(&pen.id, receiver_, context_, flags_, pen.dash[0], pen.dash[1], static_cast<uint32_t>(pen.width),
                      pen.color, pen.join, pen.cap, pen.miter, 0.0f, 0.0f, 1.0f, kNoRecordId, kNoRecordId, 0));
    pen.waiting = false;
  }
  const int32_t ids[4] = {with_fill ? fill.id : -1, -1, with_pen ? pen.id : -1, -1};
  std::memcpy(record.data() + ids_at, ids, sizeof ids);
  std::memcpy(record.data() + ids_at + sizeof ids, kStyleKinds, sizeof kStyleKinds);
}

void Player::SendCurve(std::vector<Figure> figures, bool with_fill, bool with_pen) {
  // Four styles are reserved because AttachStyles writes four ids and four kinds whether or not
  // fill and pen are wanted.
  std::vector<uint8_t> record = CurveRecord(figures, 4);
  AttachStyles(record, StylesAt(record), with_fill, with_pen);
  SendRecord(record);
}

void Player::SelectObject(const Record& record, HANDLETABLE* table, int handles) {
  const uint32_t index = record.U32(8);
  HGDIOBJ object = nullptr;
  // The high bit marks a stock object, whose number is in the remaining bits: 0x80000007 gives 7,
  // BLACK_PEN. Other indexes refer to the handle table and must be below `handles`.
  if (index & 0x80000000u) {
    object = GetStockObject(static_cast<int>(index & 0x7FFFFFFF));
  } else if (table && index < static_cast<uint32_t>(handles)) {
    object = table->objectHandle[index];
  }
  // An index that yields no object leaves the current pen, fill and font as they were.
  if (!object) return;
  switch (GetObjectType(object)) {
    case OBJ_PEN: TakePen(object); break;
    case OBJ_EXTPEN: TakeExtPen(object); break;
    case OBJ_BRUSH: TakeBrush(object); break;
    case OBJ_FONT: TakeFont(object); break;
    default: break;
  }
}

void Player::TakePen(HGDIOBJ handle) {
  PenStyle& pen = state_.pen;
  // The old pen is dropped before the new one is examined, so a null pen, an unsupported style or
  // a failed query leaves shapes without an outline.
  pen.waiting = false;
  pen.id = -1;
  LOGPEN logical{};
  if (GetObjectW(handle, sizeof logical, &logical) == 0) return;
  const uint32_t style = logical.lopnStyle & PS_STYLE_MASK;
  if (style == PS_NULL || style > PS_INSIDEFRAME) return;
  // PS_DASH is 1, so PS_DOT, which is 2, takes kDashes[1]. Solid and inside-frame pens get all
  // bits set.
  const uint32_t dash = style >= PS_DASH && style <= PS_DASHDOTDOT ? kDashes[style - PS_DASH] : 0xFFFFFFFF;
  pen.dash[0] = pen.dash[1] = dash;
  // Width 0 bypasses the mapping and stays 0.
  pen.width = logical.lopnWidth.x ? MapExtentX(logical.lopnWidth.x) : 0;
  pen.join = 2;
  pen.cap = 0;
  // The miter limit is copied when the pen is selected.
  pen.miter = state_.miter;
  pen.color = logical.lopnColor;
  pen.waiting = true;
}

void Player::TakeExtPen(HGDIOBJ handle) {
  PenStyle& pen = state_.pen;
  pen.waiting = false;
  pen.id = -1;
  // A call without a buffer answers the size needed, which varies with the number of style
  // entries.
  const int size = GetObjectW(handle, 0, nullptr);
  // EXTLOGPEN declares one style entry, but a pen may have none, so the least size accepted is one
  // DWORD shorter than the structure.
  if (size < static_cast<int>(sizeof(EXTLOGPEN) - sizeof(DWORD))) return;
  std::vector<uint8_t> bytes(static_cast<size_t>(size) + sizeof(DWORD));
  if (GetObjectW(handle, size, bytes.data()) == 0) return;
  EXTLOGPEN logical{};
  // The fixed part is copied into a real EXTLOGPEN; the smaller of the two sizes keeps a short pen
  // from being read past its end and a long one from overrunning the structure.
  std::memcpy(&logical, bytes.data(), std::min(bytes.size(), sizeof logical));
  const uint32_t style = logical.elpPenStyle & 0x0F;
  if (style == PS_NULL || style > PS_USERSTYLE) return;
  const uint32_t dash = style >= PS_DASH && style <= PS_DASHDOTDOT ? kDashes[style - PS_DASH] : 0xFFFFFFFF;
  pen.dash[0] = pen.dash[1] = dash;
  if (style == PS_USERSTYLE) {
    // The style entries follow the fixed part, as many as the pen has room for.
    constexpr size_t kEntries = offsetof(EXTLOGPEN, elpStyleEntry);
    // The entry count comes from the pen itself, so it is held to what the buffer can contain.
    const uint32_t count = std::min<uint32_t>(logical.elpNumEntries, static_cast<uint32_t>((bytes.size() - kEntries) / 4));
    std::vector<DWORD> entries(count);
    if (count) std::memcpy(entries.data(), bytes.data() + kEntries, 4ull * count);
    penMakeUserDashes(pen.dash, entries.data(), count, logical.elpWidth);
  }
  pen.miter = state_.miter;
  pen.join = 2;
  pen.cap = 0;
  // These values stand for cosmetic pens: width 0, whatever elpWidth says. Geometric pens replace
  // cap, join and width below.
  pen.width = 0;
  pen.color = 0;
  if (logical.elpPenStyle & PS_GEOMETRIC) {
    const uint32_t cap = logical.elpPenStyle & 0xF00, join = logical.elpPenStyle & 0xF000;
    // Round caps (0) become 2, square caps (0x100) 1 and flat caps 0. Round joins (0) become 1,
    // miter joins (0x2000) 0 and bevel joins 2.
    pen.cap = cap == 0 ? 2 : cap == 0x100 ? 1 : 0;
    pen.join = join == 0 ? 1 : join == 0x2000 ? 0 : 2;
    pen.width = logical.elpWidth ? MapExtentX(static_cast<int32_t>(logical.elpWidth)) : 0;
  }
  // A pen with a hatched or patterned brush keeps colour 0, black.
  if (logical.elpBrushStyle == BS_SOLID) pen.color = logical.elpColor;
  pen.waiting = true;
}

void Player::TakeBrush(HGDIOBJ handle) {
  FillStyle& fill = state_.fill;
  // Cleared first, as for pens: a hollow, hatched or pattern brush leaves shapes without a fill.
  fill.waiting = false;
  fill.id = -1;
  LOGBRUSH logical{};
  if (GetObjectW(handle, sizeof logical, &logical) == 0 || logical.lbStyle != BS_SOLID) return;
  fill.color = logical.lbColor;
  fill.waiting = true;
}

void Player::Lines(const Record& record, uint32_t type) {
  // Inside a path bracket nothing is sent here; the drawing reaches the output when DrawPath reads
  // the path back.
  if (state_.in_path) return;
  const bool narrow = type >= kPolyBezier16;
  // Folds the 16-bit types onto the 32-bit ones, which follow the same order: 88 - 85 + 2 gives 5,
  // kPolyBezierTo.
  const uint32_t base = narrow ? type - kPolyBezier16 + kPolyBezier : type;
  const uint32_t count = record.U32(24);
  const std::vector<POINT> stored = record.Points(28, count, narrow);
  // The least count for one segment: a Bezier needs 4 points, or 3 when the current position
  // supplies the first, and PolylineTo needs 1.
  const uint32_t least = base == kPolyBezier ? 4 : base == kPolyBezierTo ? 3 : base == kPolylineTo ? 1 : 2;
  if (count < least) return;
  Figure f;
  const bool from_position = base == kPolyBezierTo || base == kPolylineTo;
  // The position is already in document units and must not be mapped again.
  if (from_position) f.Add(state_.position, base == kPolyBezierTo ? kKindCubic : kKindLine);
  for (uint32_t i = 0; i < count; ++i) {
    int32_t kind = kKindLine;
    // With 7 points, 0, 3 and 6 are on the curve and the pairs between them are controls. For
    // kPolyBezierTo the pattern shifts by one, because the current position is the first point on
    // the curve.
    if (base == kPolyBezier) kind = i % 3 == 0 ? kKindCubic : i % 3 == 1 ? kKindCubicControl1 : kKindCubicControl2;
    if (base == kPolyBezierTo) kind = i % 3 == 0 ? kKindCubicControl1 : i % 3 == 1 ? kKindCubicControl2 : kKindCubic;
    f.Add(MapPoint(stored[i].x, stored[i].y, true), kind);
  }
  if (base == kPolygon) {
    f.closed = true;
    // A triangle stored as 3 points gets a fourth equal to its first. The test uses the stored
    // values, so two different points that map to the same place still get the closing point.
    if (stored.front().x != stored.back().x || stored.front().y != stored.back().y) f.Add(f.points.front(), kKindLine);
  }
  // The last point starts no segment, so its kind is replaced by the end mark, in Bezier curves
  // too.
  f.kinds.back() = kKindEnd;
  // Set before sending, so the next record continues from here even if clipping leaves nothing of
  // this curve.
  if (from_position) state_.position = f.points.back();
  SendCurve({std::move(f)}, true, true);
}

void Player::PolyPoly(const Record& record, uint32_t type) {
  if (state_.in_path) return;
  const bool narrow = type >= kPolyPolyline16;
  const bool polygons = type == kPolyPolygon || type == kPolyPolygon16;
  const uint32_t polys = record.U32(24), total = record.U32(28);
  // The 64-bit product cannot wrap, so a huge polygon count is refused here instead of passing as
  // a small one.
  record.Need(32, uint64_t{polys} * 4);
  const std::vector<POINT> stored = record.Points(32 + 4ull * polys, total, narrow);
  if (total < 2) return;
  std::vector<Figure> figures;
  uint64_t next = 0;
  for (uint32_t i = 0; i < polys; ++i) {
    const uint32_t count = record.U32(32 + 4ull * i);
    // Counts beyond the points the record holds refuse the record.
    if (next + count > total) throw RecordRefused{};
    // An empty polygon has no first or last point to read, so it is left out.
    if (count == 0) continue;
    Figure f;
    for (uint32_t k = 0; k < count; ++k) f.Add(MapPoint(stored[next + k].x, stored[next + k].y, true), kKindLine);
    const POINT first = stored[next], last = stored[next + count - 1];
    if (polygons) {
      f.closed = true;
      if (first.x != last.x || first.y != last.y) f.Add(f.points.front(), kKindLine);
    }
    f.kinds.back() = kKindEnd;
    figures.push_back(std::move(f));
    next += count;
  }
  // All polygons go out as figures of one curve, so they share a single record and its styles.
  if (!figures.empty()) SendCurve(std::move(figures), true, true);
}

void Player::PolyDraw(const Record& record, bool narrow) {
  if (state_.in_path) return;
  const uint32_t count = record.U32(24);
  const std::vector<POINT> points = record.Points(28, count, narrow);
  // The type bytes follow the points, which take 4 bytes each when narrow and 8 otherwise: 10
  // narrow points put them at offset 68.
  const uint8_t* types = record.Bytes(28 + size_t{count} * (narrow ? 4 : 8), count);
  if (count < 2) return;
  PathToCurve(points, std::span<const BYTE>(types, count), true, true, true, false);
}

void Player::LineTo(const Record& record) {
  if (state_.in_path) return;
  Figure f;
  f.Add(state_.position, kKindLine);
  f.Add(MapPoint(record.I32(8), record.I32(12), true), kKindEnd);
  // The end point becomes the start of the next LineTo, PolylineTo or PolyBezierTo.
  state_.position = f.points.back();
  SendCurve({std::move(f)}, true, true);
}

void Player::Box(const Record& record, uint32_t type) {
  if (state_.in_path) return;
  const RECT r = record.Rect(8);
  // Each corner is mapped on its own, so a rotated or sheared box keeps its shape in the corners,
  // while width and height come from the upright box around them.
  const POINT corners[4] = {MapPoint(r.left, r.top, true), MapPoint(r.right, r.top, true),
                            MapPoint(r.right, r.bottom, true), MapPoint(r.left, r.bottom, true)};
  Bounds box;
  for (const POINT& p : corners) box.Add(p);
  const int32_t width = std::abs(box.r.right - box.r.left), height = std::abs(box.r.bottom - box.r.top);
  const bool ellipse = type == kEllipse || type >= kArc;
  // Both sizes end with the 32 bytes of style references: 84 + 32 is 116 and 88 + 32 is 120.
  std::vector<uint8_t> out(ellipse ? 120 : 116);
  const uint32_t ids_at = ellipse ? 88 : 84;
  PutRecordHeader(out, ellipse ? kRecordEllipse : kRecordRectangle, 4, ids_at);
  PutCorners(out, corners, width, height);
  if (!ellipse) {
    const uint32_t kind = type == kRoundRect ? 2 : 1;
    float ratio = 0;
    if (type == kRoundRect) {
      // The corner's size in document units against the shortest side, within 0 to 1.
      const int32_t cx = MapExtentX(record.I32(24)), cy = MapExtentY(record.I32(28));
      const int32_t side = std::max(1, std::min(width, height));
      // Corner sizes of 10 and 20 on a shortest side of 100 give 30 / 200, or 0.15. The side is at
      // least 1, so a flat box does not divide by zero.
      ratio = std::clamp(float(cx + cy) / float(2 * side), 0.0f, 1.0f);
    }
    std::memcpy(out.data() + 76, &kind, 4);
    std::memcpy(out.data() + 80, &ratio, 4);
  } else if (type >= kArc) {
    // The angles from the unmapped values, the ellipse made a circle of diameter h; a box of
    // no width keeps the start and end points' x.
    const int32_t w = std::abs(r.right - r.left), h = std::abs(r.bottom - r.top);
    const int32_t cx = r.left + w / 2, cy = r.top + h / 2;
    const POINT start = record.Point(24), end = record.Point(32);
    // For a box 200 wide and 100 high from the origin, x = 200 becomes 100 + 100 * 100 / 200 =
    // 150, on a circle of radius 50. The product is taken in 64 bits so that large coordinates do
    // not overflow.
    const auto circled = [&](int32_t x) { return w ? static_cast<int32_t>(cx + int64_t{h} * (x - cx) / w) : x; };
    const float angles[2] = {static_cast<float>(mtGetAngleRad(cx, cy, circled(start.x), start.y)),
                             static_cast<float>(mtGetAngleRad(cx, cy, circled(end.x), end.y))};
    // Arcs get 1; the chord and pie types above kArc get 0.
    const uint32_t mode = type == kArc ? 1 : 0;
    std::memcpy(out.data() + 76, angles, sizeof angles);
    std::memcpy(out.data() + 84, &mode, 4);
  }
  AttachStyles(out, ids_at, true, true);
  SendRecord(out);
}

// Walks the path one point behind: the type of point i decides the kind of point i - 1, since a
// kind describes the segment that leaves a point. State 1 holds a point on the curve, states 2 and
// 3 await the rest of a Bezier triple, and state 4 closes the figure. Types 6, 2, 2, 3 for A, B,
// C, D give A, B, C and D as line points and A again as the end.
void Player::PathToCurve(std::span<const POINT> points, std::span<const BYTE> types, bool with_fill, bool with_pen,
                         bool world, bool close_all) {
  const size_t n = std::min(points.size(), types.size());
  // A path must open with a move; otherwise nothing is drawn.
  if (n == 0 || (types[0] & 6) != 6) return;
  std::vector<Figure> done;
  Figure current;
  size_t s = 0, i = 1;
  int state = 1;
  const auto mapped = [&](size_t k) {
    // Points from a record are mapped with the world flag, those that DrawPath read from the
    // device context without it.
    return world ? MapPoint(points[k].x, points[k].y, true) : MapPoint(points[k].x, points[k].y, false);
  };
  const auto same = [&](size_t a, size_t b) { return points[a].x == points[b].x && points[a].y == points[b].y; };
  const auto finish = [&](bool closed) {
    current.closed = closed;
    done.push_back(std::move(current));
    current = Figure{};
  };
  for (;;) {
    if (state == 4) {
      // A last point already on the start becomes the end itself; otherwise a line back to the
      // start is added.
      if (same(i - 1, s)) {
        current.Add(mapped(i - 1), kKindEnd);
      } else {
        current.Add(mapped(i - 1), kKindLine);
        current.Add(mapped(s), kKindEnd);
      }
      finish(true);
      if (i >= n) break;
      state = 1;
      continue;
    }
    const bool end = i >= n;
    const BYTE type = end ? 0 : types[i];
    if (state == 1) {
      if (end) {
        if (close_all) {
          state = 4;
          continue;
        }
        current.Add(mapped(i - 1), kKindEnd);
        // A figure that was not closed explicitly still counts as closed when its last point meets
        // its start.
        finish(same(i - 1, s));
        break;
      }
      switch (type) {
        case 6:
          if (current.points.empty()) {
            // Of several moves in a row the last one sets the start, as no point has been added
            // yet.
            s = i++;
          } else if (close_all) {
            // `i` stays on the move, so after the closing the same move is read again in state 1
            // and starts the next figure.
            state = 4;
          } else {
            current.Add(mapped(i - 1), kKindEnd);
            finish(same(i - 1, s));
            s = i++;
          }
          continue;
        case 2: current.Add(mapped(i - 1), kKindLine); ++i; continue;
        case 4: current.Add(mapped(i - 1), kKindCubic); state = 2; ++i; continue;
        case 3: current.Add(mapped(i - 1), kKindLine); state = 4; ++i; continue;
        // An unexpected type drops the whole path, including figures already finished, because
        // sending happens after the loop.
        default: return;
      }
    }
    if (state == 2) {
      // A Bezier segment takes three points of type 4; the third may be 5, which also closes the
      // figure.
      if (end || type != 4) return;
      current.Add(mapped(i - 1), kKindCubicControl1);
      state = 3;
      ++i;
      continue;
    }
    // State 3: the second control point.
    if (end || (type != 4 && type != 5)) return;
    current.Add(mapped(i - 1), kKindCubicControl2);
    state = type == 4 ? 1 : 4;
    ++i;
  }
  if (!done.empty()) SendCurve(std::move(done), with_fill, with_pen);
}

void Player::DrawPath(HDC dc, bool with_fill, bool with_pen, bool close_all) {
  // The first call asks for the number of points; 0 is an empty path and a negative answer a
  // failure, and neither draws anything.
  const int count = GetPath(dc, nullptr, nullptr, 0);
  if (count <= 0) return;
  std::vector<POINT> points(static_cast<size_t>(count));
  std::vector<BYTE> types(static_cast<size_t>(count));
  if (GetPath(dc, points.data(), types.data(), count) != count) return;
  PathToCurve(points, types, with_fill, with_pen, false, close_all);
}

// Makes the rectangle a closed outline of five points, the first repeated. Mapping the corners one
// by one lets it follow a rotation.
void Player::ClipRect(const Record& record, int mode) {
  const RECT r = record.Rect(8);
  Figure f;
  for (const POINT p : {POINT{r.left, r.top}, POINT{r.right, r.top}, POINT{r.right, r.bottom}, POINT{r.left, r.bottom},
                        POINT{r.left, r.top}}) {
    f.Add(MapPoint(p.x, p.y, true), kKindLine);
  }
  f.kinds.back() = kKindEnd;
  f.closed = true;
  // SetClipPath reads the mode, so it must be set before the call.
  clip_mode_ = mode;
  SetClipPath(CurveRecord({f}, 0));
}

void Player::SetClipPath(const std::vector<uint8_t>& record) {
  uint32_t type = 0;
  std::memcpy(&type, record.data() + 4, 4);
  if ((type & 0xFFFF) != kRecordCurve) return;
  // These modes leave the clip that is already in place.
  if (clip_mode_ == RGN_OR || clip_mode_ == RGN_XOR || clip_mode_ == RGN_DIFF) return;
  // A new vector is made and the old one is not altered, so saved states that share the earlier
  // clip keep it.
  auto copy = std::make_shared<std::vector<uint8_t>>(record);
  mpplMegaPackRebaseCopy(copy->data() + kCurveHeader, record.data() + kCurveHeader);
  state_.clip = std::move(copy);
}

tagMEGAPPLINE_RT* xmfClipOutline(const std::vector<uint8_t>& curve, const std::vector<uint8_t>& clip) {
  PackedOutline outline(curve), clip_outline(clip);
  // Each outline is unpacked into its own copy, so neither record is changed; both copies must
  // last until CreateOutput returns.
  tagMEGAPPLINE_RT* inputs[2] = {&clip_outline.mppl, &outline.mppl};
  MEGAPPLINE_Operator op;
  return op.CreateOutput(inputs, 2, nullptr, 0, MPLOP_INTERSECT);
}

void Player::ClipAndSend(std::vector<uint8_t>& record) {
  uint32_t type = 0;
  // The low 16 bits of the word at offset 4 hold the record type; rectangles, ellipses and other
  // records pass on unclipped.
  std::memcpy(&type, record.data() + 4, 4);
  if ((type & 0xFFFF) != kRecordCurve) {
    Send(record);
    return;
  }
  tagMEGAPPLINE_RT* clipped = xmfClipOutline(record, *state_.clip);
  if (!clipped) return;
  std::vector<Figure> figures;
  for (int32_t i = 0; i < clipped->count; ++i) {
    const tagMEGAPLINE_RT& line = clipped->lines[i];
    // Lines without points are skipped, so no empty figure enters the new record.
    if (line.count == 0) continue;
    Figure f;
    f.points.assign(line.points, line.points + line.count);
    f.kinds.assign(line.kinds, line.kinds + line.count);
    f.closed = line.flags != 0;
    figures.push_back(std::move(f));
  }
  // The figures hold their own copies of the points and kinds, so the intersection can be freed
  // before the record is built.
  Delete(clipped);
  // The style references of the record, ids then kinds, behind the new outline.
  uint32_t count = 0;
  std::memcpy(&count, record.data() + offsetof(tagORVTRANSPORTHEADER_RT, count), 4);
  std::vector<uint8_t> out = CurveRecord(figures, count);
  // AttachStyles filled these references in the original record; 4 styles make 32 bytes. The new
  // outline has another length, so the offset is read separately from each header.
  std::memcpy(out.data() + StylesAt(out), record.data() + StylesAt(record), 8ull * count);
  Send(out);
}

}  // namespace xmf
