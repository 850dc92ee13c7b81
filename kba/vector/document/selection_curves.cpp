// SPDX-License-Identifier: GPL-3.0-or-later
// The selection's record packs and the polygon operations over them: the selected objects packed
// as transport records for other parts of the system, a curve made from an outline and four
// style ids, and the union, difference and intersection of the selected shapes as new curves.
#include <new>
#include <vector>

#include "kba/data_pack.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/selection.h"
#include "kba/vector/geometry/poly_boolean.h"
#include "kba/vector/objects/curve_records.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/objects/object_records.h"

namespace {

constexpr int32_t kCommandPack = 30;
constexpr int32_t kCommandFreePack = 31;
constexpr int32_t kCommandCombinePolygons = 32;

enum : int32_t { kCombineUnion = 0, kCombineDifference = 1, kCombineIntersection = 2 };

// The style roles of a curve record: fill, pen, shadow, transparency.
constexpr uint32_t kRoles[4] = {1, 2, 3, 4};

void FreeRecord(tagORVTRANSPORTHEADER_RT* record) { delete[] reinterpret_cast<uint8_t*>(record); }

// The id the record gives the role, or -1.
uint32_t StyleOfRole(const tagORVTRANSPORTHEADER_RT* record, uint32_t role) {
  for (uint32_t i = 0; record && i < record->count; ++i) {
    const StyleRef ref = RecordStyleRef(record, i);
    if (ref.kind == role) return ref.id;
  }
  return kNoRecordId;
}

}  // namespace

HRESULT CSelection::PackObjects(tagORVTRANSPORTHEADER_RT*** out, uint32_t* count, uint32_t record_type,
                                int32_t no_styles) {
  if (out) *out = nullptr;
  if (count) *count = 0;
  if (!pages_) return E_UNEXPECTED;
  if (!out || !count) return E_INVALIDARG;
  const std::vector<tagOBJECTDATA> objects = CollectTopLevel();
  if (objects.empty()) return S_FALSE;
  auto** records = new (std::nothrow) tagORVTRANSPORTHEADER_RT*[objects.size()]();
  if (!records) return E_OUTOFMEMORY;
  const auto n = static_cast<uint32_t>(objects.size());
  HRESULT result = S_OK;
  for (uint32_t i = 0; i < n && SUCCEEDED(result); ++i) {
    IOrvObject* object = objects[i].holder->GetObject();
    if (!object) {
      result = E_NOINTERFACE;
      break;
    }
    uint32_t size = 0;
    result = object->GetRecordSize(record_type, &size, no_styles);
    uint8_t* buffer = SUCCEEDED(result) ? new (std::nothrow) uint8_t[size]() : nullptr;
    if (SUCCEEDED(result) && !buffer) result = E_OUTOFMEMORY;
    if (SUCCEEDED(result)) {
      records[i] = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(buffer);
      result = object->PackRecord(record_type, size, records[i], no_styles);
      if (SUCCEEDED(result)) KvdDataPackAddStyleRef(records[i], document_);
    }
    object->Release();
  }
  if (FAILED(result)) {
    // A type an object cannot write packs nothing at all.
    for (uint32_t i = 0; i < n; ++i) FreeRecord(records[i]);
    delete[] records;
    return result;
  }
  *out = records;
  *count = n;
  info_.last_command = kCommandPack;
  return S_OK;
}

HRESULT CSelection::FreePackedObjects(tagORVTRANSPORTHEADER_RT** records, uint32_t count) {
  if (!records) return S_FALSE;
  for (uint32_t i = 0; i < count; ++i) {
    if (!records[i]) continue;
    KvdDataPackReleaseStyleRef(records[i], document_);
    FreeRecord(records[i]);
    records[i] = nullptr;
  }
  delete[] records;
  info_.last_command = kCommandFreePack;
  return S_OK;
}

HRESULT CSelection::InsertCurve(const tagOBJECTDATA& where, int32_t after, const tagMEGAPPLINE_RT& outline,
                                const uint32_t (&styles)[4], tagOBJECTDATA* out) {
  BeginViewBatch();
  CurveStyle refs[4];
  for (int i = 0; i < 4; ++i) refs[i] = {styles[i], kRoles[i]};
  const CurveBlock record = BuildCurveRecord(outline, refs, 4);
  IOrvObject* curve = nullptr;
  HRESULT result = record ? CreateObject(CLSID_CurveObj, reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(record.get()),
                                         &curve)
                          : E_OUTOFMEMORY;
  if (SUCCEEDED(result)) {
    result = document_->InsertObjectAt(curve, &where, after, out);
    curve->Release();
  }
  EndViewBatch();
  return result;
}

HRESULT CSelection::CombinePolygons(int32_t operation, int32_t keep_originals, tagORVTRANSPORTHEADER_RT** clips,
                                    uint32_t clip_count) {
  if (!pages_) return E_UNEXPECTED;
  tagORVTRANSPORTHEADER_RT** records = nullptr;
  uint32_t count = 0;
  const HRESULT packed = PackObjects(&records, &count, kRecordCurve, 0);
  if (packed != S_OK) return packed;
  // A difference needs something to take away, a union or an intersection two shapes: without
  // them nothing is done and the document stays as it was.
  if ((operation == kCombineDifference && (!clips || clip_count == 0)) ||
      ((operation == kCombineUnion || operation == kCombineIntersection) && count < 2)) {
    FreePackedObjects(records, count);
    return E_INVALIDARG;
  }
  const int32_t page = info_.page;
  const RECT saved = info_.drawn_bounds;
  BeginChange();
  BeginViewBatch();
  std::vector<tagMEGAPPLINE_RT*> outputs;
  try {
    // The operator works on aligned copies of the records' outlines.
    std::vector<CurveBlock> blocks;
    std::vector<tagMEGAPPLINE_RT> shapes, cuts;
    const auto take = [&blocks](const tagORVTRANSPORTHEADER_RT* record, std::vector<tagMEGAPPLINE_RT>& into) {
      CurveBlock block = CurveRecordOutline(record);
      into.push_back(block ? mpplMegaPackRecord(block.get()) : tagMEGAPPLINE_RT{nullptr, 0});
      blocks.push_back(std::move(block));
    };
    for (uint32_t i = 0; i < count; ++i) take(records[i], shapes);
    for (uint32_t i = 0; clips && i < clip_count; ++i) take(clips[i], cuts);
    std::vector<tagMEGAPPLINE_RT*> first, second;
    for (tagMEGAPPLINE_RT& shape : shapes) first.push_back(&shape);
    for (tagMEGAPPLINE_RT& cut : cuts) second.push_back(&cut);
    MEGAPPLINE_Operator combine;
    switch (operation) {
      case kCombineUnion:
        outputs.push_back(combine.CreateOutput(first.data(), static_cast<int>(count), nullptr, 0, MPLOP_UNION));
        break;
      case kCombineIntersection:
        outputs.push_back(combine.CreateOutput(first.data(), static_cast<int>(count), nullptr, 0, MPLOP_INTERSECT));
        break;
      case kCombineDifference:
        for (tagMEGAPPLINE_RT* shape : first) {
          outputs.push_back(combine.CreateOutput(&shape, 1, second.data(), static_cast<int>(second.size()),
                                                 MPLOP_DIFFERENCE));
        }
        break;
      default: break;
    }
  } catch (...) {
    for (tagMEGAPPLINE_RT* output : outputs) Delete(output);
    outputs.clear();
  }
  bool any = false;
  for (tagMEGAPPLINE_RT* output : outputs) any = any || output;
  if (any) {
    // The results go to the end of the current layer of the page.
    CStdNode* layer = LayerNode(-1);
    const tagOBJECTDATA target{layer, info_.page_node, nullptr, nullptr};
    if (keep_originals) {
      DeselectAll();
    } else {
      DeleteObjects();
    }
    for (size_t i = 0; i < outputs.size() && layer; ++i) {
      if (!outputs[i]) continue;
      const tagORVTRANSPORTHEADER_RT* source = records[i];
      const uint32_t styles[4] = {StyleOfRole(source, 1), StyleOfRole(source, 2), StyleOfRole(source, 3),
                                  StyleOfRole(source, 4)};
      tagOBJECTDATA made{};
      if (SUCCEEDED(InsertCurve(target, 0, *outputs[i], styles, &made))) Select(&made);
    }
  }
  for (tagMEGAPPLINE_RT* output : outputs) Delete(output);
  EndViewBatch();
  Rebuild();
  InvalidateOldAndNew(page, saved);
  info_.last_command = kCommandCombinePolygons;
  EndChange();
  FreePackedObjects(records, count);
  return S_OK;
}
