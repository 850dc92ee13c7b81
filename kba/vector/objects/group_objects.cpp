// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/group_objects.h"

#include <cstring>
#include <new>

#include "kba/vector/document/document_data.h"
#include "kba/vector/objects/group_links.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/objects/object_undo.h"
#include "kba/vector/objects/rect_union.h"
#include "kba/vector/styles/style_records_layout.h"

namespace {

// Implements the two marker objects that bracket a group. The begin marker forwards geometry, hit
// tests, drawing and most styling to its direct members through one shared walk, and combines
// their answers into one for the group. Records of its own type change just the marker, and so do
// style pairs other than fill and pen. The end marker handles nothing but its own small record and
// leaves the rest to the base class. Both pack their records through a common helper, which
// expects a buffer at least as large as GetRecordSize reports for the same style flag.
constexpr uint32_t kStyleKindFillPair = 1;
constexpr uint32_t kStyleKindPenPair = 2;

HRESULT AnswerClass(GUID* out, const GUID& id) {
  if (!out) return E_INVALIDARG;
  *out = id;
  return S_OK;
}

bool MarkerRecord(uint32_t type, uint32_t options, uint32_t own) { return type == own && options <= 0xFFFF; }

// A marker's record: the header and its style arrays, nothing else.
HRESULT PackMarker(CStdShapeObj& marker, tagORVTRANSPORTHEADER_RT* record, uint32_t capacity, uint32_t size,
                   const std::function<void(tagORVTRANSPORTHEADER_RT*, uint32_t)>& write) {
  // The size is checked before anything is written, so a refused call leaves the caller's buffer
  // as it was.
  if (!record || capacity < size) return E_INVALIDARG;
  // Zeroing first means that bytes the header writer does not set go out as zero and not as
  // leftovers of the caller's buffer.
  std::memset(record, 0, size);
  uint32_t count = 0;
  marker.CountStyleRefs(&count);
  write(record, count);
  return S_OK;
}

}  // namespace

// ---- the begin marker ----

HRESULT CBeginGroupObj::GetClassID(GUID* clsid) { return AnswerClass(clsid, CLSID_BeginGroupObj); }

HRESULT CBeginGroupObj::CanApplyRecord(uint32_t type, uint32_t options) {
  return MarkerRecord(type, options, kRecordGroupBegin) ? S_OK : S_FALSE;
}

HRESULT CBeginGroupObj::ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) {
  if (!RecordSound(record)) return E_INVALIDARG;
  switch (RecordType(record->type)) {
    case kRecordGroupBegin:
      // The undo step has to come before the styles are applied, since it must capture the state
      // that they replace; the change notice comes last, when the new state is in place.
      RecordDataUndo(1);
      ApplyStyleRefs(record);
      NotifyChanged();
      return S_OK;
    case kRecordApplyStyles: return ApplyStylesToMembers(record);
    case kRecordApplyColor:
      // The colour goes to the members; the marker keeps none.
      return ForEachMember([record](CAbsObject* member) {
        IOrvObject* object = member->GetObject();
        if (!object) return S_OK;
        // The member's answer is dropped on purpose of the walk: S_OK is returned regardless, so
        // one member that refuses the colour does not keep it from the members after it.
        object->ApplyRecord(record);
        object->Release();
        return S_OK;
      });
    default: return CStdShapeObj::ApplyRecord(record);
  }
}

// Fill and pen pairs go to every member, each in a record of its own; any other pair (shadow,
// transparency), or no pair at all, sends the whole record to the marker itself, which keeps
// only what its mask holds.
HRESULT CBeginGroupObj::ApplyStylesToMembers(const tagORVTRANSPORTHEADER_RT* record) {
  // A record without pairs skips the loop altogether, so the flag starts out true for it and the
  // marker still receives the record.
  bool for_marker = record->count == 0;
  for (uint32_t i = 0; i < record->count; ++i) {
    const StyleRef pair = RecordStyleRef(record, i);
    // For pairs of kinds 1, 5 and 2, the members get one record for kind 1 and one for kind 2, and
    // the marker gets the whole record once after the loop.
    if (pair.kind != kStyleKindFillPair && pair.kind != kStyleKindPenPair) {
      for_marker = true;
      continue;
    }
    // The 44 bytes are one id at offset 36 and one kind at offset 40, four bytes each, behind the
    // header fields. The pair is written after the header is copied, so the copy cannot overwrite
    // it.
    uint8_t single[44] = {};
    const tagORVTRANSPORTHEADER_RT header{sizeof single, kRecordApplyStyles, 0, 1, 36, 40, kNoRecordId};
    std::memcpy(single, &header, sizeof header);
    RecordPut<uint32_t>(single, 36, pair.id);
    RecordPut<uint32_t>(single, 40, pair.kind);
    ForEachMember([&single](CAbsObject* member) {
      IOrvObject* object = member->GetObject();
      if (!object) return S_OK;
      object->ApplyRecord(reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(single));
      object->Release();
      return S_OK;
    });
  }
  if (for_marker) CStdShapeObj::ApplyRecord(record);
  return S_OK;
}

HRESULT CBeginGroupObj::GetRecordSize(uint32_t type, uint32_t* size, int no_styles) {
  if (!size) return E_INVALIDARG;
  // Type 0 stands for the marker's own record type, here and in PackRecord.
  if (type != 0 && type != kRecordGroupBegin) return E_NOTIMPL;
  *size = kRecordPayloadAt + (no_styles ? 0 : StyleRefsSize());
  return S_OK;
}

HRESULT CBeginGroupObj::PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record,
                                   int no_styles) {
  // A foreign type with a null record counts as a bad argument; a null record with an accepted
  // type is caught in PackMarker.
  if (type != 0 && type != kRecordGroupBegin) return record ? E_NOTIMPL : E_INVALIDARG;
  const uint32_t size = kRecordPayloadAt + (no_styles ? 0 : StyleRefsSize());
  return PackMarker(*this, record, capacity, size, [&](tagORVTRANSPORTHEADER_RT* r, uint32_t count) {
    WriteRecordHeader(r, kRecordPayloadAt, 0, count, kRecordGroupBegin, 0, no_styles);
  });
}

// The points are not read, so null is accepted and the members stay where they are; MapPoints and
// Transform are what move a group.
HRESULT CBeginGroupObj::SetFramePoints(const POINT*) {
  // A group has no frame of its own.
  const ObjectUndoSuspended suspended(document_);
  return S_OK;
}

HRESULT CBeginGroupObj::ForEachMember(const std::function<HRESULT(CAbsObject*)>& visit) {
  // The step to the next member starts from the node just visited, so a visit must leave that node
  // in the list. An empty group answers S_OK.
  for (CStdNode* member = GroupFirstMember(object_data_.object); member; member = GroupNextMember(member)) {
    const HRESULT result = visit(CKWDoc::HolderOf(member));
    if (FAILED(result)) return result;
  }
  return S_OK;
}

RECT CBeginGroupObj::MemberBounds(uint32_t selector) {
  RECT all{};
  IOrvStyleManager* manager = StyleManager();
  ForEachMember([&](CAbsObject* member) {
    // Just the low four bits of the caller's selector are passed on, with merging forced, so that
    // each member adds to the union instead of replacing it. The caller's own merge bit is dealt
    // with later, in Answer.
    member->GetRepRect(manager, &all, (selector & 0xF) | kBoundsMerge);
    return S_OK;
  });
  if (manager) manager->Release();
  return all;
}

void CBeginGroupObj::Answer(RECT* bounds, const RECT& own, uint32_t selector) {
  // With the merge bit set the caller's rectangle is read as well as written, so it must hold a
  // valid value beforehand.
  if (selector & kBoundsMerge) {
    JoinRect(bounds, own);
  } else {
    *bounds = own;
  }
}

HRESULT CBeginGroupObj::GetBounds(RECT* bounds, uint32_t selector) {
  if (!bounds) return E_INVALIDARG;
  Answer(bounds, MemberBounds(selector), selector);
  return S_OK;
}

HRESULT CBeginGroupObj::HitTest(const POINT* point, int tolerance, uint32_t options, int* hit_code) {
  bool hit = false;
  ForEachMember([&](CAbsObject* member) {
    hit = member->HitTest(point, tolerance, options, hit_code) != 0;
    // E_ABORT is just the signal that stops the walk; it is not passed on, and the captured flag
    // decides the answer. Members are asked in list order, so the earliest one hit supplies the
    // hit code.
    return hit ? E_ABORT : S_OK;  // the first hit ends the walk
  });
  return hit ? S_OK : S_FALSE;
}

HRESULT CBeginGroupObj::MapPoints(const POINT* s0, const POINT* s1, const POINT* s2, const POINT* s3,
                                  const POINT* d0, const POINT* d1, const POINT* d2, const POINT* d3) {
  // Here the member's own answer goes back to the walk, so a failure ends it, while the group
  // itself answers S_OK.
  ForEachMember([&](CAbsObject* member) { return member->MapPoints(s0, s1, s2, s3, d0, d1, d2, d3); });
  return S_OK;
}

HRESULT CBeginGroupObj::Transform(const tagTRANSFORMMATRIX2D* matrix) {
  if (!matrix) return E_INVALIDARG;
  {
    // The marker's own shadow and transparency turn with the group, unrecorded.
    const ObjectUndoSuspended suspended(document_);
    TransformStyles(matrix);
  }
  // The suspension ended with the block above, so it does not cover what the members record for
  // their own changes.
  ForEachMember([matrix](CAbsObject* member) { return member->Transform(matrix); });
  return S_OK;
}

HRESULT CBeginGroupObj::NormalizeFrame() {
  ForEachMember([](CAbsObject* member) { return member->NormalizeFrame(); });
  return S_OK;
}

HRESULT CBeginGroupObj::Draw(IOrvDrawContext* context) {
  // Members are drawn in list order, so later ones land on top of earlier ones; a nested group
  // takes its turn as one member through its begin marker.
  ForEachMember([context](CAbsObject* member) { return member->Draw(context); });
  return S_OK;
}

// ---- the end marker ----

HRESULT CEndGroupObj::GetClassID(GUID* clsid) { return AnswerClass(clsid, CLSID_EndGroupObj); }

HRESULT CEndGroupObj::CanApplyRecord(uint32_t type, uint32_t options) {
  return MarkerRecord(type, options, kRecordGroupEnd) ? S_OK : S_FALSE;
}

HRESULT CEndGroupObj::ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) {
  if (!RecordSound(record)) return E_INVALIDARG;
  // Any other record type goes to the base class; unlike the begin marker, this one has no members
  // to pass it to.
  if (RecordType(record->type) != kRecordGroupEnd) return CStdShapeObj::ApplyRecord(record);
  RecordDataUndo(1);
  ApplyStyleRefs(record);
  NotifyChanged();
  return S_OK;
}

HRESULT CEndGroupObj::GetRecordSize(uint32_t type, uint32_t* size, int no_styles) {
  if (!size) return E_INVALIDARG;
  // A foreign type answers E_FAIL here, where the begin marker answers E_NOTIMPL, so callers
  // should not compare with one code for both.
  if (type != 0 && type != kRecordGroupEnd) return E_FAIL;
  *size = kRecordPayloadAt + (no_styles ? 0 : StyleRefsSize());
  return S_OK;
}

HRESULT CEndGroupObj::PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record, int no_styles) {
  if (type != 0 && type != kRecordGroupEnd) return E_FAIL;
  const uint32_t size = kRecordPayloadAt + (no_styles ? 0 : StyleRefsSize());
  return PackMarker(*this, record, capacity, size, [&](tagORVTRANSPORTHEADER_RT* r, uint32_t count) {
    WriteRecordHeader(r, kRecordPayloadAt, 0, count, kRecordGroupEnd, 0, no_styles);
  });
}

namespace {

template <typename Marker>
IUnknown* Construct() {
  auto* marker = new (std::nothrow) Marker;
  // Allocation failure gives null. The cast names the interface by which the object is converted
  // to IUnknown.
  return marker ? static_cast<IOrvObject*>(marker) : nullptr;
}

}  // namespace

IUnknown* KvdConstructBeginGroupObj(int) { return Construct<CBeginGroupObj>(); }
IUnknown* KvdConstructEndGroupObj(int) { return Construct<CEndGroupObj>(); }
