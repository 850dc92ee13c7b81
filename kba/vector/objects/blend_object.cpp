// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/objects/blend_object.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "kba/vector/document/document_data.h"
#include "kba/vector/objects/group_links.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/styles/style_records_layout.h"

namespace {

constexpr uint32_t kOwnAddressAt = 4;
constexpr uint32_t kStopCountAt = 12;
constexpr uint32_t kStopArrayAt = 16;

}  // namespace

HRESULT blendValidateData(tagORVBLENDDATA_RT* block, uint32_t room) {
  if (!block || room < kBlendDataHeadSize) return E_INVALIDARG;
  auto* bytes = reinterpret_cast<uint8_t*>(block);
  const uint32_t length = RecordGet<uint32_t>(bytes, 0);
  const uint64_t stops = RecordGet<uint32_t>(bytes, kStopCountAt);
  if (length > room || length != kBlendDataHeadSize + kBlendStopSize * stops) return E_INVALIDARG;
  // Every reader computes the addresses from where the block lies now: a stored address is never
  // followed.
  const bool has_array = RecordGet<uint64_t>(bytes, kStopArrayAt) != 0 && stops != 0;
  RecordPut<uint64_t>(bytes, kOwnAddressAt, reinterpret_cast<uintptr_t>(bytes));
  RecordPut<uint64_t>(bytes, kStopArrayAt, has_array ? reinterpret_cast<uintptr_t>(bytes + kBlendDataHeadSize) : 0);
  return S_OK;
}

HRESULT CBeginGroupBlend::GetClassID(GUID* clsid) {
  if (!clsid) return E_INVALIDARG;
  *clsid = CLSID_BeginGroupBlend;
  return S_OK;
}

HRESULT CBeginGroupBlend::CanApplyRecord(uint32_t type, uint32_t options) {
  return type == kRecordBlendBegin && options <= 0xFFFF ? S_OK : S_FALSE;
}

HRESULT CBeginGroupBlend::ApplyRecord(const tagORVTRANSPORTHEADER_RT* record) {
  if (!RecordSound(record)) return E_INVALIDARG;
  if (RecordType(record->type) != kRecordBlendBegin) return CBeginGroupObj::ApplyRecord(record);
  if (record->size < kRecordPayloadAt + kBlendDataHeadSize) return E_INVALIDARG;
  const auto* at = reinterpret_cast<const uint8_t*>(record) + kRecordPayloadAt;
  const uint32_t length = RecordGet<uint32_t>(at, 0);
  if (length < kBlendDataHeadSize || length > record->size - kRecordPayloadAt) return E_INVALIDARG;
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[length]);
  if (!block) return E_OUTOFMEMORY;
  std::memcpy(block.get(), at, length);
  if (FAILED(blendValidateData(reinterpret_cast<tagORVBLENDDATA_RT*>(block.get()), length))) return E_INVALIDARG;
  RecordDataUndo(1);
  ApplyStyleRefs(record);
  blend_data_ = std::move(block);
  NotifyChanged();
  return S_OK;
}

uint32_t CBeginGroupBlend::BlendDataSize() const {
  return blend_data_ ? RecordGet<uint32_t>(blend_data_.get(), 0) : 0;
}

HRESULT CBeginGroupBlend::GetRecordSize(uint32_t type, uint32_t* size, int no_styles) {
  if (type != 0 && type != kRecordBlendBegin) return CBeginGroupObj::GetRecordSize(type, size, no_styles);
  if (!size) return E_INVALIDARG;
  if (!blend_data_) return E_FAIL;
  *size = kRecordPayloadAt + BlendDataSize() + (no_styles ? 0 : StyleRefsSize());
  return S_OK;
}

HRESULT CBeginGroupBlend::PackRecord(uint32_t type, uint32_t capacity, tagORVTRANSPORTHEADER_RT* record,
                                     int no_styles) {
  if (type != 0 && type != kRecordBlendBegin) return CBeginGroupObj::PackRecord(type, capacity, record, no_styles);
  if (!record) return E_INVALIDARG;
  if (!blend_data_) return E_FAIL;
  const uint32_t length = BlendDataSize();
  const uint32_t size = kRecordPayloadAt + length + (no_styles ? 0 : StyleRefsSize());
  if (capacity < size) return E_INVALIDARG;
  std::memset(record, 0, size);
  uint32_t count = 0;
  CountStyleRefs(&count);
  WriteRecordHeader(record, kRecordPayloadAt + kBlendDataHeadSize, length - kBlendDataHeadSize, count,
                    kRecordBlendBegin, 0, no_styles);
  std::memcpy(reinterpret_cast<uint8_t*>(record) + kRecordPayloadAt, blend_data_.get(), length);
  return S_OK;
}

// Geometry bounds are the members'. The drawn extent is the path's rectangle widened on every
// side by half the larger extent of the start and end shapes, and one more; a blend without its
// three members draws nothing.
HRESULT CBeginGroupBlend::GetBounds(RECT* bounds, uint32_t selector) {
  if (!bounds) return E_INVALIDARG;
  if ((selector & 0xF) == kBoundsGeometry) return CBeginGroupObj::GetBounds(bounds, selector);
  std::vector<RECT> members;
  IOrvStyleManager* manager = StyleManager();
  ForEachMember([&](CAbsObject* member) {
    RECT r{};
    member->GetRepRect(manager, &r, kBoundsDrawn);
    members.push_back(r);
    return S_OK;
  });
  if (manager) manager->Release();
  RECT own{};
  if (members.size() == 3) {
    LONG reach = 0;
    for (const RECT& r : {members[0], members[2]}) {
      reach = std::max({reach, std::abs(r.right - r.left), std::abs(r.bottom - r.top)});
    }
    const LONG widen = reach / 2 + 1;
    own = {members[1].left - widen, members[1].top - widen, members[1].right + widen, members[1].bottom + widen};
  }
  const bool empty = own.left == 0 && own.top == 0 && own.right == 0 && own.bottom == 0;
  if ((selector & kBoundsMerge) && empty) return S_OK;
  Answer(bounds, own, selector);
  return S_OK;
}

IUnknown* KvdConstructBeginGroupBlend(int) {
  auto* blend = new (std::nothrow) CBeginGroupBlend;
  return blend ? static_cast<IOrvObject*>(blend) : nullptr;
}
