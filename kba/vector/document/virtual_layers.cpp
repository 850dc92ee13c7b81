// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/virtual_layers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/document/guide_line.h"
#include "kba/vector/document/page_setup.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/engine/engine_state.h"
#include "kba/vector/engine/reserved_names.h"

// A layer taken out of every page: per page its list, its node and the node it followed.
struct tagORVLAYERHOLD {
  // `node` is out of its list and belongs to the hold until RestoreLayer attaches it again or
  // FreeDetachedLayer releases it. A null `after` puts the node back at the front of the list.
  struct Place {
    CStdServer* list;
    CStdNode* node;
    CStdNode* after;
  };
  // The index the layer had when it was taken out. RestoreLayer reports it in its event and shifts
  // the current layer by it.
  int32_t index;
  std::vector<Place> places;
};

// Bits 0 to 4 of the mask go through a table because the fifth draw-state bit does not follow on
// from the fourth; higher mask bits are ignored. Mask 0x12 has bits 1 and 4 set, which gives 0x40
// | 0x2000 = 0x2040.
uint32_t KvdDisplayElementBits(uint32_t mask) {
  constexpr uint32_t kElementBits[5] = {0x20, 0x40, 0x80, 0x100, 0x2000};
  uint32_t bits = 0;
  for (int i = 0; i < 5; ++i) bits |= mask & (1u << i) ? kElementBits[i] : 0;
  return bits;
}

namespace {

// Both the lower bound for accepted layer numbers and the base of the table in VirtualName. A
// virtual layer added below it needs an entry in that table and a case in SupportedOf.
constexpr int32_t kLowestLayer = kLayerPageSetup;

// The bit of the page setup's display flags (or, for the grid, of its flags) a boolean
// property of a virtual layer keeps.
struct BitProperty {
  int32_t layer;
  uint32_t id;
  uint32_t bit;
};
// GetVirtual and StoreVirtual look here before their switches, so a property with a row needs no
// case there. It must still be listed in SupportedOf, and a visibility flag also needs its
// draw-state bits handled in ShowInViews. Grid rows hold bits of `grid.flags`, the other rows bits
// of `display`.
constexpr BitProperty kBitProperties[] = {
    {kLayerGrid, kLayerVisible, 0x8},
    {kLayerGrid, kLayerSnap, 0x4},
    {kLayerGuides, kLayerVisible, kDisplayGuides},
    {kLayerGuides, kLayerLocked, kDisplayGuidesLocked},
    {kLayerGuides, kLayerSnap, kDisplayGuidesSnap},
    {kLayerMasterGuides, kLayerVisible, kDisplayMasterGuides},
    {kLayerMasterGuides, kLayerLocked, kDisplayMasterGuidesLocked},
    {kLayerMasterGuides, kLayerSnap, kDisplayMasterGuidesSnap},
    {kLayerMasterPage, kLayerVisible, kDisplayMasterPage},
    {kLayerMasterPage, kLayerPrintable, kDisplayMasterPagePrinted},
    {kLayerDisplayElements, kLayerVisible, kDisplayElements},
    {kLayerDisplayElements, kLayerPrintable, kDisplayElementsOption},
    {kLayerPageSetup, kLayerVisible, kDisplayPage},
    {kLayerPageSetup, kLayerPrintable, kDisplayPageOption},
};

// Null means that the property is not a flag, and the callers go on to their switch.
const BitProperty* BitOf(int32_t layer, uint32_t id) {
  for (const BitProperty& entry : kBitProperties) {
    if (entry.layer == layer && entry.id == id) return &entry;
  }
  return nullptr;
}

// Which ids each layer has, and which of them are read only (bit sets by id).
struct Supported {
  uint32_t ids;
  uint32_t read_only;
};
// Bits({0, 1, 3}) gives binary 1011, or 0xB. Ids have to stay below 32 to fit the set.
constexpr uint32_t Bits(std::initializer_list<uint32_t> ids) {
  uint32_t bits = 0;
  for (uint32_t id : ids) bits |= 1u << id;
  return bits;
}
// A read-only id appears in both sets, because IsPropertySupported looks at the second set just
// for ids found in the first. The default case answers for the real layers, whose properties can
// all be written.
Supported SupportedOf(int32_t layer) {
  switch (layer) {
    case kLayerGrid: return {Bits({0, 1, 4, 5, 6, 7, 8, 9}), Bits({0})};
    case kLayerGuides:
    case kLayerMasterGuides: return {Bits({0, 1, 3, 4, 11}), Bits({0})};
    case kLayerMasterPage: return {Bits({0, 1, 2}), Bits({0})};
    case kLayerDisplayElements: return {Bits({0, 1, 2, 10}), Bits({0})};
    case kLayerPageSetup: return {Bits({0, 1, 2, 13, 14, 15, 16, 17, 18, 19, 20, 21}), Bits({0, 19, 20, 21})};
    default: return {Bits({0, 1, 2, 3}), 0};
  }
}

// The display name of a virtual layer, a text of the language module.
const char* VirtualName(int32_t layer) {
  static constexpr int kText[] = {5, 2, 4, 3, 0, 1};  // layers -6 to -1: texts 2333, 2330, 2332, 2331, 2328, 2329
  // Layer -4 gives kText[2] = 4, the fifth of the loaded texts. The layer must be a virtual one:
  // layer 0 would already index kText[6], past its end.
  return g_kvd_engine.start_texts[kText[layer - kLowestLayer]];
}

// Zero marks an id that is no flag of a real layer. GetReal and SetReal use it to tell flags from
// unknown ids.
uint32_t LayerBitOf(uint32_t id) {
  switch (id) {
    case kLayerVisible: return kLayerBitVisible;
    case kLayerPrintable: return kLayerBitPrintable;
    case kLayerLocked: return kLayerBitLocked;
    default: return 0;
  }
}

// Properties that are whole records travel as an address in the 64-bit value. Nothing is checked
// here, so StoreVirtual refuses a zero value before it gets this far.
template <typename Record>
const Record* RecordOf(int64_t value) {
  return reinterpret_cast<const Record*>(static_cast<intptr_t>(value));
}

}  // namespace

void COrvVirtualLayers::Notify(uint32_t code, const void* payload) {
  // Events held back by a bulk update are dropped, not queued; BeginEndUpdate sends a single
  // kEventSetupChanged in their place. Events that go straight to SendEvent, such as those for
  // guide lines, unit and origin, are not held back here.
  if (bulk_ > 0 && code >= kEventLayerPreChange && code <= kEventSetupChanged) return;
  document_->SendEvent(code, payload);
}

void COrvVirtualLayers::NotifyLayer(uint32_t code, int32_t layer) {
  // The payload lives on the stack for the length of the call, so a listener has to copy what it
  // wants to keep.
  const tagORVEVENT_LAYER payload{sizeof payload, 0, layer};
  Notify(code, &payload);
}

void COrvVirtualLayers::NotifyTwo(uint32_t code, int32_t first, int32_t second) {
  const tagORVEVENT_TWO payload{sizeof payload, 0, first, second};
  Notify(code, &payload);
}

// The master page stands for the whole document, since layers are added, moved and removed on
// every page together. Without a master page the count is 0.
int32_t COrvVirtualLayers::LayerCount() {
  CKWPage* master = CKWDoc::PageOf(document_->Data()->GetMasterPage());
  return master ? static_cast<int32_t>(master->Layers()->GetCount()) : 0;
}

HRESULT COrvVirtualLayers::AddLayer(int32_t after, int32_t* index, const uint32_t* ids, const int64_t* values,
                                    uint32_t count) {
  CKWDoc* data = document_->Data();
  if (!data) return E_UNEXPECTED;
  if (count && (!ids || !values)) return E_INVALIDARG;
  // Settled before the loop, because LayerCount grows as soon as the master page has its new
  // layer. With five layers, `after` 2 gives index 3, while -1 or 7 gives 0, the front.
  const int32_t added = after >= 0 && after < LayerCount() ? after + 1 : 0;
  document_->BeginViewChange();
  for (CStdNode* page = data->GetMasterPage(); page; page = data->GetNextPage(page)) {
    CKWPage* target = CKWDoc::PageOf(page);
    auto* layer = new (std::nothrow) CKWLayer;
    auto* node = layer ? new (std::nothrow) CStdNode(layer) : nullptr;
    if (!node) {
      // No node has taken the layer over yet, so it has to be released here. The view change must
      // be closed on this way out too.
      if (layer) layer->Release();
      document_->EndViewChange();
      return E_OUTOFMEMORY;
    }
    layer->SetParent(data);
    target->Layers()->LockForWrite();
    // `after` is a position in the list before the insertion, so it is looked up while this page
    // still lacks the new layer.
    target->Layers()->Attach(node, added == 0 ? nullptr : target->LayerNode(after));
    target->Layers()->Unlock();
  }
  // The new layer is on every page by now, which SetReal needs, as it stops at the first page
  // without it. A failure here does not take the layer out again: the event and the undo record
  // still follow, and the failure is returned at the end.
  HRESULT result = count ? Properties(1, added, ids, const_cast<int64_t*>(values), count) : S_OK;
  if (index) *index = added;
  document_->EndViewChange();
  data->SetDirty(1);
  NotifyLayer(kEventLayerAdded, added);
  const int32_t current = document_->PageSetup().current_layer;
  // Keeps the same layer current after the shift: with layer 2 current, an insertion at 1 makes it
  // 3. The insertion has to come first, because SetCurrentLayer refuses an index beyond the last
  // layer.
  if (current >= added) SetCurrentLayer(current + 1);
  IUnknown* document = static_cast<IOrvDocument*>(document_);
  const UndoStepScope step(document, kUndoNameAddLayer);
  KvdUndoRecord_AddDelLayer(document, added, 1);
  return FAILED(result) ? result : S_OK;
}

HRESULT COrvVirtualLayers::AddLayerFromRecord(int32_t after, int32_t* index, tagORVLAYER_RT* record) {
  if (!document_->Data()) return E_UNEXPECTED;
  if (!record || !index) return E_INVALIDARG;
  // The sum is 64 bits wide so that a huge name offset cannot wrap round and pass the test below.
  const uint64_t name_at = sizeof(tagORVTRANSPORTHEADER_RT) + record->name;
  // The name must start inside the record and have its terminator there too, since it is used as a
  // plain C string from here on. The size is tested first, because `name` may be read only from a
  // record large enough to hold it.
  if (record->header.size < sizeof *record || record->name > record->header.size || name_at >= record->header.size ||
      !std::memchr(reinterpret_cast<const char*>(record) + name_at, 0, record->header.size - name_at)) {
    return E_INVALIDARG;
  }
  const char* name = reinterpret_cast<const char*>(record) + name_at;
  // An index of 0 or more is turned into -1 in the caller's own record, so such a record takes the
  // search by name below. An index of -2 or less skips the search and adds a layer even where the
  // name exists.
  if (record->index >= 0) record->index = -1;
  if (record->index == -1) {
    const char* wanted = name;
    // Properties hands out reserved names as their display text, so the wanted name is translated
    // the same way before the two are compared.
    reservedNameGetText(name, &wanted);
    if (!wanted) wanted = name;
    for (int32_t i = 0, last = LayerCount(); i < last; ++i) {
      const uint32_t id = kLayerName;
      int64_t value = 0;
      if (FAILED(Properties(0, i, &id, &value, 1))) continue;
      if (std::strcmp(reinterpret_cast<const char*>(static_cast<intptr_t>(value)), wanted) == 0) {
        *index = i;
        return S_OK;
      }
    }
  }
  const uint32_t ids[] = {kLayerName, kLayerVisible, kLayerPrintable, kLayerLocked};
  // The flags go in as masked bits rather than 0 or 1, which is enough because SetReal tests for
  // non-zero.
  const int64_t values[] = {reinterpret_cast<intptr_t>(name), record->flags & kLayerBitVisible,
                            record->flags & kLayerBitPrintable, record->flags & kLayerBitLocked};
  HRESULT result = AddLayer(after, index, ids, values, 4);
  if (SUCCEEDED(result)) {
    const uint32_t id = kLayerValue;
    int64_t value = -1;
    result = Properties(1, *index, &id, &value, 1);
  }
  return result;
}

// Shared by DeleteLayer and DetachLayer, which have already checked that there is document data
// and that the index is in range. The caller owns the hold it gets and must pass it to
// RestoreLayer or FreeDetachedLayer.
HRESULT COrvVirtualLayers::TakeOut(int32_t index, tagORVLAYERHOLD** out) {
  CKWDoc* data = document_->Data();
  auto* hold = new (std::nothrow) tagORVLAYERHOLD{index, {}};
  if (!hold) return E_OUTOFMEMORY;
  // Sent while the layer is still in the lists, so listeners can look at it one last time.
  NotifyLayer(kEventLayerPreDelete, index);
  document_->BeginViewChange();
  for (CStdNode* page = data->GetMasterPage(); page; page = data->GetNextPage(page)) {
    CKWPage* target = CKWDoc::PageOf(page);
    CStdNode* node = target->LayerNode(index);
    if (!node) continue;
    CStdServer* list = target->Layers();
    list->LockForWrite();
    // The neighbour has to be read before Detach, while the node still has its place in the list.
    CStdNode* after = list->GetPrev(node);
    list->Detach(node);
    list->Unlock();
    try {
      hold->places.push_back({list, node, after});
    } catch (const std::bad_alloc&) {
      node->Release();
    }
  }
  document_->EndViewChange();
  data->SetDirty(1);
  NotifyLayer(kEventLayerPostDelete, index);
  int32_t& current = document_->PageSetup().current_layer;
  // If layer 3 is current and goes, layer 2 becomes current; if layer 0 goes, 0 stays. If layer 4
  // is current and layer 2 goes, the same layer is now number 3. The field is written directly, so
  // no kEventCurrentLayer goes out.
  if (current == index) {
    current = std::max(index - 1, 0);
  } else if (current > index) {
    --current;
  }
  *out = hold;
  return S_OK;
}

HRESULT COrvVirtualLayers::DeleteLayer(int32_t index) {
  if (!document_->Data()) return E_UNEXPECTED;
  if (index < 0 || index >= LayerCount()) return E_INVALIDARG;
  // While the undo history records, its delete-layer record takes the layer out and keeps it;
  // otherwise the layer goes at once.
  IUnknown* document = static_cast<IOrvDocument*>(document_);
  const UndoStepScope step(document, kUndoNameDeleteLayer);
  const HRESULT recorded = KvdUndoRecord_AddDelLayer(document, index, 0);
  // S_FALSE means that no record was made and the layer is still in place. Other results, failures
  // included, are final and end the call here.
  if (recorded != S_FALSE) return recorded;
  tagORVLAYERHOLD* hold = nullptr;
  const HRESULT taken = TakeOut(index, &hold);
  if (FAILED(taken)) return taken;
  return FreeDetachedLayer(hold);
}

HRESULT COrvVirtualLayers::DetachLayer(int32_t index, tagORVLAYERHOLD** out) {
  if (!document_->Data()) return E_UNEXPECTED;
  if (!out || index < 0 || index >= LayerCount()) return E_INVALIDARG;
  *out = nullptr;
  return TakeOut(index, out);
}

// Takes over the hold on success and deletes it; after an error return it still belongs to the
// caller.
HRESULT COrvVirtualLayers::RestoreLayer(tagORVLAYERHOLD* hold) {
  if (!document_->Data()) return E_UNEXPECTED;
  if (!hold) return E_INVALIDARG;
  document_->BeginViewChange();
  for (const tagORVLAYERHOLD::Place& place : hold->places) {
    place.list->LockForWrite();
    // `after` is a node, not an index, so it must be back in its list by now. Holds are therefore
    // restored in the reverse of the order they were taken: if layer 2 was detached and then layer
    // 1, layer 1 goes back first, because layer 2 followed it.
    place.list->Attach(place.node, place.after);
    place.list->Unlock();
  }
  document_->EndViewChange();
  NotifyLayer(kEventLayerAdded, hold->index);
  int32_t& current = document_->PageSetup().current_layer;
  // The layer at this index and those behind it have moved up by one: current 2 becomes 3 when
  // layer 2 returns. A layer that was current when it was taken out does not become current again
  // unless it was layer 0.
  if (current >= hold->index) ++current;
  delete hold;
  return S_OK;
}

HRESULT COrvVirtualLayers::FreeDetachedLayer(tagORVLAYERHOLD* hold) {
  if (!hold) return E_INVALIDARG;
  // The nodes are in no list any more, so the hold's references are given up here. RestoreLayer
  // skips this step because it hands the nodes back to their lists.
  for (const tagORVLAYERHOLD::Place& place : hold->places) place.node->Release();
  delete hold;
  return S_OK;
}

HRESULT COrvVirtualLayers::MoveLayer(int32_t from, int32_t to) {
  CKWDoc* data = document_->Data();
  if (!data) return E_UNEXPECTED;
  if (from < 0 || from == to) return E_INVALIDARG;
  // The layer already follows `to`: layer 3 moved after layer 2 stays where it is. S_FALSE reports
  // this without events or a dirty document.
  if (from == to + 1) return S_FALSE;
  // Listeners get the final index instead of `to`. Among A B C D, moving 3 after 0 gives A D B C,
  // so D ends at to + 1 = 1; moving 0 after 2 gives B C A D, so A ends at 2, because its own
  // removal shifts the others down.
  NotifyTwo(kEventLayerPreMove, from, to < from ? to + 1 : to);
  HRESULT result = S_OK;
  document_->BeginViewChange();
  for (CStdNode* page = data->GetMasterPage(); page && result == S_OK; page = data->GetNextPage(page)) {
    CKWPage* target = CKWDoc::PageOf(page);
    // Both nodes are looked up before Detach, since removing one would shift the indexes behind
    // it.
    CStdNode* node = target->LayerNode(from);
    CStdNode* after = to < 0 ? nullptr : target->LayerNode(to);
    if (!node || (to >= 0 && !after)) {
      result = E_INVALIDARG;
      break;
    }
    CStdServer* list = target->Layers();
    list->LockForWrite();
    list->Detach(node);
    list->Attach(node, after);
    list->Unlock();
  }
  document_->EndViewChange();
  if (FAILED(result)) return result;
  data->SetDirty(1);
  NotifyTwo(kEventLayerPostMove, from, to < from ? to + 1 : to);
  return S_OK;
}

HRESULT COrvVirtualLayers::GetLayerRange(int32_t* lowest, int32_t* last) {
  if (!document_->Data()) return E_UNEXPECTED;
  if (lowest) *lowest = kLowestLayer;
  // A document with three layers answers -6 and 2; one without layers gives -1 as the last.
  if (last) *last = LayerCount() - 1;
  return S_OK;
}

// S_FALSE, a success code, stands for an unknown id, so callers must compare with S_OK. The number
// of a real layer is not checked against the layers that exist.
HRESULT COrvVirtualLayers::IsPropertySupported(int32_t layer, uint32_t id, int32_t* writable) {
  if (layer < kLowestLayer) return E_INVALIDARG;
  const Supported supported = SupportedOf(layer);
  // The test against 32 comes first because a shift by the full width of the set is undefined.
  const bool known = id < 32 && (supported.ids >> id & 1);
  if (writable) *writable = known && !(supported.read_only >> id & 1) ? 1 : 0;
  return known ? S_OK : S_FALSE;
}

HRESULT COrvVirtualLayers::Properties(int32_t set, int32_t layer, const uint32_t* ids, int64_t* values,
                                      uint32_t count) {
  if (layer < kLowestLayer) return E_INVALIDARG;
  if (!document_->Data()) return E_UNEXPECTED;
  if (count && (!ids || !values)) return E_INVALIDARG;
  if (!set) {
    for (uint32_t i = 0; i < count; ++i) {
      // Reading stops at the first id that fails; the values before it have been filled in by
      // then.
      const HRESULT got = layer >= 0 ? GetReal(layer, ids[i], &values[i]) : GetVirtual(layer, ids[i], &values[i]);
      if (FAILED(got)) return got;
    }
    return S_OK;
  }
  std::vector<uint32_t> id_copy;
  std::vector<int64_t> value_copy;
  try {
    // The events and the setters work from one private copy, so they agree even if the caller's
    // arrays change while listeners run. A value that holds an address still points to the
    // caller's memory.
    id_copy.assign(ids, ids + count);
    value_copy.assign(values, values + count);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  const tagORVEVENT_LAYERPROPS payload{sizeof payload, 0, layer, id_copy.data(), value_copy.data(), count};
  Notify(kEventLayerPreChange, &payload);
  HRESULT result = S_OK;
  // Real layers live in the pages, so the change is bracketed for the views and makes the document
  // dirty. Virtual layers change the page setup, and SetVirtual updates the views itself.
  if (layer >= 0) document_->BeginViewChange();
  for (uint32_t i = 0; i < count && SUCCEEDED(result); ++i) {
    result = layer >= 0 ? SetReal(layer, id_copy[i], value_copy[i]) : SetVirtual(layer, id_copy[i], value_copy[i]);
  }
  if (layer >= 0) {
    document_->EndViewChange();
    document_->Data()->SetDirty(1);
  }
  // Ids stored before the failing one keep their new values, and the post-change event is left
  // out.
  if (FAILED(result)) return result;
  Notify(kEventLayerPostChange, &payload);
  return S_OK;
}

// Reads the master page's copy of the layer, as SetReal writes the same value to every page.
HRESULT COrvVirtualLayers::GetReal(int32_t layer, uint32_t id, int64_t* value) {
  const CKWLayer* source = CKWDoc::PageOf(document_->Data()->GetMasterPage())
                               ? CKWDoc::PageOf(document_->Data()->GetMasterPage())->Layer(layer) : nullptr;
  if (!source) return E_INVALIDARG;
  if (id == kLayerName) {
    const char* text = source->name;
    const char* shown = nullptr;
    // A reserved name is shown by its display text; other names are returned as stored. Either way
    // the value carries the address of the text.
    if (reservedNameGetText(text, &shown) == S_OK && shown) text = shown;
    *value = reinterpret_cast<intptr_t>(text);
  } else if (id == kLayerValue) {
    *value = source->value;
  } else if (const uint32_t bit = LayerBitOf(id)) {
    *value = (source->flags & bit) ? 1 : 0;
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT COrvVirtualLayers::SetReal(int32_t layer, uint32_t id, int64_t value) {
  const uint32_t bit = LayerBitOf(id);
  if (id != kLayerName && id != kLayerValue && !bit) return E_INVALIDARG;
  const char* name = id == kLayerName ? reinterpret_cast<const char*>(static_cast<intptr_t>(value)) : nullptr;
  // Refused before the first page is touched, so a null name changes nothing.
  if (id == kLayerName && !name) return E_INVALIDARG;
  CKWDoc* data = document_->Data();
  for (CStdNode* page = data->GetMasterPage(); page; page = data->GetNextPage(page)) {
    CKWLayer* target = CKWDoc::PageOf(page)->Layer(layer);
    if (!target) return E_INVALIDARG;
    if (name) {
      target->name = CKString(name);
    } else if (id == kLayerValue) {
      target->value = static_cast<int32_t>(value);
    } else {
      target->flags = value ? target->flags | bit : target->flags & ~bit;
    }
  }
  return S_OK;
}

HRESULT COrvVirtualLayers::GetVirtual(int32_t layer, uint32_t id, int64_t* value) {
  tagORVPAGESETUP& setup = document_->PageSetup();
  // Also keeps the shift defined, as ids of 32 and more never reach it.
  if (!(id < 32 && (SupportedOf(layer).ids >> id & 1))) return E_INVALIDARG;
  // The result is the masked bit, not 0 or 1: a visible grid answers 8, where GetReal would answer
  // 1. Callers should test for non-zero.
  if (const BitProperty* bit = BitOf(layer, id)) {
    *value = (layer == kLayerGrid ? setup.grid.flags : setup.display) & bit->bit;
    return S_OK;
  }
  // Records are handed out as addresses inside the document's live page setup, so what they point
  // to changes with the next store.
  const auto pointer = [value](const void* record) { *value = reinterpret_cast<intptr_t>(record); };
  switch (id) {
    case kLayerName: pointer(VirtualName(layer)); break;
    // The low two bits of the grid flags are its type, next to 0x4 for snapping and 0x8 for
    // visibility. Flags 0xE mean a visible, snapping grid of type 2.
    case kLayerGridType: *value = setup.grid.flags & 3; break;
    case kLayerStepX: *value = setup.grid.step_x; break;
    case kLayerStepY: *value = setup.grid.step_y; break;
    case kLayerGridA: *value = setup.grid.parameter_a; break;
    case kLayerGridB: *value = setup.grid.parameter_b; break;
    case kLayerElementMask: *value = setup.element_mask; break;
    case kLayerSnapRange: *value = setup.snap_range; break;
    case kLayerUnit: pointer(&setup.unit); break;
    case kLayerPaper: pointer(&setup.paper); break;
    case kLayerPageSize: pointer(&setup.page_width); break;
    case kLayerMargins: pointer(&setup.margins); break;
    case kLayerOrigin: pointer(&setup.origin); break;
    case kLayerSheetOrigin: pointer(&setup.sheet_origin); break;
    case kLayerPageRect: pointer(&setup.page); break;
    case kLayerUnitsPerInch: *value = setup.units_per_inch; break;
    case kLayerSheetRect: pointer(&setup.sheet); break;
    default: return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT COrvVirtualLayers::SetVirtual(int32_t layer, uint32_t id, int64_t value) {
  tagORVPAGESETUP& setup = document_->PageSetup();
  int32_t writable = 0;
  if (IsPropertySupported(layer, id, &writable) != S_OK || !writable) return E_INVALIDARG;
  // A full copy, because StoreVirtual changes `setup` in place and ShowInViews compares the old
  // element mask with the new one.
  const tagORVPAGESETUP former = setup;
  const HRESULT set = StoreVirtual(layer, id, value);
  if (SUCCEEDED(set)) ShowInViews(layer, id, former, setup);
  return set;
}

void COrvVirtualLayers::ShowInViews(int32_t layer, uint32_t id, const tagORVPAGESETUP& former,
                                    const tagORVPAGESETUP& setup) {
  IOrvViewServer& views = document_->Aggregate()->Views();
  const auto show = [&views](uint32_t bits, bool on) {
    // An empty set of bits makes no call. That happens for a grid of type 0 and for an element
    // mask with nothing selected.
    if (bits) on ? views.SetDrawStateBits(bits) : views.ClearDrawStateBits(bits);
  };
  if (layer == kLayerGrid) {
    const bool shown = setup.grid.flags & 0x8;
    const uint32_t type = setup.grid.flags & 3;
    // The type number itself forms the draw bits: type 1 sets the unit bit, type 2 the one above
    // it, type 3 both and type 0 none.
    const uint32_t bit = type * kDrawGridUnit;
    // A grid of lines is drawn again by hiding and showing it, the others by a redraw.
    const auto reshow = [&] {
      show(kDrawGridUnit, false);
      show(kDrawGridUnit, true);
    };
    if (id == kLayerVisible) show(bit, shown);
    // Settings of a hidden grid are stored without touching the views. Making it visible later
    // shows the type stored by then.
    if (!shown) return;
    if (id == kLayerGridType) {
      show(bit, true);
      // Clears what the former type had set and the new one lacks. For type 0 this clears the
      // whole grid mask.
      show(kDrawGridMask & ~bit, false);
    } else if (id == kLayerStepX || id == kLayerStepY) {
      if (type == 1) reshow();
      if (type >= 2) views.InvalidateAll();
    } else if (id == kLayerGridA && (type & 1)) {
      reshow();
    } else if (id == kLayerGridB && (type & 2)) {
      views.InvalidateAll();
    }
    return;
  }
  const auto elements = KvdDisplayElementBits;
  const bool elements_shown = setup.display & kDisplayElements;
  // For the layers other than the grid, visibility and the element mask are what reaches the views
  // here. Locking, snapping and printing flags are stored without a redraw.
  if (id == kLayerVisible) {
    switch (layer) {
      case kLayerGuides: show(kDrawGuideLines, setup.display & kDisplayGuides); break;
      case kLayerMasterGuides: show(kDrawMasterGuideLines, setup.display & kDisplayMasterGuides); break;
      case kLayerMasterPage: show(kDrawMasterPage, setup.display & kDisplayMasterPage); break;
      case kLayerDisplayElements: show(elements(setup.element_mask), elements_shown); break;
      default: break;
    }
  } else if (layer == kLayerDisplayElements && id == kLayerElementMask && elements_shown) {
    // Touches just the elements that differ. Going from mask 0x03 to 0x05 changes 0x06: bit 2 is
    // switched on (0x80), bit 1 is switched off (0x40), and bit 0 is left alone.
    const uint32_t changed = former.element_mask ^ setup.element_mask;
    show(elements(changed & setup.element_mask), true);
    show(elements(changed & ~setup.element_mask), false);
  }
}

HRESULT COrvVirtualLayers::StoreVirtual(int32_t layer, uint32_t id, int64_t value) {
  tagORVPAGESETUP& setup = document_->PageSetup();
  if (const BitProperty* bit = BitOf(layer, id)) {
    uint32_t& flags = layer == kLayerGrid ? setup.grid.flags : setup.display;
    flags = value ? flags | bit->bit : flags & ~bit->bit;
    return S_OK;
  }
  const bool record = id == kLayerUnit || id == kLayerPaper || (id >= kLayerPageSize && id <= kLayerSheetOrigin);
  // These ids carry an address that is read through below, so zero is refused before anything is
  // stored.
  if (record && !value) return E_INVALIDARG;
  switch (id) {
    case kLayerGridType: setup.grid.flags = (setup.grid.flags & ~3u) | (static_cast<uint32_t>(value) & 3); break;
    case kLayerStepX: setup.grid.step_x = static_cast<int32_t>(value); break;
    case kLayerStepY: setup.grid.step_y = static_cast<int32_t>(value); break;
    case kLayerGridA: setup.grid.parameter_a = static_cast<int32_t>(value); break;
    case kLayerGridB: setup.grid.parameter_b = static_cast<int32_t>(value); break;
    // Keeps the five bits that KvdDisplayElementBits can translate.
    case kLayerElementMask: setup.element_mask = static_cast<uint32_t>(value) & 0x1F; break;
    case kLayerSnapRange: setup.snap_range = static_cast<int32_t>(value); break;
    case kLayerUnit:
      setup.unit = *RecordOf<GUID>(value);
      document_->SendEvent(kEventUnitChanged);
      break;
    case kLayerPaper: setup.paper = *RecordOf<tagCOLORDATALITE>(value); break;
    case kLayerPageSize: {
      // Copied whole before the setup changes, because the address may be the one GetVirtual gave
      // out, which lies in the setup itself.
      const SIZE size = *RecordOf<SIZE>(value);
      setup.page_width = size.cx;
      setup.page_height = size.cy;
      ApplyPageSize();
      break;
    }
    case kLayerMargins:
      setup.margins = *RecordOf<RECT>(value);
      PlaceMarginGuides();
      break;
    case kLayerOrigin:
    case kLayerSheetOrigin:
      (id == kLayerOrigin ? setup.origin : setup.sheet_origin) = *RecordOf<POINT>(value);
      id == kLayerOrigin ? KvdOriginFromRelative(setup) : KvdOriginFromSheet(setup);
      document_->SendEvent(kEventOriginChanged);
      break;
    default: return E_INVALIDARG;
  }
  return S_OK;
}

// The guides are placed last, from the page rectangle as it stands after the geometry step.
void COrvVirtualLayers::ApplyPageSize() {
  KvdApplyPageGeometry(document_->PageSetup());
  document_->Data()->TakeSheetFromSetup();
  PlaceMarginGuides();
}

void COrvVirtualLayers::PlaceMarginGuides() {
  CKWDoc* data = document_->Data();
  CStdNode* master = data->GetMasterPage();
  CKWPage* page = CKWDoc::PageOf(master);
  // The first four guide lines of the master page serve as its margins, in the order top, right,
  // bottom, left. With fewer than four there is nothing to place.
  if (!page || page->GuideLines()->GetCount() < 4) return;
  const tagORVPAGESETUP& setup = document_->PageSetup();
  const RECT& p = setup.page;
  const RECT& m = setup.margins;
  // Margins are added at all four edges, so the right and bottom ones are negative to lie inside
  // the page. With a page from 0 to 2100 across and margins of 100 and -100, the vertical guides
  // stand at 100 and 2000. The ends run round the rectangle, each line starting where the one
  // before it stopped.
  const tagGUIDELINEDATA placed[4] = {
      {kGuideHorizontal, p.top + m.top, p.left + m.left, p.right + m.right},
      {0, p.right + m.right, p.top + m.top, p.bottom + m.bottom},
      {kGuideHorizontal, p.bottom + m.bottom, p.right + m.right, p.left + m.left},
      {0, p.left + m.left, p.bottom + m.bottom, p.top + m.top},
  };
  CStdNode* node = page->GuideLines()->GetFirst();
  for (const tagGUIDELINEDATA& place : placed) {
    const tagORVEVENT_GUIDE payload{sizeof payload, 0, 0, node};
    document_->SendEvent(kEventGuidePreChange, &payload);
    CGuideLine* line = CKWDoc::GuideOf(node);
    tagGUIDELINEDATA data_now;
    line->GetData(&data_now);
    tagGUIDELINEDATA moved = place;
    // The limited flag is the one setting carried over from the line; its other flags come from
    // the table above.
    moved.flags |= data_now.flags & kGuideLimited;
    line->SetData(&moved);
    document_->SendEvent(kEventGuidePostChange, &payload);
    node = page->GuideLines()->GetNext(node);
  }
}

HRESULT COrvVirtualLayers::PropertiesBatch(int32_t set, const tagORVVLBATCH* batch) {
  if (!batch || (batch->count && !batch->entries)) return E_INVALIDARG;
  for (uint32_t i = 0; i < batch->count; ++i) {
    const tagORVVLBATCHENTRY& entry = batch->entries[i];
    // Each entry is a full Properties call with its own events. The batch stops at the first
    // failure, and entries before it stay applied.
    const HRESULT result = Properties(set, entry.layer, entry.ids, entry.values, entry.count);
    if (FAILED(result)) return result;
  }
  return S_OK;
}

HRESULT COrvVirtualLayers::SetCurrentLayer(int32_t index) {
  CKWDoc* data = document_->Data();
  if (!data) return E_UNEXPECTED;
  if (index < 0) return E_INVALIDARG;
  if (data->GetPageCount() < 0) return E_FAIL;
  if (index >= LayerCount()) return E_INVALIDARG;
  int32_t& current = document_->PageSetup().current_layer;
  if (current == index) return S_OK;
  const int32_t old = current;
  // Stored before the event, so a listener that asks for the current layer gets the new one.
  current = index;
  NotifyTwo(kEventCurrentLayer, index, old);
  return S_OK;
}

HRESULT COrvVirtualLayers::GetCurrentLayer(int32_t* index) {
  if (!index) return E_INVALIDARG;
  *index = document_->PageSetup().current_layer;
  return S_OK;
}

HRESULT COrvVirtualLayers::GetPageSetup(tagORVPAGESETUP* setup) {
  // The caller has to fill in `size` beforehand; a structure of another size is refused rather
  // than partly filled.
  if (!setup || setup->size != sizeof *setup) return E_INVALIDARG;
  *setup = document_->PageSetup();
  return S_OK;
}

HRESULT COrvVirtualLayers::SetPageSetup(const tagORVPAGESETUP* setup) {
  if (!document_->Data()) return E_UNEXPECTED;
  if (!setup || setup->size != sizeof *setup) return E_INVALIDARG;
  tagORVPAGESETUP& own = document_->PageSetup();
  own = *setup;
  // The caller's value for this field does not count: it is overwritten before the geometry is
  // worked out.
  own.units_per_inch = kOrvUnitsPerInch;
  KvdApplyPageGeometry(own);
  document_->Data()->TakeSheetFromSetup();
  Notify(kEventSetupChanged, nullptr);
  return S_OK;
}

HRESULT COrvVirtualLayers::BeginEndUpdate(int32_t begin) {
  if (begin) {
    ++bulk_;
  } else if (bulk_ > 0 && --bulk_ == 0) {
    Notify(kEventSetupChanged, nullptr);
  }
  return S_OK;
}
