// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/rect_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "vexport/model/document.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/object_stream.h"
#include "vexport/objects/curve_conversion.h"
#include "vexport/objects/curve_record.h"
#include "vexport/objects/curves.h"
#include "vexport/objects/data_undo.h"
#include "vexport/objects/geometry.h"
#include "vexport/objects/pline.h"
#include "vexport/view/mapper.h"
#include "vexport/view/primitives.h"
#include "vexport/view/shape_renderer.h"

namespace vexport {
namespace {

// These constants exist for their initialisers, which register a creator for each type when the
// program's statics are set up. A creator gives null when memory runs out.
const bool kRectangleRegistered =
    RegisterObjectClass(kTypeRectangle, []() -> CObjBase* { return new (std::nothrow) CRectangle(); });
const bool kEllipseRegistered =
    RegisterObjectClass(kTypeEllipse, []() -> CObjBase* { return new (std::nothrow) CCircle(); });

constexpr uint32_t kRecordRectangle = 50;
constexpr uint32_t kRecordEllipse = 51;
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Copying the bytes works at any offset, aligned or not. The type written out at the call fixes
// how many bytes are stored, and the caller must keep the offset plus that size within the record.
template <typename T>
void Put(std::vector<uint8_t>& record, size_t at, T value) {
  std::memcpy(record.data() + at, &value, sizeof value);
}

// Reads `count` integers after the corners; false when the stream ends first.
bool ReadInts(CStream* stream, int32_t* values, uint32_t count) {
  return stream->Read(values, static_cast<uint32_t>(count * sizeof(int32_t))) != 0;
}

// The corners on screen; false when the mapper gives fewer.
bool ScreenCorners(const view::CMapper* mapper, const POINT* corners, POINT screen[4]) {
  return mapper != nullptr && mapper->DBtoVWArray(corners, 4, screen, 0, 0, 0, 0) == 4;
}

POINT Middle(POINT a, POINT b) { return POINT{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// An angle turned by whole degrees, kept in 0..359.
int32_t TurnedDegrees(int32_t old, float angle) {
  // The fraction of the angle is cut off first. 350 turned by 20.7 gives 370 and so 10; 10 turned
  // by -30 gives -20, as % keeps the sign, and the second step makes it 340.
  int32_t turned = (static_cast<int32_t>(angle) + old) % 360;
  return turned < 0 ? turned + 360 : turned;
}

double SideLength(POINT a, POINT b) {
  return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y));
}

}  // namespace

using namespace objects;

int32_t CRectangle::Save(CStream* stream, SaveContext* context) {
  if (const int32_t result = CKWObject4P::Save(stream, context)) return result;
  // Load reads the two values back in this order, after those of the base class.
  stream->WriteInt(kind_).WriteInt(radius_);
  return 0;
}

int32_t CRectangle::Load(CStream* stream, LoadContext* context) {
  if (const int32_t result = CKWObject4P::Load(stream, context)) return result;
  // Read into a local array first, so a stream that ends early leaves kind_ and radius_ unchanged.
  int32_t values[2];
  if (!ReadInts(stream, values, 2)) return kErrLoadFailed;
  kind_ = values[0];
  radius_ = values[1];
  return 0;
}

// Returns 1 without sending anything when the object is not exportable. The origin is dereferenced
// and must not be null.
int32_t CRectangle::Export(IOrvTransportCore* core, void* style_map, const POINT* origin) {
  if (!IsExportable(false)) return 1;
  std::vector<uint8_t> record = NewShapeRecord(kRecordRectangle, 116, 84, Corners(), *origin);
  // Kinds 2 to 4 are written as they are, any other as 1.
  Put<uint32_t>(record, 76, kind_ >= 2 && kind_ <= 4 ? static_cast<uint32_t>(kind_) : 1u);
  const POINT* c = Corners();
  double shortest = SideLength(c[0], c[1]);
  for (int i = 1; i < 4; ++i) shortest = std::min(shortest, SideLength(c[i], c[(i + 1) % 4]));
  // The record takes the radius as a share of half the shortest side. With sides of 200 and 100, a
  // radius of 25 gives 0.5, and one of 80 gives 1.6, which is cut to 1. A side of no length gives
  // 0 instead of a division by zero.
  const double ratio = shortest > 0 ? 2.0 * radius_ / shortest : 0.0;
  Put<float>(record, 80, static_cast<float>(std::clamp(ratio, 0.0, 1.0)));
  ExportStyleRefs(core, style_map, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0);
  SendRecordBytes(core, style_map, record);
  return 0;
}

void CRectangle::ComputeOutline() {
  if (!IsValid()) return;
  FreeOutline();
  const POINT* c = Corners();
  SetOutline(geoRectOutline(c[0], c[1], c[2], c[3], kind_, radius_));
}

void CRectangle::Select(int32_t on, tagSELECTINFO* selection) {
  CKWObject4P::Select(on, selection);
  // Counts only when selecting; deselecting does not take the count back.
  if (on != 0 && selection != nullptr) ++selection->shapes.rectangles;
}

void CRectangle::DrawTrack(HDC dc, const view::CMapper* mapper, int32_t) {
  POINT screen[4];
  if (!IsTracking() || !ScreenCorners(mapper, Corners(), screen)) return;
  // While the shape is being drawn out, two opposite corners are enough. The radius is scaled like
  // a horizontal length.
  view::DrawCornerRectFromPoints(dc, screen[0], screen[2], kind_, mapper->absDBtoVWx(radius_));
  view::DrawCross(dc, Middle(screen[0], screen[2]));
}

void CRectangle::DrawHandles(HDC dc, const view::CMapper* mapper, int32_t flag) {
  POINT screen[4];
  if (flag == 0 || !ScreenCorners(mapper, Corners(), screen)) {
    CKWObject4P::DrawHandles(dc, mapper, flag);
    return;
  }
  // All four corners are passed here, unlike in DrawTrack, so a turned rectangle is followed as
  // well.
  view::DrawCornerRect(dc, screen[0], screen[1], screen[2], screen[3], kind_, mapper->absDBtoVWx(radius_));
}

CKWObject* CRectangle::ConvertToCurve(const UndoLocation* where) {
  return ReplaceWithCurve(this, where, [this](CPLine* line) { line->BuildRectangle(Corners(), kind_, radius_); });
}

void CRectangle::SetCornerStyle(int32_t kind, int32_t radius, const UndoLocation* where) {
  // The old values have to be recorded before they are overwritten. The corners stay in place, so
  // only the outline is dropped.
  RectSaveUndoCorners(RecordingDocument(where), where, kind_, radius_);
  kind_ = kind;
  radius_ = radius;
  FreeOutline();
}

int32_t CCircle::Save(CStream* stream, SaveContext* context) {
  if (const int32_t result = CKWObject4P::Save(stream, context)) return result;
  stream->WriteInt(start_).WriteInt(end_).WriteInt(closed_kind_);
  return 0;
}

int32_t CCircle::Load(CStream* stream, LoadContext* context) {
  if (const int32_t result = CKWObject4P::Load(stream, context)) return result;
  // As with the rectangle, the fields change only once all three values have been read.
  int32_t values[3];
  if (!ReadInts(stream, values, 3)) return kErrLoadFailed;
  start_ = values[0];
  end_ = values[1];
  closed_kind_ = values[2];
  return 0;
}

int32_t CCircle::Export(IOrvTransportCore* core, void* style_map, const POINT* origin) {
  if (!IsExportable(false)) return 1;
  std::vector<uint8_t> record = NewShapeRecord(kRecordEllipse, 120, 88, Corners(), *origin);
  // The end angle goes before the start angle, both turned from degrees into radians: 90 becomes
  // about 1.5708. The cast to unsigned expects angles that are not negative.
  Put<float>(record, 76, static_cast<float>(static_cast<uint32_t>(end_) * kRadiansPerDegree));
  Put<float>(record, 80, static_cast<float>(static_cast<uint32_t>(start_) * kRadiansPerDegree));
  // The flag is the reverse of closed_kind_: 0 is written as 1, any other value as 0.
  Put<uint32_t>(record, 84, closed_kind_ == 0 ? 1u : 0u);
  ExportStyleRefs(core, style_map, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0);
  SendRecordBytes(core, style_map, record);
  return 0;
}

void CCircle::ComputeOutline() {
  if (!IsValid()) return;
  FreeOutline();
  const POINT* c = Corners();
  SetOutline(geoArcPoints(c[0], c[1], c[2], c[3], static_cast<uint32_t>(start_), static_cast<uint32_t>(end_),
                          closed_kind_ == 1));
}

void CCircle::ComputeBounds() {
  // Bounds already worked out are kept, so whoever changes the corners or the arc must call
  // InvalidateBounds first.
  if (!IsValid() || BoundsComputed()) return;
  CKWObject::ComputeBounds();
  // The box is that of the four corners, even when only an arc of the ellipse is drawn.
  for (int i = 0; i < 4; ++i) Geometry().AddPoint(&Corners()[i]);
  if (TakeBlendGroupBounds()) return;
  Bounds() = Geometry();
  ExtendBoundsByStyles(&Bounds(), true, IsOpenArc());
}

void CCircle::Select(int32_t on, tagSELECTINFO* selection) {
  CKWObject4P::Select(on, selection);
  if (on != 0 && selection != nullptr) ++selection->shapes.ellipses;
}

// Tells whether a single GDI Ellipse call can stand for the shape. That call knows only an upright
// box, a full ellipse, a plain brush and a plain pen, so a turned shape, an arc, a shadow or
// another fill goes the general way.
bool CCircle::DrawsDirectly(const view::CMapper* mapper, const view::ShapeContext* context) {
  const POINT* c = Corners();
  // Two orders of the corners count as upright: the side from corner 0 to corner 1 is horizontal
  // in the first and vertical in the second, as after a quarter turn.
  const bool upright = (c[0].x == c[3].x && c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y) ||
                       (c[0].x == c[1].x && c[0].y == c[3].y && c[2].x == c[3].x && c[1].y == c[2].y);
  const int32_t fill = GetFillStyle()->GetType();
  const CPenStyle* pen = GetPenStyle();
  // DrawContent uses a pen of width 0, which GDI draws one pixel wide, so a solid line qualifies
  // only if it is less than 2 wide on screen.
  const bool thin = (pen->GetType() == CPenStyle::kSolid && mapper->absDBtoVWx(pen->GetParamA()) < 2) ||
                    pen->GetType() == CPenStyle::kNoLine;
  // Without a context, colour mode 1 and full quality are assumed, which leaves the direct way
  // open.
  const int32_t colour_mode = context != nullptr ? context->colour_mode : 1;
  const int32_t quality = context != nullptr ? context->quality : view::kQualityFull;
  return upright && (fill == CFillStyle::kNone || fill == CFillStyle::kSolid) && thin && start_ == end_ &&
         GetShadowStyle()->GetShadowKind() == 0 && colour_mode == 1 && quality != view::kQualitySmooth;
}

int32_t CCircle::DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update, const view::ShapeContext* context,
                             int32_t mode) {
  if (mapper == nullptr || !DrawsDirectly(mapper, context)) return CKWObject4P::DrawContent(dc, mapper, update, context, mode);
  const int32_t quality = context != nullptr ? context->quality : view::kQualityFull;
  const bool black = mode == 1;
  const CFillStyle* fill = GetFillStyle();
  const CPenStyle* pen = GetPenStyle();
  const bool filled = fill->GetType() == CFillStyle::kSolid && quality != view::kQualityWireFrame;
  // No brush is made for an unfilled shape or in wire frame; the stock null brush then takes its
  // place, as the ellipse would otherwise be filled with whatever brush the device context holds.
  const HBRUSH brush = filled ? CreateSolidBrush(black ? RGB(0, 0, 0) : fill->GetColor().GetRGB(1)) : nullptr;
  const HPEN line =
      pen->GetType() == CPenStyle::kNoLine ? nullptr : CreatePen(PS_SOLID, 0, black ? RGB(0, 0, 0) : pen->GetColor().GetRGB(1));
  const HGDIOBJ old_brush = SelectObject(dc, brush != nullptr ? brush : GetStockObject(NULL_BRUSH));
  const HGDIOBJ old_pen = SelectObject(dc, line != nullptr ? line : GetStockObject(NULL_PEN));
  POINT screen[4];
  if (ScreenCorners(mapper, Corners(), screen)) Ellipse(dc, screen[0].x, screen[0].y, screen[2].x, screen[2].y);
  // The old objects go back first, because GDI does not delete a brush or pen properly while it is
  // selected. The stock objects are never deleted, since brush and line are null when they are
  // used.
  SelectObject(dc, old_brush);
  SelectObject(dc, old_pen);
  if (brush != nullptr) DeleteObject(brush);
  if (line != nullptr) DeleteObject(line);
  return 1;
}

void CCircle::Rotate(POINT centre, float angle, const UndoLocation* where) {
  // Must come before the angles turn, as the record needs the old ones. The base class gets no
  // location below: this record already holds the corners, the angles and the arc.
  CircleSaveUndoGeometry(RecordingDocument(where), where, Corners(), GetAngle(), GetFillStyle(),
                         GetTransparencyStyle(), start_, end_);
  // Both ends turn by the same whole degrees, so equal angles, which stand for the full ellipse,
  // stay equal.
  start_ = TurnedDegrees(start_, angle);
  end_ = TurnedDegrees(end_, angle);
  // The corners and the angles of the object, its fill and its ramp turn as any four corners do.
  CKWObject4P::Rotate(centre, angle, nullptr);
}

void CCircle::DrawTrack(HDC dc, const view::CMapper* mapper, int32_t) {
  POINT screen[4];
  if (!IsTracking() || !ScreenCorners(mapper, Corners(), screen)) return;
  // The feedback is the full ellipse, whatever start_ and end_ say.
  Ellipse(dc, screen[0].x, screen[0].y, screen[2].x, screen[2].y);
  view::DrawCross(dc, Middle(screen[0], screen[2]));
}

void CCircle::DrawHandles(HDC dc, const view::CMapper* mapper, int32_t flag) {
  POINT screen[4];
  if (flag == 0 || !ScreenCorners(mapper, Corners(), screen)) {
    CKWObject4P::DrawHandles(dc, mapper, flag);
    return;
  }
  view::DrawEllipseCurve(dc, screen[0], screen[1], screen[2], screen[3]);
}

CKWObject* CCircle::ConvertToCurve(const UndoLocation* where) {
  return ReplaceWithCurve(this, where, [this](CPLine* line) {
    line->BuildEllipse(Corners(), static_cast<uint32_t>(start_), static_cast<uint32_t>(end_), closed_kind_);
  });
}

void CCircle::SetArc(int32_t start, int32_t end, int32_t closed_kind, const UndoLocation* where) {
  CircleSaveUndoArc(RecordingDocument(where), where, start_, end_, closed_kind_);
  start_ = start;
  end_ = end;
  closed_kind_ = closed_kind;
  // Unlike a rectangle's corner style, the arc also affects the bounds: ComputeBounds passes
  // IsOpenArc on when it widens them for the styles.
  InvalidateBounds();
  FreeOutline();
}

void CCircle::RestoreGeometry(const POINT corners[4], const UndoLocation* where, float angle, int32_t fill_angle,
                              int32_t ramp_angle, int32_t start, int32_t end) {
  // The present state is recorded before it is replaced, so that the restoring can itself be
  // undone.
  CircleSaveUndoGeometry(RecordingDocument(where), where, Corners(), GetAngle(), GetFillStyle(),
                         GetTransparencyStyle(), start_, end_);
  SetCornersAndAngles(corners, nullptr, angle, fill_angle, ramp_angle);
  start_ = start;
  end_ = end;
  InvalidateBounds();
  FreeOutline();
}

void CircleSaveUndoGeometry(CKWDoc* document, const UndoLocation* where, const POINT corners[4], float angle,
                            const CFillStyle* fill, const CFillStyle* ramp, int32_t start, int32_t end) {
  if (document == nullptr || where == nullptr || !document->IsRecordingUndo()) return;
  auto* record = new (std::nothrow) CUndoData();
  if (record == nullptr) return;
  record->Init(where->object, where->layer, where->page);
  // The record is one of corners that carries the arc angles as well, so a single step brings back
  // both.
  record->SetKind(kDataUndoCorners);
  record->SetPoints(corners, 4);
  record->SetAngles(angle, FillAngleOf(fill), FillAngleOf(ramp));
  record->SetArc(start, end);
  document->AddUndoRecord(record);
}

}  // namespace vexport
