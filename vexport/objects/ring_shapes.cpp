// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/ring_shapes.h"

#include <cstring>
#include <new>
#include <vector>

#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "vexport/model/object_stream.h"
#include "vexport/objects/curve_conversion.h"
#include "vexport/objects/curve_record.h"
#include "vexport/objects/curves.h"
#include "vexport/objects/pline.h"
#include "vexport/view/mapper.h"
#include "vexport/view/primitives.h"

namespace vexport {
namespace {

// Gives the regular polygon and the regular star their storing, exporting, outlining, selecting,
// drawing and conversion to a path. Both work from the base's anchor and second point plus their
// own few numbers, so outline, frame and path are derived from these and are not stored. Factories
// for both types are registered while the constants here are initialised. Either export goes
// through one shared record builder, and tracking and preview share one mapping of the two points
// to the screen. The setters hand the old numbers to the undo record, then take the new ones and
// drop the outline.
const bool kPolygonRegistered =
    RegisterObjectClass(kTypePolygon, []() -> CObjBase* { return new (std::nothrow) CNPolygon(); });
const bool kStarRegistered = RegisterObjectClass(kTypeStar, []() -> CObjBase* { return new (std::nothrow) CStar(); });

constexpr uint32_t kRecordRegularShape = 53;

// The square of half side R about the centre, turned with the first vertex.
void Frame(POINT centre, POINT vertex, POINT corners[4]) {
  // d runs from the centre to the first vertex and p is d turned by a quarter, so the sides stay
  // equal at any angle. With centre (100,100) and vertex (130,100), d is (30,0) and p is (0,30),
  // which gives (70,130), (130,130), (130,70) and (70,70). The vertex lies in the middle of the
  // side between corners 1 and 2.
  const POINT d{vertex.x - centre.x, vertex.y - centre.y};
  const POINT p{-d.y, d.x};
  corners[0] = {centre.x - d.x + p.x, centre.y - d.y + p.y};
  corners[1] = {centre.x + d.x + p.x, centre.y + d.y + p.y};
  corners[2] = {centre.x + d.x - p.x, centre.y + d.y - p.y};
  corners[3] = {centre.x - d.x - p.x, centre.y - d.y - p.y};
}

// The record of either shape: kind 1 polygon or 0 star, its count and the star's inner ratio.
int32_t ExportRegular(CKWObject2P* shape, IOrvTransportCore* core, void* style_map, const POINT* origin, uint32_t kind,
                      int32_t count, float inner) {
  // Answers 1 when nothing was sent and 0 once the record is out. The origin is dereferenced
  // below, so it must not be null for an exportable shape.
  if (!shape->IsExportable(false)) return 1;
  POINT corners[4];
  Frame(shape->Anchor(), shape->Second(), corners);
  std::vector<uint8_t> record = NewShapeRecord(kRecordRegularShape, 120, 88, corners, *origin);
  // Three fields of four bytes at 76, 80 and 84 end exactly at 88. They are copied as bytes
  // because the vector is plain storage with no typed fields.
  std::memcpy(record.data() + 76, &kind, 4);
  std::memcpy(record.data() + 80, &count, 4);
  std::memcpy(record.data() + 84, &inner, 4);
  // The style references are given the record's own memory, so this has to come before the record
  // is sent, and the vector must not be resized while that pointer is in use.
  shape->ExportStyleRefs(core, style_map, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0);
  SendRecordBytes(core, style_map, record);
  return 0;
}

// The anchor and second point on screen; false when the mapper gives fewer.
bool ScreenPoints(const view::CMapper* mapper, const CKWObject2P* shape, POINT screen[2]) {
  const POINT points[2] = {shape->Anchor(), shape->Second()};
  // The caller's array may be used only after a true answer; a null mapper or a partial mapping
  // gives false.
  return mapper != nullptr && mapper->DBtoVWArray(points, 2, screen, 0, 0, 0, 0) == 2;
}

}  // namespace

using namespace objects;

int32_t CNPolygon::Save(CStream* stream, SaveContext* context) {
  // The base's part comes first and the count after it; Load reads in this same order, so a change
  // to one needs the other changed too.
  if (const int32_t result = CKWObject2P::Save(stream, context)) return result;
  stream->WriteInt(corners_);
  return 0;
}

int32_t CNPolygon::Load(CStream* stream, LoadContext* context) {
  if (const int32_t result = CKWObject2P::Load(stream, context)) return result;
  return stream->Read(&corners_, sizeof corners_) != 0 ? 0 : kErrLoadFailed;
}

int32_t CNPolygon::Export(IOrvTransportCore* core, void* style_map, const POINT* origin) {
  return ExportRegular(this, core, style_map, origin, 1, corners_, 0.0f);
}

void CNPolygon::ComputeOutline() {
  // A shape that is not valid keeps whatever outline it had; the old one is freed only when a new
  // one is about to be set.
  if (!IsValid()) return;
  FreeOutline();
  SetOutline(geoPolygonPoints(Anchor(), Second(), corners_));
}

void CNPolygon::Select(int32_t on, tagSELECTINFO* selection) {
  CKWObject2P::Select(on, selection);
  // Counted only when the shape is being selected; clearing the selection takes nothing off the
  // tally.
  if (on != 0 && selection != nullptr) ++selection->shapes.polygons;
}

void CNPolygon::DrawTrack(HDC dc, const view::CMapper* mapper, int32_t) {
  POINT screen[2];
  if (!IsTracking() || !ScreenPoints(mapper, this, screen)) return;
  view::DrawRegularPolygonOutline(dc, screen[0], screen[1], corners_);
  view::DrawCross(dc, screen[0]);
}

void CNPolygon::DrawHandles(HDC dc, const view::CMapper* mapper, int32_t flag) {
  POINT screen[2];
  // With no flag the mapping is not even tried. If it fails, the base's handles stand in for the
  // preview.
  if (flag == 0 || !ScreenPoints(mapper, this, screen)) {
    CKWObject2P::DrawHandles(dc, mapper, flag);
    return;
  }
  view::DrawRegularPolygonOutline(dc, screen[0], screen[1], corners_);
  view::DrawCross(dc, screen[0]);
}

CKWObject* CNPolygon::ConvertToCurve(const UndoLocation* where) {
  // The builder reads the points and the count through this, so the polygon must still exist when
  // the builder is run.
  return ReplaceWithCurve(this, where, [this](CPLine* line) { line->BuildPolygon(Anchor(), Second(), corners_); });
}

void CNPolygon::SetCorners(int32_t count, const UndoLocation* where) {
  // Must run while corners_ still holds the old count, as that is the value recorded. Undo applies
  // it by calling this setter again, which in turn records the count being replaced.
  PolygonSaveUndoCorners(RecordingDocument(where), where, corners_);
  if (IsTrackFinished()) SetValid(true);
  corners_ = count;
  InvalidateBounds();
  FreeOutline();
}

int32_t CStar::Save(CStream* stream, SaveContext* context) {
  if (const int32_t result = CKWObject2P::Save(stream, context)) return result;
  stream->WriteInt(points_).WriteInt(inner_);
  return 0;
}

int32_t CStar::Load(CStream* stream, LoadContext* context) {
  if (const int32_t result = CKWObject2P::Load(stream, context)) return result;
  int32_t values[2];
  // Both numbers are read into locals first, so a failed read leaves the star's count and inner
  // radius as they were.
  if (stream->Read(values, sizeof values) == 0) return kErrLoadFailed;
  points_ = values[0];
  inner_ = values[1];
  return 0;
}

int32_t CStar::Export(IOrvTransportCore* core, void* style_map, const POINT* origin) {
  // The inner radius is kept as a whole percentage but sent as a ratio: the default 30 goes out as
  // 0.3.
  return ExportRegular(this, core, style_map, origin, 0, points_, static_cast<float>(inner_) / 100.0f);
}

void CStar::ComputeOutline() {
  if (!IsValid()) return;
  FreeOutline();
  SetOutline(geoStarPoints(Anchor(), Second(), points_, inner_));
}

void CStar::Select(int32_t on, tagSELECTINFO* selection) {
  CKWObject2P::Select(on, selection);
  if (on != 0 && selection != nullptr) ++selection->shapes.stars;
}

void CStar::DrawTrack(HDC dc, const view::CMapper* mapper, int32_t) {
  POINT screen[2];
  if (!IsTracking() || !ScreenPoints(mapper, this, screen)) return;
  view::DrawStarOutline(dc, screen[0], screen[1], points_, inner_);
  view::DrawCross(dc, screen[0]);
}

void CStar::DrawHandles(HDC dc, const view::CMapper* mapper, int32_t flag) {
  POINT screen[2];
  if (flag == 0 || !ScreenPoints(mapper, this, screen)) {
    CKWObject2P::DrawHandles(dc, mapper, flag);
    return;
  }
  view::DrawStarOutline(dc, screen[0], screen[1], points_, inner_);
  view::DrawCross(dc, screen[0]);
}

CKWObject* CStar::ConvertToCurve(const UndoLocation* where) {
  return ReplaceWithCurve(this, where,
                          [this](CPLine* line) { line->BuildStar(Anchor(), Second(), points_, inner_); });
}

void CStar::SetPoints(int32_t count, int32_t inner_percent, const UndoLocation* where) {
  // Count and inner radius are recorded together and before either changes, so one undo step
  // restores the pair.
  StarSaveUndoPoints(RecordingDocument(where), where, points_, inner_);
  SetValid(true);
  points_ = count;
  inner_ = inner_percent;
  // Bounds and outline both belong to the old numbers; ComputeOutline builds the outline again
  // from the new ones.
  InvalidateBounds();
  FreeOutline();
}

}  // namespace vexport
