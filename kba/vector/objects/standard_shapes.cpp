// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/standard_shapes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/objects/bitmap_object.h"
#include "kba/vector/geometry/shape_outlines.h"
#include "kba/vector/geometry/star_outlines.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/objects/object_undo.h"
#include "kba/vector/objects/text_object.h"
#include "kba/vector/styles/style_records_layout.h"

namespace {

// Turns object records into live shapes and back. ApplyRecord checks the record, records undo,
// reads the class's data, styles and frame and sets the outline; PackRecord measures first and
// then writes. Rectangle, ellipse and star derive their outline from the frame and a few
// parameters, while a curve's outline is itself the data, so its transforms move the points along
// with the frame. The star depends on a profile, the points and kinds of one arm, and can neither
// be packed nor build an outline without it. The functions at the end construct the shapes and
// register their classes.
constexpr uint32_t kStarPointsAt = 100;
constexpr uint32_t kOldStarSize = 88;
constexpr float kOldStarSharpnessLimit = 0.95f;
// The most points a star's outline may have (arms times the points of one arm): a record that
// asks for more, from a file or a plug-in, is refused rather than drawn out of all memory.

// A profile the star's outline can be built from: at least two points, all of them finite; the
// kinds before the last (each arm takes them, the next arm's first point ends its last segment)
// whole segments, a line, a cubic with its two control points or a quadratic with its one; the
// last the end code.
bool ProfileSound(const tagFPOINT* points, const int32_t* kinds, int32_t count) {
  // The count is tested first, so that count - 1 is a valid index.
  if (count < 2 || kinds[count - 1] != kKindEnd) return false;
  for (int32_t i = 0; i < count; ++i) {
    if (!std::isfinite(points[i].x) || !std::isfinite(points[i].y)) return false;
  }
  // The index jumps by whole segments and has to land on the end code: line, cubic, its two
  // controls and end, a count of 5, step through 0, 1 and 4.
  for (int32_t at = 0; at < count - 1;) {
    switch (kinds[at]) {
      case kKindLine: at += 1; break;
      case kKindCubic:
        // The bound is tested before the kinds are read. With a count of 4, a cubic at 1 would
        // need index 3, which belongs to the end code, and is refused.
        if (at + 2 >= count - 1 || kinds[at + 1] != kKindCubicControl1 || kinds[at + 2] != kKindCubicControl2) {
          return false;
        }
        at += 3;
        break;
      case kKindQuadratic:
        if (at + 1 >= count - 1 || kinds[at + 1] != kKindQuadraticControl) return false;
        at += 2;
        break;
      default: return false;
    }
  }
  return true;
}

HRESULT Answer(GUID* out, const GUID& id) {
  if (!out) return E_INVALIDARG;
  *out = id;
  return S_OK;
}

// The bytes of a record before its style arrays (all of it without styles).
uint32_t PayloadEnd(const tagORVTRANSPORTHEADER_RT* record) {
  // The offset is capped at the record's size, so no caller reads past the record: a size of 200
  // with ids at 500 gives 200.
  return record->count ? static_cast<uint32_t>(std::min<uint64_t>(record->ids, record->size)) : record->size;
}

}  // namespace

// ---- Shapes with their own record ----

HRESULT CShapeWithRecord::CanApplyRecord(uint32_t type, uint32_t options) {
  // Larger option values go to the base class even for the shape's own type.
  if (type == OwnRecordType() && options <= 0xFFFF) return S_OK;
  return CMpplObj::CanApplyRecord(type, options);
}

HRESULT CShapeWithRecord::ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) {
  if (!record) return E_INVALIDARG;
  // The types a class loads can be more than the one it writes: the star reads an older form but
  // packs only its own.
  if (!LoadsRecordType(RecordType(record->type))) return CStdShapeObj::ApplyRecord(record);
  // This covers the part before the class's data; LoadShapeData checks the length of its own part.
  if (!RecordSound(record) || PayloadEnd(record) < kShapeDataAt) return E_INVALIDARG;
  // Undo has to capture the present state, so it precedes the first change.
  RecordDataUndo(1);
  // The class's data goes before styles and frame because it can still refuse the record, which
  // then leaves those two untouched.
  if (!LoadShapeData(record)) return E_INVALIDARG;
  ApplyStyleRefs(record);
  LoadFrame(record);
  // Built last, as the outline depends on both the frame and the class's data. The notification
  // follows even when building fails, since the data has changed by then.
  const HRESULT built = BuildOutline();
  NotifyChanged();
  return built;
}

HRESULT CShapeWithRecord::GetRecordSize(uint32_t type, uint32_t* size, int no_styles) {
  // Type 0 asks for the class's own record; other foreign types are left to the base class.
  if (type != 0 && type != OwnRecordType()) return CMpplObj::GetRecordSize(type, size, no_styles);
  if (!size) return E_INVALIDARG;
  const uint32_t own = OwnRecordSize();
  // A size of 0 means there is nothing to write, as for a star without a profile.
  if (own == 0) return E_FAIL;
  *size = own + (no_styles ? 0 : StyleRefsSize());
  return S_OK;
}

HRESULT CShapeWithRecord::PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record,
                                     int no_styles) {
  if (type != 0 && type != OwnRecordType()) return CMpplObj::PackRecord(type, capacity, record, no_styles);
  uint32_t size = 0;
  if (!record) return E_INVALIDARG;
  // The size is settled before anything is written, so a failure or a buffer that is too small
  // leaves the caller's memory untouched.
  if (const HRESULT sized = GetRecordSize(type, &size, no_styles); FAILED(sized)) return sized;
  if (capacity < size) return E_INVALIDARG;
  // Bytes that no later step fills are then 0 rather than leftovers of the buffer.
  std::memset(record, 0, size);
  uint32_t count = 0;
  CountStyleRefs(&count);
  WriteRecordHeader(record, OwnRecordSize(), 0, count, OwnRecordType(), 0, no_styles);
  PackFrame(record);
  PackShapeData(record);
  return S_OK;
}

// ---- Rectangle ----

HRESULT CRectObj::GetClassID(GUID* clsid) { return Answer(clsid, CLSID_RectObj); }
HRESULT CRectObj::GetToolClassID(GUID* clsid) { return Answer(clsid, CLSID_RectShapeTool); }

bool CRectObj::LoadShapeData(const tagORVTRANSPORTHEADER_RT* record) {
  // Tested before the first assignment, so a record that is too short leaves the fields unchanged.
  if (PayloadEnd(record) < OwnRecordSize()) return false;
  corner_flags_ = RecordGet<uint32_t>(record, kShapeDataAt);
  corner_radius_ = RecordGet<float>(record, kShapeDataAt + 4);
  return true;
}

void CRectObj::PackShapeData(tagORVTRANSPORTHEADER_RT* record) const {
  RecordPut<uint32_t>(record, kShapeDataAt, corner_flags_);
  RecordPut<float>(record, kShapeDataAt + 4, corner_radius_);
}

HRESULT CRectObj::BuildOutline() {
  // Only the low four bits choose the corners; the other flag bits are kept in the record but do
  // not reach the outline.
  return TakeBuiltOutline(
      CreateMegaPPLineAsRectangle(&frame_[0], &frame_[1], &frame_[2], &frame_[3], corner_flags_ & 0xF, corner_radius_));
}

// ---- Ellipse ----

HRESULT CEllipseObj::GetClassID(GUID* clsid) { return Answer(clsid, CLSID_EllipseObj); }
HRESULT CEllipseObj::GetToolClassID(GUID* clsid) { return Answer(clsid, CLSID_EllipseShapeTool); }

bool CEllipseObj::LoadShapeData(const tagORVTRANSPORTHEADER_RT* record) {
  if (PayloadEnd(record) < OwnRecordSize()) return false;
  start_angle_ = RecordGet<float>(record, kShapeDataAt);
  end_angle_ = RecordGet<float>(record, kShapeDataAt + 4);
  arc_mode_ = RecordGet<int32_t>(record, kShapeDataAt + 8);
  return true;
}

void CEllipseObj::PackShapeData(tagORVTRANSPORTHEADER_RT* record) const {
  RecordPut<float>(record, kShapeDataAt, start_angle_);
  RecordPut<float>(record, kShapeDataAt + 4, end_angle_);
  RecordPut<int32_t>(record, kShapeDataAt + 8, arc_mode_);
}

HRESULT CEllipseObj::BuildOutline() {
  return TakeBuiltOutline(
      CreateMegaPPLineAsCircle(&frame_[0], &frame_[1], &frame_[2], &frame_[3], start_angle_, end_angle_, arc_mode_));
}

// ---- Star ----

HRESULT CStarObj::GetClassID(GUID* clsid) { return Answer(clsid, CLSID_StarObj); }
HRESULT CStarObj::GetToolClassID(GUID* clsid) { return Answer(clsid, CLSID_StarShapeTool); }

CStarObj::Profile CStarObj::NewProfile(int32_t count) {
  // The profile takes ownership before the arrays are allocated, so a failure further down leaves
  // the cleanup to it.
  auto* line = new (std::nothrow) tagFMEGAPLINE_RT{nullptr, nullptr, 0, 0};
  Profile profile(line);
  if (!line) return profile;
  line->points = new (std::nothrow) tagFPOINT[static_cast<size_t>(count)]();
  line->kinds = new (std::nothrow) int32_t[static_cast<size_t>(count)]();
  if (!line->points || !line->kinds) return nullptr;
  // Set only once both arrays exist, so the count does not promise points that are not there.
  line->count = count;
  return profile;
}

uint32_t CStarObj::OwnRecordSize() const {
  // Each point takes 12 bytes, 8 for its two floats and 4 for its kind: three points make 100 + 36
  // = 136. The limit on count in LoadProfile keeps the sum within 32 bits.
  return profile_ ? kStarPointsAt + 12 * static_cast<uint32_t>(profile_->count) : 0;
}

bool CStarObj::LoadProfile(const tagORVTRANSPORTHEADER_RT* record) {
  const uint32_t end = PayloadEnd(record);
  if (end < kStarPointsAt) return false;
  const uint32_t count = RecordGet<uint32_t>(record, kShapeDataAt + 4);
  const uint64_t points_at = RecordGet<uint64_t>(record, kShapeDataAt + 8);
  const uint64_t kinds_at = RecordGet<uint64_t>(record, kShapeDataAt + 16);
  // Testing at <= end first keeps the unsigned subtraction from wrapping. With an end of 136 and
  // three points, points at 100 need 24 of the 36 bytes left, and kinds at 124 need exactly the
  // last 12.
  const auto fits = [&](uint64_t at, uint64_t bytes) { return at >= kStarPointsAt && at <= end && end - at >= bytes; };
  if (count > INT32_MAX / 12 || !fits(points_at, 8 * uint64_t{count}) || !fits(kinds_at, 4 * uint64_t{count}) ||
      !StarFits(RecordGet<uint32_t>(record, kShapeDataAt), count)) {
    return false;
  }
  // The arm is read into a local profile and replaces profile_ only after ProfileSound accepts it,
  // so a refused record keeps the old star whole.
  Profile profile = NewProfile(static_cast<int32_t>(count));
  if (!profile) return false;
  const auto* bytes = reinterpret_cast<const uint8_t*>(record);
  std::memcpy(profile->points, bytes + points_at, 8 * size_t{count});
  std::memcpy(profile->kinds, bytes + kinds_at, 4 * size_t{count});
  if (!ProfileSound(profile->points, profile->kinds, profile->count)) return false;
  profile_ = std::move(profile);
  vertex_count_ = RecordGet<uint32_t>(record, kShapeDataAt);
  return true;
}

// The older form names a star (an arm of three points) or a polygon (a side of two) and the
// sharpness of the star.
void CStarObj::LoadOldForm(const tagORVTRANSPORTHEADER_RT* record) {
  // A form other than 0 or 1 leaves the star without a profile: BuildOutline then answers S_FALSE
  // and packing fails.
  profile_.reset();
  // The arm count is the second field here, while in the newer form it is the first.
  vertex_count_ = RecordGet<uint32_t>(record, kShapeDataAt + 4);
  const uint32_t form = RecordGet<uint32_t>(record, kShapeDataAt);
  if (form == 0) {
    profile_ = NewProfile(3);
    if (!profile_) return;
    const tagFPOINT points[] = {{0, 1}, {0.5f, 0.5f}, {1, 1}};
    const int32_t kinds[] = {kKindLine, kKindLine, kKindEnd};
    std::memcpy(profile_->points, points, sizeof points);
    std::memcpy(profile_->kinds, kinds, sizeof kinds);
    // Only the upper side is limited: 1.0 loads as 0.95 and 0.4 stays. LoadShapeData checks the
    // resulting points afterwards.
    SetStarSharpness(profile_.get(), std::min(RecordGet<float>(record, kShapeDataAt + 8), kOldStarSharpnessLimit));
  } else if (form == 1) {
    profile_ = NewProfile(2);
    if (!profile_) return;
    const tagFPOINT points[] = {{0, 1}, {1, 1}};
    const int32_t kinds[] = {kKindLine, kKindEnd};
    std::memcpy(profile_->points, points, sizeof points);
    std::memcpy(profile_->kinds, kinds, sizeof kinds);
  }
}

bool CStarObj::LoadShapeData(const tagORVTRANSPORTHEADER_RT* record) {
  if (RecordType(record->type) == kRecordStar) return LoadProfile(record);
  // Three points an arm is the larger of the two old forms, so the bound holds for the polygon's
  // two as well.
  if (PayloadEnd(record) < kOldStarSize || !StarFits(RecordGet<uint32_t>(record, kShapeDataAt + 4), 3)) return false;
  LoadOldForm(record);
  // A sharpness far out of range rescales the arm beyond finite numbers: refused as the newer
  // form refuses such an arm.
  if (profile_ && !ProfileSound(profile_->points, profile_->kinds, profile_->count)) {
    profile_.reset();
    return false;
  }
  return true;
}

void CStarObj::PackShapeData(tagORVTRANSPORTHEADER_RT* record) const {
  // The profile is used untested: PackRecord gets here only after GetRecordSize succeeded, which a
  // star without a profile does not manage.
  const auto count = static_cast<uint32_t>(profile_->count);
  RecordPut<uint32_t>(record, kShapeDataAt, vertex_count_);
  RecordPut<uint32_t>(record, kShapeDataAt + 4, count);
  // The points follow the fixed part and the kinds follow the points: with two points they start
  // at 100 and 116 and end at 124, the size OwnRecordSize gives.
  RecordPut<uint64_t>(record, kShapeDataAt + 8, kStarPointsAt);
  RecordPut<uint64_t>(record, kShapeDataAt + 16, kStarPointsAt + 8 * uint64_t{count});
  auto* bytes = reinterpret_cast<uint8_t*>(record);
  std::memcpy(bytes + kStarPointsAt, profile_->points, 8 * size_t{count});
  std::memcpy(bytes + kStarPointsAt + 8 * size_t{count}, profile_->kinds, 4 * size_t{count});
}

HRESULT CStarObj::BuildOutline() {
  // S_FALSE is no failure, so a record of an unknown old form still counts as applied.
  if (!profile_) return S_FALSE;
  return TakeBuiltOutline(
      CreateMegaPPLineAsStar(&frame_[0], &frame_[1], &frame_[2], &frame_[3], profile_.get(), vertex_count_));
}

float CStarObj::Sharpness() const { return profile_ ? GetStarSharpness(profile_.get()) : -1.0f; }

// ---- Curve ----

HRESULT CCurveObj::GetClassID(GUID* clsid) { return Answer(clsid, CLSID_CurveObj); }
HRESULT CCurveObj::GetToolClassID(GUID* clsid) { return Answer(clsid, CLSID_CurveShapeTool); }

HRESULT CCurveObj::CanApplyRecord(uint32_t type, uint32_t) { return type == kRecordCurve ? S_OK : S_FALSE; }

HRESULT CCurveObj::ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) {
  if (!record) return E_INVALIDARG;
  const uint32_t type = RecordType(record->type);
  // Both curve types pass the same checks and differ only in how the outline block is decoded at
  // the end.
  if (type != kRecordCurve && type != kRecordIntegerCurve) return CStdShapeObj::ApplyRecord(record);
  if (!RecordSound(record)) return E_INVALIDARG;
  const uint32_t end = PayloadEnd(record);
  if (end < kShapeDataAt + 4) return E_INVALIDARG;
  const auto* block = reinterpret_cast<const uint8_t*>(record) + kShapeDataAt;
  const uint32_t length = end - kShapeDataAt;
  // The block has to fill the payload exactly, neither shorter nor longer. This is the last check
  // before the undo record, so a record refused up to here changes nothing.
  if (OutlineBlockSize(block) != length) return E_INVALIDARG;
  RecordDataUndo(1);
  ApplyStyleRefs(record);
  LoadFrame(record);
  const HRESULT set =
      type == kRecordCurve ? SetOutlineFromBlock(block, length) : SetOutlineFromIntegerBlock(block, length);
  NotifyChanged();
  return set;
}

HRESULT CCurveObj::GetRecordSize(uint32_t type, uint32_t* size, int no_styles) {
  // Type 0 is replaced by the curve's own type before the base class sees it, here and in
  // PackRecord alike, so that size and content agree.
  return CMpplObj::GetRecordSize(type == 0 ? kRecordCurve : type, size, no_styles);
}

HRESULT CCurveObj::PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) {
  return CMpplObj::PackRecord(type == 0 ? kRecordCurve : type, capacity, record, no_styles);
}

// The outline does not follow from the frame, so a new frame alone would part the two; MapPoints
// moves both.
HRESULT CCurveObj::SetFramePoints(const POINT*) { return E_UNEXPECTED; }

HRESULT CCurveObj::MapPoints(const POINT* s0, const POINT* s1, const POINT* s2, const POINT* s3, const POINT* d0,
                             const POINT* d1, const POINT* d2, const POINT* d3) {
  if (!s0 || !s1 || !s2 || !s3 || !d0 || !d1 || !d2 || !d3) return E_INVALIDARG;
  const POINT source[4] = {*s0, *s1, *s2, *s3};
  const POINT destination[4] = {*d0, *d1, *d2, *d3};
  // Made before the points move and before recording is suspended below; later it would hold moved
  // points or be left out.
  RecordDataUndo(1);
  tagMEGAPPLINE_RT mppl = Outline();
  for (int32_t i = 0; i < mppl.count; ++i) {
    for (int32_t j = 0; j < mppl.lines[i].count; ++j) {
      // The local struct holds pointers, so this writes to the curve's own points.
      mppl.lines[i].points[j] = MapPointQuadToQuad(source, destination, mppl.lines[i].points[j]);
    }
  }
  // The frame as every frame object maps it; its own undo record goes unrecorded, the data
  // record covers both.
  ObjectUndoSuspended suspended(document_);
  // The base class maps the frame and calls Rebuild. The suspension ends only after this call has
  // returned, so it covers the four-point record made inside.
  return CStdShapeObj4P::MapPoints(s0, s1, s2, s3, d0, d1, d2, d3);
}

HRESULT CCurveObj::Transform(const tagTRANSFORMMATRIX2D* matrix) {
  if (!matrix) return E_INVALIDARG;
  // A data record takes the place of the base class's four-point one, because the outline's points
  // move too and the frame alone could not restore them.
  if (!TransformStyles(matrix)) RecordDataUndo(1);
  tagMEGAPPLINE_RT mppl = Outline();
  // A curve may have no outline; its frame is transformed all the same.
  if (outline_) mtTransformMegalineInplace(&mppl, matrix);
  mtTransformPointInplace(frame_, 4, matrix);
  return Rebuild();
}

HRESULT CCurveObj::Rebuild() {
  const HRESULT built = BuildOutline();
  // The bounds are updated even when building failed, and the caller still gets the build's
  // result.
  UpdateBounds();
  return built;
}

HRESULT CCurveObj::IsOnEndPoint(const tagOBJECTENDPOINTTEST* test) {
  if (!test || !outline_) return S_FALSE;
  const tagMEGAPPLINE_RT mppl = Outline();
  for (int32_t i = 0; i < mppl.count; ++i) {
    const tagMEGAPLINE_RT& line = mppl.lines[i];
    // An empty line has to be skipped, as count - 1 would index before its first point; a line
    // with any flag set is passed over too.
    if (line.flags || line.count == 0) continue;
    if (IsOnPoint(test->point, line.points[0], test->tolerance) ||
        IsOnPoint(test->point, line.points[line.count - 1], test->tolerance)) {
      return S_OK;
    }
  }
  return S_FALSE;
}

HRESULT CCurveObj::GetLineEnds(POINT* ends) {
  if (!ends || !outline_) return S_FALSE;
  const tagMEGAPPLINE_RT mppl = Outline();
  // Only one line of exactly two points qualifies: three points in a straight row answer S_FALSE.
  // The caller's array needs room for two points.
  if (mppl.count != 1 || mppl.lines[0].count != 2) return S_FALSE;
  ends[0] = mppl.lines[0].points[0];
  ends[1] = mppl.lines[0].points[1];
  return S_OK;
}

// ---- Class table ----

namespace {

template <typename Shape>
IUnknown* Construct() {
  auto* shape = new (std::nothrow) Shape;
  // The cast by way of IOrvObject settles which interface's IUnknown is returned; a failed
  // allocation gives null.
  return shape ? static_cast<IOrvObject*>(shape) : nullptr;
}

}  // namespace

IUnknown* KvdConstructRectObj(int) { return Construct<CRectObj>(); }
IUnknown* KvdConstructEllipseObj(int) { return Construct<CEllipseObj>(); }
IUnknown* KvdConstructStarObj(int) { return Construct<CStarObj>(); }
IUnknown* KvdConstructCurveObj(int) { return Construct<CCurveObj>(); }

namespace {

// Taking the class id as a template parameter yields a separate function without arguments for
// each class, whose address can be registered.
template <const CLSID& kClass>
IUnknown* CreateBuiltIn() {
  return KbaCreateBuiltInObject(kClass);
}

}  // namespace

// One list serves both directions: false passes null for the same classes that true registers, so
// a class added here is covered both ways.
void KvdRegisterShapeClasses(bool registered) {
  KgiRegisterClass(CLSID_RectObj, registered ? &CreateBuiltIn<CLSID_RectObj> : nullptr);
  KgiRegisterClass(CLSID_EllipseObj, registered ? &CreateBuiltIn<CLSID_EllipseObj> : nullptr);
  KgiRegisterClass(CLSID_StarObj, registered ? &CreateBuiltIn<CLSID_StarObj> : nullptr);
  KgiRegisterClass(CLSID_CurveObj, registered ? &CreateBuiltIn<CLSID_CurveObj> : nullptr);
  KgiRegisterClass(CLSID_BeginGroupObj, registered ? &CreateBuiltIn<CLSID_BeginGroupObj> : nullptr);
  KgiRegisterClass(CLSID_EndGroupObj, registered ? &CreateBuiltIn<CLSID_EndGroupObj> : nullptr);
  KgiRegisterClass(CLSID_BeginGroupBlend, registered ? &CreateBuiltIn<CLSID_BeginGroupBlend> : nullptr);
  KgiRegisterClass(CLSID_BitmapObj, registered ? &CreateBuiltIn<CLSID_BitmapObj> : nullptr);
  KgiRegisterClass(CLSID_TextObj, registered ? &CreateBuiltIn<CLSID_TextObj> : nullptr);
}
