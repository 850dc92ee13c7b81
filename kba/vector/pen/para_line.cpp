// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/pen/para_line.h"

#include <memory>
#include <vector>

#include "kba/vector/geometry/path_geometry.h"
#include "kba/vector/model/color_transform.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/pdf/export_sink.h"
#include "kba/vector/pen/arrow_heads.h"
#include "kba/vector/pen/stroke_call.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"

namespace {

// Two entry points, one for drawing or export and one for bounds, pack their arguments into a
// StrokeCall and share StrokeWithPen. That sizes the pen, trims the flattened contours under arrow
// heads, picks the thin or the wide stroker by the pen's width, and draws the heads last, from the
// path. Either stroker chooses one StrokeTarget and feeds it contour by contour. The same DashWalk
// is passed by reference to the dash walkers for all contours of a call.
constexpr int32_t kHairlineLength = 254;

// The result stays a float because IsThin compares it with a limit that a fraction can cross: with
// the sixth argument 1.4 is wide, while a rounded 1 would be thin.
float DeviceLength(IOrvMapper* mapper, int32_t length) {
  float converted = static_cast<float>(length);
  if (mapper) mapper->ConvertCoordsToFloat(&length, &converted, 1, kMapLengths);
  return converted;
}

PenSizes SizesOf(const tagORVPENSTYLEDATA& data, const StrokeCall& call) {
  PenSizes sizes;
  // In bounds mode there is neither a device context nor a sink, and the contours are in document
  // units, so the width must stay in document units too.
  if (call.mapper && (call.dc || call.sink)) {
    sizes.width = DeviceLength(call.mapper, data.nWidth);
    sizes.hairline = DeviceLength(call.mapper, kHairlineLength);
  } else {
    sizes.width = sizes.hairline = static_cast<float>(data.nWidth);
  }
  // The pen's own colour is stored first, so that it stands when there is no transform.
  sizes.colour = data.color.value;
  if (call.transform) call.transform->TransformColor(&data.color, &sizes.colour);
  return sizes;
}

// With the sixth argument a pen up to one device unit is thin, without it one below two.
bool IsThin(float width, bool sixth) { return sixth ? width <= 1.0f : width < 2.0f; }

// A sink wins over a device context, and the bounds rectangle is used only when both are null. The
// margin matters to the bounds target alone.
std::unique_ptr<StrokeTarget> TargetOf(const StrokeCall& call, int thin_margin) {
  if (call.sink) return std::make_unique<ExportStrokeTarget>(call.sink);
  if (call.dc) return std::make_unique<DeviceStrokeTarget>(call.dc);
  return std::make_unique<BoundsStrokeTarget>(call.bounds, thin_margin);
}

// One contour as the stroker walks it. A closed sub-path whose contour ends elsewhere than it
// starts is walked with its first point repeated at the end, so that its closing segment is
// drawn and its closing joint lies where the contour meets itself.
class Contour {
 public:
  Contour(const FPPOLY& flat, const tagFMEGAPPLINE_RT* path, int i)
      : points_(flat.contours[i]), count_(flat.counts[i]) {
    // Without a line to ask, the ends stay kNone, for which StrokeWideContour draws neither caps
    // nor a closing join.
    if (!path || i >= path->count) return;
    if (path->lines[i].flags == 0) {
      ends_ = ContourEnds::kOpen;
      return;
    }
    ends_ = ContourEnds::kClosed;
    // An empty contour has no last point to read, and a single point has nothing to close.
    if (count_ < 2) return;
    const tagFPOINT first = points_[0], last = points_[count_ - 1];
    // The comparison is exact. Repeating a point that is already there would add a segment of no
    // length, which has no direction for its offset or its join.
    if (first.x == last.x && first.y == last.y) return;
    // The extra point goes into a copy owned by this object, so what Points() returns is valid
    // only while the Contour lives. A closed triangle of 3 points becomes 4, which gives the
    // stroker three segments instead of two.
    closed_.assign(points_, points_ + count_);
    closed_.push_back(first);
    points_ = closed_.data();
    ++count_;
  }
  const tagFPOINT* Points() const { return points_; }
  int Count() const { return count_; }
  ContourEnds Ends() const { return ends_; }

 private:
  const tagFPOINT* points_;
  int count_;
  ContourEnds ends_ = ContourEnds::kNone;
  std::vector<tagFPOINT> closed_;
};

bool DashedPen(const tagORVPENSTYLEDATA& data) { return !IsSolidDash(data.dwDash0, data.dwDash1); }

// A dashed thin pen draws solid where its longest gap would not show; the test needs the sixth
// argument and a first dash word that is not all ones.
bool ThinDrawsSolid(const StrokeCall& call, const tagPenStylePack& pen, const PenSizes& sizes, const DashWalk& walk) {
  const tagORVPENSTYLEDATA& data = *pen.data;
  // This test comes first because a solid pen's walk is an empty default that StartDashWalk never
  // filled.
  if (!DashedPen(data)) return true;
  if (!call.sixth || data.dwDash0 == 0xFFFFFFFF) return false;
  return DashGapsInvisible(walk, sizes.hairline, pen.width);
}

void StrokeThin(const StrokeCall& call, const tagPenStylePack& pen, const PenSizes& sizes, FPPOLY& flat,
                const tagFMEGAPPLINE_RT* path, DashWalk& walk) {
  if (call.sink) {
    // Thin lines are stroked, so the pen's colour is the sink's pen colour here; StrokeWide makes
    // it the fill colour instead.
    call.sink->SetPenColor(static_cast<int>(sizes.colour));
    call.sink->SetFillColor(0);
    call.sink->WriteFillColor(nullptr);
    call.sink->WriteStrokeState(nullptr);
  }
  // GDI draws a pen of width 0 one pixel wide. Only a pen whose own width is 0 takes the style
  // pack's width, cut to a whole number.
  const int gdi_width = sizes.width == 0 ? static_cast<int>(pen.width) : 0;
  const SelectedObject gdi_pen(call.dc, call.dc ? CreatePen(PS_SOLID, gdi_width, sizes.colour) : nullptr, true);
  // The bounds grow by half the style pack's width, rounded down (5 gives 2), when the pen's own
  // width is 0, and otherwise by 1.
  const int margin = sizes.width == 0 ? static_cast<int>(pen.width / 2) : 1;
  const std::unique_ptr<StrokeTarget> target = TargetOf(call, margin);
  const bool solid = ThinDrawsSolid(call, pen, sizes, walk);
  for (int i = 0; i < flat.count; ++i) {
    if (flat.counts[i] <= 0) continue;
    // The repeated first point is what closes a thin contour, as the thin drawing is not told
    // about the contour's ends.
    const Contour contour(flat, path, i);
    if (solid)
      DrawThinSolidContour(contour.Points(), contour.Count(), *target);
    else
      WalkThinDashes(contour.Points(), contour.Count(), sizes.hairline, walk, *target);
  }
}

// Only the width is taken converted. The miter limit needs no conversion because DrawMiter
// multiplies it by the width.
WidePen WidePenOf(const tagORVPENSTYLEDATA& data, float width) {
  WidePen pen;
  pen.join = data.nJoin;
  pen.cap = data.nCap;
  pen.miter_limit = data.nMiterLimit;
  pen.width = width;
  pen.nib_angle = data.fNibAngle;
  pen.nib_stretch = data.fNibStretch;
  return pen;
}

// Without a mapper, a first contour of more than two points gets a one-pixel outline on its
// pieces; otherwise they are filled without one.
HGDIOBJ WideOutlinePen(const StrokeCall& call, const FPPOLY& flat, COLORREF colour) {
  if (!call.dc) return nullptr;
  if (!call.mapper && flat.count > 0 && flat.counts[0] > 2) return CreatePen(PS_SOLID, 0, colour);
  return GetStockObject(NULL_PEN);
}

void StrokeWide(const StrokeCall& call, const tagPenStylePack& pen, const PenSizes& sizes, FPPOLY& flat,
                const tagFMEGAPPLINE_RT* path, DashWalk& walk) {
  if (call.sink) {
    call.sink->SetPenStyle(nullptr);
    call.sink->SetFillColor(static_cast<int>(sizes.colour));
    call.sink->WriteFillColor(nullptr);
    call.sink->WriteStrokeState(nullptr);
  }
  const HGDIOBJ outline = WideOutlinePen(call, flat, sizes.colour);
  // Only a pen made by CreatePen is owned and deleted; the null pen is a stock object that belongs
  // to the system.
  const SelectedObject gdi_pen(call.dc, outline, outline && outline != GetStockObject(NULL_PEN));
  const SelectedObject brush(call.dc, call.dc ? CreateSolidBrush(sizes.colour) : nullptr, true);
  // The corners of wide pieces already include the pen's width, so the bounds need no margin.
  const std::unique_ptr<StrokeTarget> target = TargetOf(call, 0);
  const WidePen wide = WidePenOf(*pen.data, sizes.width);
  const bool dashed = DashedPen(*pen.data);
  for (int i = 0; i < flat.count; ++i) {
    const Contour contour(flat, path, i);
    if (dashed)
      WalkWideDashes(contour.Points(), contour.Count(), contour.Ends(), wide, walk, *target);
    else
      StrokeWideContour(contour.Points(), contour.Count(), contour.Ends(), wide, *target);
  }
}

// An arrow head of size 0 does not shorten the line, though StrokeWithPen still passes it on to
// DrawArrowHeads.
bool ShortensUnderArrows(const tagPenStylePack& pen) {
  return (pen.start_arrow && pen.start_size != 0) || (pen.end_arrow && pen.end_size != 0);
}

}  // namespace

void StrokeWithPen(const StrokeCall& call, const tagPenStylePack& pen, FPPOLY& flat, const tagFMEGAPPLINE_RT* path) {
  const tagORVPENSTYLEDATA& data = *pen.data;
  const PenSizes sizes = SizesOf(data, call);
  // The contours are changed in place, so this must come before either stroker reads them.
  if (path && ShortensUnderArrows(pen)) TrimEndsForArrows(flat, path, &pen, sizes.ArrowUnit());
  DashWalk walk = DashedPen(data) ? StartDashWalk(data.dwDash0, data.dwDash1) : DashWalk{};
  if (IsThin(sizes.width, call.sixth))
    StrokeThin(call, pen, sizes, flat, path, walk);
  else
    StrokeWide(call, pen, sizes, flat, path, walk);
  if (path && (pen.start_arrow || pen.end_arrow)) DrawArrowHeads(call, pen, sizes, path);
}

void ParaLine(HDC dc, const tagPenStylePack* pen, IOrvColorTransform* transform, FPPOLY& flat,
              const tagFMEGAPPLINE_RT* path, IOrvMapper* mapper, CExportBase* sink) {
  if (!pen || !pen->data || (!dc && !sink)) return;
  StrokeCall call;
  // With a sink the device context is dropped, so the strokers create and select no GDI objects
  // during an export.
  call.dc = sink ? nullptr : dc;
  call.sink = sink;
  call.mapper = mapper;
  call.transform = transform;
  call.sixth = mapper != nullptr;
  StrokeWithPen(call, *pen, flat, path);
}

void ParaLine(const tagPenStylePack* pen, FPPOLY& flat, const tagFMEGAPPLINE_RT* path, RECT* bounds) {
  if (!pen || !pen->data || !bounds) return;
  StrokeCall call;
  call.bounds = bounds;
  // The rectangle counts as the sixth argument, so the thin limit is a width of 1 here, measured
  // in document units because no mapper is set.
  call.sixth = true;
  StrokeWithPen(call, *pen, flat, path);
}
