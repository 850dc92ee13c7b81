// SPDX-License-Identifier: GPL-3.0-or-later
// The selection's record packs and the curve commands over them: the selected objects packed as
// transport records for other parts of the system, a curve made from an outline and four style
// ids, curves merged into one or split into their parts, and the union, difference and
// intersection of the selected shapes as new curves.
#include <new>
#include <vector>

#include "kba/data_pack.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/selection.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/geometry/poly_boolean.h"
#include "kba/vector/objects/curve_records.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/objects/object_records.h"
#include "kba/vector/render/orv_path.h"
#include "kba/vector/util/double_list.h"

namespace {

// Objects leave the selection as flat byte records through GetRecordSize and PackRecord, and
// curves come back through MakeCurve, which writes an outline and its styles into a record that
// CreateObject applies to a new object. ConvertToCurves, Combine, BreakApart and CombinePolygons
// share one frame: note the page and drawn bounds, open a change and a view batch, edit the
// document, then close the batch, rebuild, invalidate, set last_command and end the change. The
// curves they insert are selected, so the selection ends on the results. CombinePolygons takes its
// input from PackObjects and has to hand the records back through FreePackedObjects.
constexpr int32_t kCommandCombine = 25;
constexpr int32_t kCommandBreakApart = 26;
constexpr int32_t kCommandPack = 30;
constexpr int32_t kCommandConvertToCurves = 18;
constexpr uint32_t kUndoConvertToCurves = 2247;
constexpr uint32_t kUndoCombine = 2250;
constexpr uint32_t kUndoBreakApart = 2274;
constexpr int32_t kCommandFreePack = 31;
constexpr int32_t kCommandCombinePolygons = 32;
constexpr int32_t kCommandPropertyChanged = 39;

enum : int32_t { kCombineUnion = 0, kCombineDifference = 1, kCombineIntersection = 2 };

// The style roles of a curve record: fill, pen, shadow, transparency.
constexpr uint32_t kRoles[4] = {1, 2, 3, 4};

// PackObjects allocates each record as an array of uint8_t, so it has to be deleted as one;
// deleting through the header type would not match the allocation. Null is allowed, which the
// failure path of PackObjects relies on.
void FreeRecord(tagORVTRANSPORTHEADER_RT* record) { delete[] reinterpret_cast<uint8_t*>(record); }

// The id the record gives the role, or -1.
uint32_t StyleOfRole(const tagORVTRANSPORTHEADER_RT* record, uint32_t role) {
  // A null record has no styles and gives kNoRecordId. If a role appears twice, the first
  // reference wins.
  for (uint32_t i = 0; record && i < record->count; ++i) {
    const StyleRef ref = RecordStyleRef(record, i);
    if (ref.kind == role) return ref.id;
  }
  return kNoRecordId;
}

// The style references of a record, in order.
std::vector<CurveStyle> StylesOf(const tagORVTRANSPORTHEADER_RT* record) {
  std::vector<CurveStyle> styles;
  // Unlike StyleOfRole, this needs a record that is not null.
  for (uint32_t i = 0; i < record->count; ++i) {
    const StyleRef ref = RecordStyleRef(record, i);
    styles.push_back({ref.id, ref.kind});
  }
  return styles;
}

// An object's curve record, with its styles or without them.
HRESULT PackCurveRecord(CAbsObject* holder, int no_styles, std::vector<uint8_t>& record) {
  IOrvObject* object = holder->GetObject();
  if (!object) return E_NOINTERFACE;
  uint32_t size = 0;
  // The size has to be asked for with the same no_styles value as the packing below, since the
  // buffer is made exactly that large.
  HRESULT result = object->GetRecordSize(kRecordCurve, &size, no_styles);
  if (SUCCEEDED(result)) {
    record.assign(size, 0);
    result = object->PackRecord(kRecordCurve, size, reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(record.data()),
                                no_styles);
  }
  object->Release();
  return result;
}

// The result is a view into the vector's bytes: it lives only as long as the vector and is invalid
// once the vector is resized.
const tagORVTRANSPORTHEADER_RT* AsRecord(const std::vector<uint8_t>& bytes) {
  return reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(bytes.data());
}

}  // namespace

HRESULT CSelection::MakeCurve(const tagMEGAPPLINE_RT& outline, const std::vector<CurveStyle>& styles,
                              IOrvObject** out) {
  // The record is only a carrier: it is freed on return, after CreateObject has applied it. On
  // success the caller owns one reference to the new object and releases it after inserting it.
  // When the record cannot be built, out is not written, so callers start from a null pointer.
  const CurveBlock record = BuildCurveRecord(outline, styles.data(), static_cast<uint32_t>(styles.size()));
  if (!record) return E_OUTOFMEMORY;
  return CreateObject(CLSID_CurveObj, reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(record.get()), out);
}

HRESULT CSelection::ConvertToCurves() {
  if (!pages_ || !info_.count) return S_FALSE;
  // The objects are copied out first because DeselectAll below empties the entry list they come
  // from.
  const std::vector<tagOBJECTDATA> objects = CollectTopLevel();
  const int32_t page = info_.page;
  // Rebuild computes the bounds anew, so the old ones are kept here for InvalidateOldAndNew to
  // cover where the objects were drawn before.
  const RECT saved = info_.drawn_bounds;
  BeginChange();
  DeselectAll();
  BeginViewBatch();
  IOrvPathWithStyles* container = nullptr;
  {
    // The braces end the undo step before the view batch closes and the statistics are rebuilt;
    // all conversions inside them form one step.
    const UndoStepScope step(document_, kUndoConvertToCurves);
    for (tagOBJECTDATA object : objects) {
      IOrvObject* shape = object.holder->GetObject();
      if (!shape) continue;
      // One container serves all objects: it is created for the first and emptied for each later
      // one, so that no outline of an earlier object is converted twice.
      HRESULT added = container ? container->Clear() : CreatePathWithStyles(&container, document_);
      if (SUCCEEDED(added)) added = shape->Command(kCommandAddToPath, container);
      shape->Release();
      // Only S_OK counts as converted; a success code such as S_FALSE also leaves the object in
      // place and selected again.
      if (added != S_OK) {
        // An object that cannot become a path stays as it is.
        Select(&object);
        continue;
      }
      // Each entry takes the object's place in the painting order, in the container's order.
      ORVPATHPOS position = nullptr;
      for (container->GetFirst(&position); position; container->GetNext(&position)) {
        tagMEGAPPLINE_RT* outline = nullptr;
        if (FAILED(container->GetPolyPolyline(position, &outline)) || !outline) continue;
        // GetStyle's result is not checked, so the preset kNoRecordId is what stands for a role
        // the container does not fill in.
        uint32_t styles[4] = {kNoRecordId, kNoRecordId, kNoRecordId, kNoRecordId};
        const int kinds[4] = {2, 1, 5, 6};  // fill, pen, shadow, transparency
        // The container numbers its style kinds differently from a curve record; the array index
        // joins the two. The fill is read as kind 2 into styles[0], which InsertCurve then stores
        // as role kRoles[0] = 1, while the pen is kind 1 here and role 2 there.
        for (int i = 0; i < 4; ++i) container->GetStyle(position, kinds[i], &styles[i]);
        tagOBJECTDATA made{};
        if (SUCCEEDED(InsertCurve(object, 0, *outline, styles, &made))) Select(&made);
      }
      // The object is the anchor for each InsertCurve above, so it can go only after the last of
      // its curves is in.
      document_->DeleteObjects(&object, 1);
    }
  }
  if (container) container->Release();
  EndViewBatch();
  Rebuild();
  InvalidateOldAndNew(page, saved);
  info_.last_command = kCommandConvertToCurves;
  EndChange();
  return S_OK;
}

HRESULT CSelection::Combine() {
  if (!pages_) return E_UNEXPECTED;
  if (!info_.count) return S_FALSE;
  const int32_t page = info_.page;
  const RECT saved = info_.drawn_bounds;
  // The first entry marks the place of the result in the document.
  const tagOBJECTDATA target = DataOf(*EntryAt(dsDListFirst(entries_, nullptr)));
  BeginChange();
  BeginViewBatch();
  // Every entry's outline, the first with its styles, which the result keeps.
  HRESULT result = S_OK;
  std::vector<std::vector<uint8_t>> records;
  std::vector<CurveBlock> outlines;
  std::vector<tagMEGAPLINE_RT> lines;
  for (dsDListItem* item = dsDListFirst(entries_, nullptr); item && SUCCEEDED(result); item = dsDListNext(item, nullptr)) {
    records.emplace_back();
    // Only the first record is packed with styles (no_styles 0), because records.front() alone
    // supplies the styles of the result.
    result = PackCurveRecord(EntryAt(item)->holder, records.size() == 1 ? 0 : 1, records.back());
    CurveBlock outline = SUCCEEDED(result) ? CurveRecordOutline(AsRecord(records.back())) : nullptr;
    if (SUCCEEDED(result) && !outline) result = E_INVALIDARG;
    if (FAILED(result)) break;
    const tagMEGAPPLINE_RT mppl = mpplMegaPackRecord(outline.get());
    // This copies the line descriptors, not the points and kinds they refer to. Those stay in the
    // outline block, which is why the outlines are kept in a vector until MakeCurve has run.
    // Objects with one and two lines give a curve of three lines, in entry order.
    lines.insert(lines.end(), mppl.lines, mppl.lines + mppl.count);
    outlines.push_back(std::move(outline));
  }
  IOrvObject* curve = nullptr;
  if (SUCCEEDED(result)) {
    const tagMEGAPPLINE_RT all{lines.data(), static_cast<int32_t>(lines.size())};
    result = MakeCurve(all, StylesOf(AsRecord(records.front())), &curve);
  }
  if (SUCCEEDED(result)) {
    const UndoStepScope step(document_, kUndoCombine);
    tagOBJECTDATA made{};
    // The result goes in directly after the target while the target still exists; the originals
    // are deleted only once the insertion has succeeded, so a refused insertion loses nothing.
    result = document_->InsertObjectAt(curve, &target, 1, &made);
    curve->Release();
    if (SUCCEEDED(result)) {
      // The selection still holds exactly the originals here, so this has to come before the new
      // curve is selected.
      DeleteObjects();
      Select(&made);
    }
  }
  EndViewBatch();
  Rebuild();
  InvalidateOldAndNew(page, saved);
  info_.last_command = FAILED(result) ? 1 : kCommandCombine;
  EndChange();
  return FAILED(result) ? result : S_OK;
}

HRESULT CSelection::BreakApart() {
  if (!pages_) return E_UNEXPECTED;
  if (!info_.count) return S_FALSE;
  const int32_t page = info_.page;
  const RECT saved = info_.drawn_bounds;
  BeginChange();
  BeginViewBatch();
  HRESULT result = S_OK;
  {
    const UndoStepScope step(document_, kUndoBreakApart);
    for (dsDListItem* item = dsDListFirst(entries_, nullptr); item && SUCCEEDED(result);) {
      const Entry* entry = EntryAt(item);
      // The successor is fetched before the entry can be removed by Deselect below, which would
      // leave the item unusable for stepping on.
      dsDListItem* next = dsDListNext(item, nullptr);
      const tagOBJECTDATA source = DataOf(*entry);
      item = next;
      // Group members and anything that is not a curve are passed over, so a curve inside a
      // selected group stays whole.
      if (source.holder->group_link || entry->type != kObjectCurve) continue;
      std::vector<uint8_t> record;
      result = PackCurveRecord(source.holder, 0, record);
      const CurveBlock outline = SUCCEEDED(result) ? CurveRecordOutline(AsRecord(record)) : nullptr;
      // This covers two cases: after a failed packing the loop condition ends the loop, while a
      // curve without an outline is skipped and the next entry follows.
      if (!outline) continue;
      const tagMEGAPPLINE_RT mppl = mpplMegaPackRecord(outline.get());
      // A curve with fewer than two lines has nothing to split and keeps its identity and its
      // selection.
      if (mppl.count < 2) continue;
      // The parts stand in line order where the source stood.
      const std::vector<CurveStyle> styles = StylesOf(AsRecord(record));
      for (int32_t l = 0; l < mppl.count && SUCCEEDED(result); ++l) {
        // A one-line view into the source's outline, without a copy; it is valid as long as the
        // outline block is.
        const tagMEGAPPLINE_RT one{&mppl.lines[l], 1};
        IOrvObject* part = nullptr;
        result = MakeCurve(one, styles, &part);
        if (FAILED(result)) break;
        tagOBJECTDATA made{};
        // An insertion with 0 places the part before the source. Three lines a, b, c inserted this
        // way in turn stand as a, b, c, source, and deleting the source leaves them in its place.
        result = document_->InsertObjectAt(part, &source, 0, &made);
        part->Release();
        if (SUCCEEDED(result)) Select(&made);
      }
      if (FAILED(result)) break;
      Deselect(&source);
      // DeleteObjects takes a pointer to handles it may write to, so it gets a copy of the const
      // source.
      tagOBJECTDATA gone = source;
      result = document_->DeleteObjects(&gone, 1);
    }
  }
  EndViewBatch();
  Rebuild();
  InvalidateOldAndNew(page, saved);
  info_.last_command = FAILED(result) ? 1 : kCommandBreakApart;
  EndChange();
  return FAILED(result) ? result : S_OK;
}

HRESULT CSelection::PackObjects(tagORVTRANSPORTHEADER_RT*** out, uint32_t* count, uint32_t record_type,
                                int32_t no_styles) {
  // Both outputs are cleared before the checks, so a caller sees null and 0 after a failure or an
  // empty selection too.
  if (out) *out = nullptr;
  if (count) *count = 0;
  if (!pages_) return E_UNEXPECTED;
  if (!out || !count) return E_INVALIDARG;
  const std::vector<tagOBJECTDATA> objects = CollectTopLevel();
  if (objects.empty()) return S_FALSE;
  // The trailing parentheses set the pointers to null, so that the failure path can free the whole
  // array however far the loop came.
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
      // The buffer enters the array before it is filled, so a failed PackRecord leaves it where
      // the cleanup finds it.
      records[i] = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(buffer);
      result = object->PackRecord(record_type, size, records[i], no_styles);
      // The style references added here are given back by KvdDataPackReleaseStyleRef in
      // FreePackedObjects, so a packed record has to be freed there and not just deleted.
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
  // The count has to be the one PackObjects returned with this array, as the array does not carry
  // its length. Null slots are skipped.
  for (uint32_t i = 0; i < count; ++i) {
    if (!records[i]) continue;
    // The release reads the styles from the record, so it comes before the record's memory is
    // freed.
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
  std::vector<CurveStyle> refs;
  // All four references are written, a missing style as kNoRecordId, so the record has a fixed
  // order: fill, pen, shadow, transparency.
  for (int i = 0; i < 4; ++i) refs.push_back({styles[i], kRoles[i]});
  IOrvObject* curve = nullptr;
  HRESULT result = MakeCurve(outline, refs, &curve);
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
  // S_FALSE for an empty selection is passed on as it is; in this case and on failure there are no
  // records to free.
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
      // A record without an outline still adds an empty shape, which keeps shapes[i] in step with
      // records[i]; the styles are looked up by that index later. The views point into the blocks,
      // so the blocks stay alive until the operator is done.
      into.push_back(block ? mpplMegaPackRecord(block.get()) : tagMEGAPPLINE_RT{nullptr, 0});
      blocks.push_back(std::move(block));
    };
    for (uint32_t i = 0; i < count; ++i) take(records[i], shapes);
    for (uint32_t i = 0; clips && i < clip_count; ++i) take(clips[i], cuts);
    std::vector<tagMEGAPPLINE_RT*> first, second;
    // Pointers to the elements are taken only now that both vectors have their final size; a later
    // push_back could move the elements and leave the pointers dangling.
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
        // Each shape is cut by all clips on its own: three selected shapes give three outputs, and
        // outputs[i] belongs to records[i]. Union and intersection give a single output at index 0
        // instead.
        for (tagMEGAPPLINE_RT* shape : first) {
          outputs.push_back(combine.CreateOutput(&shape, 1, second.data(), static_cast<int>(second.size()),
                                                 MPLOP_DIFFERENCE));
        }
        break;
      default: break;
    }
  } catch (...) {
    // An exception leaves no outputs, so the originals are kept, and control goes on to the shared
    // ending that closes the batch and the change and frees the records.
    for (tagMEGAPPLINE_RT* output : outputs) Delete(output);
    outputs.clear();
  }
  bool any = false;
  // If no output was made, the originals are neither deleted nor deselected.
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
      // The styles come from the packed record, not from the object, which may already be deleted.
      // A union or intersection takes the styles of the first selected object, as its only output
      // has index 0.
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
  // The records are freed last because the loop above still reads their styles.
  FreePackedObjects(records, count);
  return S_OK;
}

// A property panel's change handed to every selected object, group members and markers
// included; the statistics are rebuilt and the changed area redrawn when an object changed.
HRESULT CSelection::OnPropertyChanged(uint32_t kind, intptr_t value, IOrvUIManager* manager, int32_t group,
                                      int32_t control) {
  if (!pages_) return E_UNEXPECTED;
  if (!info_.count) return S_FALSE;
  int changed = 0;
  RECT invalid{};
  bool taken = false;
  for (dsDListItem* item = dsDListFirst(entries_, nullptr); item; item = dsDListNext(item, nullptr)) {
    const HRESULT answer = EntryAt(item)->holder->OnPropertyChanged(kind, value, manager, static_cast<uint32_t>(group),
                                                                    static_cast<uint32_t>(control), &changed, &invalid);
    if (FAILED(answer)) return answer;
    // One object that answers S_OK is enough: S_FALSE, S_OK, S_FALSE returns S_OK. This is
    // separate from changed, as an object can accept the property without being altered by it.
    taken = taken || answer == S_OK;
  }
  if (changed) {
    BeginChange();
    Rebuild();
    info_.last_command = kCommandPropertyChanged;
    EndChange();
    InvalidateArea(info_.page, invalid);
  }
  return taken ? S_OK : S_FALSE;
}
