// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/objects/blend_group.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "kba/orv_transport.h"
#include "vexport/model/document.h"
#include "vexport/model/object_stream.h"
#include "vexport/objects/blend_geometry.h"
#include "vexport/objects/curve_record.h"
#include "vexport/objects/pline_undo.h"
#include "vexport/view/blend_steps.h"
#include "vexport/view/mapper.h"

namespace vexport {
namespace {

// Keeps two drawing objects, a spine between them and a colour ramp together as one blend, and
// draws, hit-tests, edits, saves and exports them. The first group member is the start and the
// second the end; most of the work stops early when that pair is not there. Members are mostly
// reached through a wrapper that clears their blend-member flag for the length of a call. The
// spine and the ramp are held outside the member list, so parent changes, saving and release treat
// them separately. Changes that can be undone first record the present values, then alter the
// blend, and the undo record plays them back through the same setters.
const bool kRegistered =
    RegisterObjectClass(kTypeBlendGroup, []() -> CObjBase* { return new (std::nothrow) CBlendGroup(); });
const bool kUndoRegistered =
    RegisterObjectClass(kTypeUndoBlendParam, []() -> CObjBase* { return new (std::nothrow) CUndoBlendParam(); });

// Pi divided by 180: the angle is kept in whole degrees and turned into radians only for the
// exported record.
constexpr double kRadiansPerDegree = 0.017453292519943295;

// Runs `work` on the member as a plain object: its blend-member flag cleared meanwhile.
template <typename Work>
auto AsPlain(CKWObject* member, Work work) {
  // The flag goes back to 1 whatever it was before, so this is meant for members of a blend and
  // not for free objects.
  member->SetBlendMember(0);
  struct Restore {
    CKWObject* member;
    ~Restore() { member->SetBlendMember(1); }
  } restore{member};
  // The result is formed before the destructor of `restore` runs, so the work sees the cleared
  // flag throughout, and the flag returns even if the work throws.
  return work();
}

// Copies the points, so the result does not depend on how long the object keeps its own outline. A
// missing or empty outline gives an empty vector, which callers test for.
std::vector<POINT> OutlineOf(CKWObject* object) {
  int32_t count = 0;
  const POINT* points = object->GetOutline(&count);
  return points != nullptr && count > 0 ? std::vector<POINT>(points, points + count) : std::vector<POINT>{};
}

// The buffer starts at the input's size and is then cut to the count the mapper returns. The
// mapper must not be null when there are points.
std::vector<POINT> OnDevice(const std::vector<POINT>& points, const view::CMapper* mapper) {
  std::vector<POINT> device(points.size());
  if (!points.empty())
    device.resize(static_cast<size_t>(mapper->DBtoVWArray(points.data(), static_cast<int32_t>(points.size()),
                                                          device.data(), 0, 0, 0, 0)));
  return device;
}

// The first, second, next-to-last and last points of an outline (its line ends' directions).
void EndPoints(const std::vector<POINT>& outline, POINT ends[4]) {
  if (outline.empty()) return;
  const size_t n = outline.size();
  ends[0] = outline[0];
  ends[1] = outline[std::min<size_t>(1, n - 1)];
  ends[2] = outline[n >= 2 ? n - 2 : 0];
  ends[3] = outline[n - 1];
}

// A pen of type kNoLine counts as width 0, whatever its parameter holds.
int32_t PenWidth(CKWObject* object) {
  const CPenStyle* pen = object->GetPenStyle();
  return pen->GetType() != CPenStyle::kNoLine ? pen->GetParamA() : 0;
}

// The fraction is dropped: a box of 30 by 40 gives 50, and one of 30 by 41 also gives 50.
int32_t Diagonal(const tagBOUNDRECT& r) {
  return static_cast<int32_t>(std::hypot(static_cast<double>(r.right - r.left), static_cast<double>(r.bottom - r.top)));
}

// Copies bytewise because the record places 8-byte values at offsets such as 52, which are not
// multiples of 8. The vector must already reach to `at` plus the size of the value, and T decides
// how many bytes are written.
template <typename T>
void Put(std::vector<uint8_t>& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// The export record carries addresses into its own buffer, so the vector must not grow or be
// replaced once such an address has been stored.
uint64_t AddressOf(const uint8_t* at) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(at)); }

}  // namespace

// The ramp exists from here to the destructor and is never null, which is why other methods use it
// unchecked; the spine may be null.
CBlendGroup::CBlendGroup() : ramp_(new CMultiColorData) {}

CBlendGroup::~CBlendGroup() {
  if (path_ != nullptr) path_->Release();
  ramp_->Release();
}

void CBlendGroup::SetParent(CObjBase* document) {
  if (path_ != nullptr) path_->SetParent(document);
  CObjGroup::SetParent(document);
}

// Takes over the caller's reference, so the caller must not release the path afterwards. Null just
// drops the spine.
void CBlendGroup::SetPath(CPLine* path) {
  if (path_ != nullptr) path_->Release();
  path_ = path;
  if (path_ != nullptr) path_->SetParent(Parent());
  InvalidateBounds();
}

int32_t CBlendGroup::Save(CStream* stream, SaveContext* context) {
  // Refused before the first byte is written, since Load accepts only a block that holds a spine.
  if (path_ == nullptr) return kErrNullObject;
  if (const int32_t result = CObjGroup::Save(stream, context); result != 0) return result;
  // The order of group form, steps, angle, ramp and spine must stay the same as in Load.
  stream->WriteInt(steps_).WriteInt(angle_);
  const uint32_t value = context != nullptr ? context->value : 0;
  const int32_t result = StreamSaveObject(stream, ramp_, 0, value);
  return IsError(result) ? result : StreamSaveObject(stream, path_, 0, value);
}

int32_t CBlendGroup::Load(CStream* stream, LoadContext* context) {
  if (const int32_t result = CObjGroup::Load(stream, context); result != 0) return result;
  stream->ReadInt(steps_).ReadInt(angle_);
  // Both objects stay in locals until both are read and their types checked. On failure whatever
  // was loaded is released and the blend keeps its present ramp and spine, though steps and angle
  // have already been replaced.
  CObjBase* ramp = nullptr;
  CObjBase* path = nullptr;
  int32_t result = StreamLoadObject(stream, &ramp, Parent());
  if (!IsError(result)) result = StreamLoadObject(stream, &path, Parent());
  const bool kinds = ramp != nullptr && TypeOf(ramp) == kTypeMultiColorData && path != nullptr &&
                     TypeOf(path) == kTypePLine;
  if (IsError(result) || !kinds) {
    if (ramp != nullptr) ramp->Release();
    if (path != nullptr) path->Release();
    return IsError(result) ? result : kErrWrongKind;
  }
  ramp_->Release();
  ramp_ = static_cast<CMultiColorData*>(ramp);
  SetPath(static_cast<CPLine*>(path));
  path_->SetAutoJoin(0);
  return 0;
}

// The order of the member list decides which object is the start. On false the two outputs are not
// to be used: they may be untouched, or one may be null because a member is not a CKWObject.
bool CBlendGroup::Ends(CKWObject** start, CKWObject** end) {
  CStdServer* members = nullptr;
  GetMemberLists(&members, nullptr);
  if (srvGetCount(members) != 2) return false;
  *start = dynamic_cast<CKWObject*>(nodeGetObject(members->GetFirst()));
  *end = dynamic_cast<CKWObject*>(nodeGetObject(members->GetNext(members->GetFirst())));
  return *start != nullptr && *end != nullptr;
}

void CBlendGroup::AnchorPath() {
  CKWObject *start = nullptr, *end = nullptr;
  if (path_ == nullptr || path_->GetNodeCount() < 2 || !Ends(&start, &end)) return;
  const std::vector<POINT> a = OutlineOf(start), b = OutlineOf(end);
  if (a.empty() || b.empty()) return;
  const POINT ca = objects::geoCentroid(a.data(), static_cast<int32_t>(a.size()));
  const POINT cb = objects::geoCentroid(b.data(), static_cast<int32_t>(b.size()));
  POINT first, last;
  path_->GetEndPoints(&first, &last);
  // Nothing is scaled when both ends already lie on the centroids, so repeated calls leave a
  // settled spine alone.
  if (first.x == ca.x && first.y == ca.y && last.x == cb.x && last.y == cb.y) return;
  // The rectangles are built from end points and not sorted, so left may exceed right; this keeps
  // each end tied to its own centroid. With ends (0,0) and (100,50) and centroids (10,10) and
  // (210,60), x is doubled and shifted by 10, while y is only shifted by 10.
  path_->Scale(RECT{first.x, first.y, last.x, last.y}, RECT{ca.x, ca.y, cb.x, cb.y}, nullptr);
}

void CBlendGroup::ComputeBounds() {
  // Runs even when the bounds are already computed, so the spine is checked against the members'
  // centroids on every call.
  AnchorPath();
  if (BoundsComputed()) return;
  CKWObject::ComputeBounds();
  CKWObject *start = nullptr, *end = nullptr;
  if (path_ == nullptr || !Ends(&start, &end)) return;
  tagBOUNDRECT bounds_a, bounds_b;
  AsPlain(start, [&] {
    AsPlain(end, [&] {
      path_->GetBoundsCopy(&Bounds());
      start->GetGeometryRect(&Geometry());
      end->GetGeometryRect(&Geometry());
      start->GetBoundsCopy(&bounds_a);
      end->GetBoundsCopy(&bounds_b);
      // The spine's bounds cover only where the shapes' centres run, so half a diagonal is added
      // as room for a shape turned to any angle. Members of 30 by 40 and 60 by 80 have diagonals
      // 50 and 100, which adds 50 on each side.
      Bounds().Inflate(std::max(Diagonal(bounds_a), Diagonal(bounds_b)) / 2);
      const int32_t wa = PenWidth(start), wb = PenWidth(end);
      Bounds().Inflate((wb < wa / 2 ? wa / 2 : wb) / 2);
      // Drops the bounds the members worked out while their flag was cleared, so that those are
      // not kept for use as blend members.
      start->InvalidateBounds();
      end->InvalidateBounds();
    });
  });
  ExtendBoundsByStyles(&Bounds(), true, true);
}

void CBlendGroup::InvalidateBounds() {
  CKWObject::InvalidateBounds();
  CKWObject *start = nullptr, *end = nullptr;
  if (!Ends(&start, &end)) return;
  // Each member is told with its flag cleared, so it handles the call as an object of its own.
  AsPlain(start, [&] { start->InvalidateBounds(); });
  AsPlain(end, [&] { end->InvalidateBounds(); });
}

int32_t CBlendGroup::DrawContent(HDC dc, const view::CMapper* mapper, const RECT* update,
                                 const view::ShapeContext* context, int32_t mode) {
  CStdServer* members = nullptr;
  GetMemberLists(&members, nullptr);
  ListLock lock(members, false);
  CKWObject *start = nullptr, *end = nullptr;
  if (mapper == nullptr || !Ends(&start, &end)) return 1;
  const std::vector<POINT> a = OutlineOf(start), b = OutlineOf(end);
  // The BlendEnd values and the setting below point into these vectors, so they must live until
  // DrawBlendSteps returns.
  const std::vector<POINT> device_a = OnDevice(a, mapper), device_b = OnDevice(b, mapper);
  const std::vector<POINT> spine = path_ != nullptr ? OnDevice(OutlineOf(path_), mapper) : std::vector<POINT>{};
  // Painting order is start, intermediate shapes, end, so the end lies on top where they overlap.
  AsPlain(start, [&] { return start->DrawContent(dc, mapper, update, context, mode); });
  view::BlendEnd end_a{{{device_a.data(), static_cast<int32_t>(device_a.size())}}, start->GetFillStyle(),
                       start->GetPenStyle(), {}};
  view::BlendEnd end_b{{{device_b.data(), static_cast<int32_t>(device_b.size())}}, end->GetFillStyle(),
                       end->GetPenStyle(), {}};
  // The end points come from the untransformed outlines, not from the device ones.
  EndPoints(a, end_a.ends);
  EndPoints(b, end_b.ends);
  const view::BlendSetting setting{steps_, static_cast<double>(angle_), ramp_, spine.data(),
                                   static_cast<int32_t>(spine.size()), mode == 1 ? 1 : 0};
  view::DrawBlendSteps(dc, end_a, end_b, setting, mapper, context, update);
  AsPlain(end, [&] { return end->DrawContent(dc, mapper, update, context, mode); });
  return 1;
}

int32_t CBlendGroup::HitTest(POINT point, const view::CMapper* mapper, uint32_t flags) {
  ComputeBounds();
  // A copy is widened, so the stored bounds keep their size. Without a mapper there is no
  // tolerance.
  tagBOUNDRECT near = Bounds();
  near.Normalize();
  near.Inflate(mapper != nullptr ? mapper->absVWtoDBx(3) : 0);
  if (near.valid == 0 || point.x < near.left || point.x > near.right || point.y < near.top || point.y > near.bottom)
    return 0;
  CStdServer* members = nullptr;
  GetMemberLists(&members, nullptr);
  ListLock lock(members, false);
  CKWObject *start = nullptr, *end = nullptr;
  if (!Ends(&start, &end)) return 0;
  if (AsPlain(end, [&] { return end->HitTest(point, mapper, flags); }) != 0) return 0;
  const std::vector<POINT> a = OutlineOf(start), b = OutlineOf(end);
  const std::vector<POINT> spine = path_ != nullptr ? OutlineOf(path_) : std::vector<POINT>{};
  // The fills are copied because geoBlendHitTest rewrites the stops of a solid end when the other
  // is not solid; the members' own fills must not change through a hit test.
  CFillStyle fill_a(*start->GetFillStyle()), fill_b(*end->GetFillStyle());
  return objects::geoBlendHitTest(point, {{a.data(), static_cast<int32_t>(a.size())}},
                                  {{b.data(), static_cast<int32_t>(b.size())}}, steps_, angle_, &fill_a, &fill_b,
                                  *start->GetPenStyle(), *end->GetPenStyle(), mapper, spine.data(),
                                  static_cast<int32_t>(spine.size()));
}

void CBlendGroup::Select(int32_t on, tagSELECTINFO* selection) {
  SelectAsCompound(on, selection, &tagTYPECOUNTS::blend_groups);
}

void CBlendGroup::SaveUndo(const UndoLocation* where) { PLineSaveBlendPathUndo(RecordingDocument(where), path_, where); }

// Must be called before the change, as it stores the values the blend holds now. Without a
// recording document, or when the record cannot be allocated, the change still goes ahead but
// cannot be undone.
void CBlendGroup::PushUndo(const UndoLocation* where, int32_t kind) {
  CKWDoc* document = RecordingDocument(where);
  if (document == nullptr) return;
  auto* record = new (std::nothrow) CUndoBlendParam;
  if (record == nullptr) return;
  record->Init(where->object, where->layer, where->page);
  record->Set(kind, steps_, angle_, ramp_);
  document->AddUndoRecord(record);
}

void CBlendGroup::SetColorRamp(const CMultiColorData& ramp, const UndoLocation* where) {
  PushUndo(where, 3);
  ramp_->Assign(ramp);
}

void CBlendGroup::SetParams(int32_t steps, int32_t angle, const UndoLocation* where) {
  PushUndo(where, 2);
  steps_ = steps;
  angle_ = angle;
  // Steps and angle shape the intermediate objects, so the outline and bounds kept from the old
  // values are dropped; a new ramp changes colours only and needs neither.
  FreeOutline();
  InvalidateBounds();
}

int32_t CBlendGroup::EditMouseDown(UINT keys, POINT point, HWND window, const view::CMapper* mapper,
                                   CKWDoc* document, CNode* page) {
  return path_ != nullptr ? path_->EditMouseDown(keys, point, window, mapper, document, page) : 0;
}

void CBlendGroup::EditMouseMove(UINT keys, POINT point, HWND window, const view::CMapper* mapper,
                                CKWDoc* document, CNode* page) {
  if (path_ != nullptr) path_->EditMouseMove(keys, point, window, mapper, document, page);
}

void CBlendGroup::EditMouseUp(UINT keys, POINT point, HWND window, const view::CMapper* mapper, CKWDoc* document,
                              CNode* page) {
  if (path_ == nullptr) return;
  // The spine finishes its own edit first, since the end points read below must be those after the
  // release.
  path_->EditMouseUp(keys, point, window, mapper, document, page);
  CKWObject *start = nullptr, *end = nullptr;
  if (path_->GetNodeCount() < 2 || !Ends(&start, &end)) return;
  POINT ends[2];
  path_->GetEndPoints(&ends[0], &ends[1]);
  CStdServer *members = nullptr, *layers = nullptr;
  GetMemberLists(&members, &layers);
  CNode* entry = srvGetFirst(members);
  CNode* layer = srvGetFirst(layers);
  bool moved_any = false;
  // The first pass pairs the spine's first point with the start, the second its last point with
  // the end.
  for (const POINT target : ends) {
    auto* moved = dynamic_cast<CKWObject*>(nodeGetObject(entry));
    const std::vector<POINT> outline = OutlineOf(moved);
    const UndoLocation where{page, layer != nullptr ? layer->RealNode() : nullptr, entry->RealNode()};
    // Both lists step on before any `continue`, so a skipped member cannot pair the next one with
    // the wrong layer.
    entry = nodeGetNext(entry);
    layer = nodeGetNext(layer);
    if (outline.empty()) continue;
    const POINT centre = objects::geoCentroid(outline.data(), static_cast<int32_t>(outline.size()));
    // The offset from the centroid to the spine's end: a centroid at (40,40) and an end at (55,30)
    // move the object by (15,-10). A zero offset is skipped and leaves no undo entry.
    const POINT by{target.x - centre.x, target.y - centre.y};
    if (by.x == 0 && by.y == 0) continue;
    AsPlain(moved, [moved, by, where] { moved->Move(by, &where); });
    moved_any = true;
  }
  // The spine is recorded again with its objects in place: a redo sets the spine before it
  // moves the objects, which anchors the spine on their old centroids meanwhile, and this
  // record, done last, leaves the spine as dragged.
  const UndoLocation own{page, LayerNode(), OwnNode()};
  if (moved_any) SaveUndo(&own);
  InvalidateBounds();
}

void CBlendGroup::UpdateRampEnds() {
  CKWObject *start = nullptr, *end = nullptr;
  // A copy, because the ramp is cleared and rebuilt from it below. With a single stop, front and
  // back are the same one, so a solid end's colour wins over the start's.
  std::vector<ColorStop> stops = ramp_->Stops();
  if (stops.empty() || !Ends(&start, &end)) return;
  if (start->GetFillStyle()->GetType() == CFillStyle::kSolid) stops.front().color = start->GetFillStyle()->GetColor();
  if (end->GetFillStyle()->GetType() == CFillStyle::kSolid) stops.back().color = end->GetFillStyle()->GetColor();
  ramp_->Clear();
  for (const ColorStop& stop : stops) ramp_->AddStop(stop.color, stop.position);
}

void CBlendGroup::SetPathNodes(CStdServer* nodes, int32_t closed, int32_t closed_path, const UndoLocation* where) {
  if (path_ == nullptr || nodes == nullptr) return;
  // Recorded while the spine still has its old nodes; after RestoreNodes they could no longer be
  // saved.
  SaveUndo(where);
  path_->RestoreNodes(nodes, closed, closed_path, nullptr);
  path_->FreeOutline();
  path_->InvalidateBounds();
  FreeOutline();
  InvalidateBounds();
}

// Reversing is its own inverse, so the record needs only its kind. Members, spine and ramp must
// turn together: if the spine kept its direction, AnchorPath would find its first point on the
// wrong centroid and stretch it across.
void CBlendGroup::Reverse(const UndoLocation* where) {
  PushUndo(where, 1);
  SwapEnds();
  if (path_ != nullptr) path_->Reverse();
  ramp_->Reverse();
  InvalidateBounds();
}

int32_t CBlendGroup::Export(IOrvTransportCore* core, void* style_map, const POINT* origin) {
  if (core == nullptr || !IsExportable(false)) return 1;
  CStdServer* members = nullptr;
  GetMemberLists(&members, nullptr);
  ListLock lock(members, true);
  CKWObject *start = nullptr, *end = nullptr;
  if (path_ == nullptr || !Ends(&start, &end)) return 1;
  // With one degenerate member the other goes out without any blend record; with both, nothing is
  // sent and the result is still 0.
  if (start->IsDegenerate() != 0 || end->IsDegenerate() != 0) {
    for (CKWObject* member : {start, end})
      if (member->IsDegenerate() == 0) ExportAlone(member, core, style_map, origin);
    return 0;
  }
  const std::vector<ColorStop>& stops = ramp_->Stops();
  // The first and last stops are left out of the list of inner stops, and a ramp of two or fewer
  // has none.
  const size_t inner = stops.size() > 2 ? stops.size() - 2 : 0;
  // Stop entries of 16 bytes start at offset 68, followed by 32 more bytes. Five stops give 3
  // inner ones, a record of 148 bytes, and header values of 116 and 132. Bytes not written below
  // stay zero.
  std::vector<uint8_t> record(16 * inner + 100, 0);
  const tagORVTRANSPORTHEADER_RT header{static_cast<uint32_t>(record.size()), kRecordBlendBegin, 0, 4,
                                        16 * inner + 68, 16 * inner + 84, static_cast<uint32_t>(-1)};
  std::memcpy(record.data(), &header, sizeof header);
  // With two or more stops this size, counted from offset 36, ends where the inner stops end: for
  // five stops 36 + 80 = 116 = 68 + 3 * 16.
  Put<uint32_t>(record, 36, static_cast<uint32_t>(16 * stops.size()));
  Put<uint64_t>(record, 40, AddressOf(record.data() + 36));
  Put<uint32_t>(record, 48, static_cast<uint32_t>(inner));
  // Zero stands in for the address when there are no inner stops.
  Put<uint64_t>(record, 52, inner != 0 ? AddressOf(record.data() + 68) : 0);
  Put<uint32_t>(record, 60, static_cast<uint32_t>(steps_));
  Put<float>(record, 64, static_cast<float>(angle_ * kRadiansPerDegree));
  for (size_t i = 0; i < inner; ++i) {
    const size_t at = 68 + 16 * i;
    // Entry i takes stop i + 1, as stop 0 is skipped. Positions run to 100 in the ramp but are
    // sent as fractions, so 25 becomes 0.25.
    Put<uint32_t>(record, at + 4, stops[i + 1].color.GetRGB(1));
    Put<float>(record, at + 12, static_cast<float>(stops[i + 1].position) / 100);
  }
  ExportStyleRefs(core, style_map, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()), 0);
  SendRecordBytes(core, style_map, record);
  ExportAlone(start, core, style_map, origin);
  ExportAlone(path_, core, style_map, origin);
  ExportAlone(end, core, style_map, origin);
  // The early returns all come before the begin record is sent, so once it has gone out this mark
  // is reached and closes the group.
  SendGroupMark(core, style_map, kGroupEnd);
  return 0;
}

CUndoBlendParam::~CUndoBlendParam() {
  if (ramp_ != nullptr) ramp_->Release();
}

void CUndoBlendParam::Set(int32_t kind, int32_t steps, int32_t angle, const CMultiColorData* ramp) {
  kind_ = kind;
  steps_ = steps;
  angle_ = angle;
  // Only kind 3 needs the ramp, so the other kinds leave `ramp_` null and save the copy. If the
  // allocation fails, Apply leaves the blend's ramp as it is.
  if (kind != 3 || ramp == nullptr) return;
  if (ramp_ == nullptr) ramp_ = new (std::nothrow) CMultiColorData;
  if (ramp_ != nullptr) ramp_->Assign(*ramp);
}

void CUndoBlendParam::Apply(tagBOUNDRECT* redraw, int32_t* changed) {
  auto* blend = dynamic_cast<CBlendGroup*>(nodeGetObject(ObjectNode()));
  if (blend == nullptr) return;
  // The bounds are asked for before the change and again after it, since a new step count, angle
  // or direction can alter what must be redrawn.
  blend->GetBoundingRect(redraw);
  const UndoLocation where{PageNode(), LayerNode(), ObjectNode()};
  if (kind_ == 1) blend->Reverse(&where);
  // The setter records the present values before it takes these, which makes redo possible: after
  // a change from 5 to 8 steps, undo sets 5 and leaves a record holding 8.
  if (kind_ == 2) blend->SetParams(steps_, angle_, &where);
  if (kind_ == 3 && ramp_ != nullptr) blend->SetColorRamp(*ramp_, &where);
  blend->GetBoundingRect(redraw);
  if (changed != nullptr) *changed = 1;
}

}  // namespace vexport
