// SPDX-License-Identifier: GPL-3.0-or-later
// How the selection follows the document's events (objects, layers and pages that change or go)
// and answers which commands its objects allow.
#include <cstring>

#include "kba/vector/document/document_data.h"
#include "kba/vector/document/selection.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/util/double_list.h"

namespace {

// Keeps the selection in step with the document: OnToolEvent decodes an event's block and drops
// entries that are hidden, locked or deleted, updates the layer of moved ones, or shifts the page
// number. Block fields are copied out by byte offset with memcpy, since pointers at offsets such
// as 12 are not aligned for a direct read. An object leads to its entry through the holder's
// selection_mark, which is null when it is not selected. The command status is computed
// separately, from the statistics in info_ that Rebuild refreshes and from the entries themselves.
template <typename T>
T Read(const void* block, size_t at) {
  T value;
  std::memcpy(&value, static_cast<const uint8_t*>(block) + at, sizeof value);
  return value;
}

// Whether a layer change hides or locks the layer.
bool HidesOrLocks(const void* block) {
  // Two parallel arrays: ids[i] names the property whose new value is values[i]. If either is
  // missing, the change counts as neither hiding nor locking.
  const auto* ids = Read<const uint32_t*>(block, 12);
  const auto* values = Read<const int64_t*>(block, 20);
  const auto count = Read<uint32_t>(block, 28);
  if (!ids || !values) return false;
  for (uint32_t i = 0; i < count; ++i) {
    if (ids[i] == kLayerVisible && values[i] == 0) return true;
    // Only the low 32 bits are compared, and only 1 means locked, whereas the visibility above is
    // tested over all 64 bits.
    if (ids[i] == kLayerLocked && static_cast<uint32_t>(values[i]) == 1) return true;
  }
  return false;
}

}  // namespace

HRESULT CSelection::RemoveLayerEntries(int32_t index, int32_t command) {
  if (index < 0) return S_FALSE;
  // Entries know their layer by node, not by index, so the index is resolved first. This works for
  // a layer about to be deleted because the event comes before the deletion.
  CStdNode* node = layers_ ? layers_->GetNode(static_cast<uint32_t>(index)) : nullptr;
  if (!node) return E_FAIL;
  if (RemoveItems([node](const Entry& entry) { return entry.layer == node; })) {
    Rebuild();
    info_.last_command = command;
    EndChange();
  }
  return S_OK;
}

HRESULT CSelection::RemoveListedObjects(const void* block, int32_t command) {
  const auto count = Read<uint32_t>(block, 8);
  const auto* objects = Read<const tagOBJECTDATA*>(block, 12);
  if (count && !objects) return E_INVALIDARG;
  bool removed = false;
  for (uint32_t i = 0; i < count; ++i) {
    CAbsObject* holder = CKWDoc::HolderOf(objects[i].object);
    if (!holder || !holder->selection_mark) continue;
    // The change is opened at the first selected object found, so a list without selected objects
    // causes no change and no rebuild.
    if (!removed) BeginChange();
    removed = true;
    RemoveEntry(reinterpret_cast<dsDListItem*>(holder->selection_mark));
  }
  if (removed) {
    Rebuild();
    info_.last_command = command;
    EndChange();
  }
  return S_OK;
}

HRESULT CSelection::OnToolEvent(uint32_t code, const void* block) {
  // An empty selection follows no event, page shifts included.
  if (!info_.count) return S_FALSE;
  // The events in this range need their block, so null is an error for them; other codes are just
  // not handled.
  if (!block) return code >= kEventLayerPostChange && code <= kEventPagePreDelete ? E_INVALIDARG : S_FALSE;
  switch (code) {
    case kEventLayerPostChange:
      if (Read<int32_t>(block, 8) < 0) return S_FALSE;
      // Showing or unlocking a layer leaves the selection as it is.
      return HidesOrLocks(block) ? RemoveLayerEntries(Read<int32_t>(block, 8), 44) : S_OK;
    case kEventLayerPreDelete: return RemoveLayerEntries(Read<int32_t>(block, 8), 44);
    case kEventObjectsPreDelete: return RemoveListedObjects(block, 45);
    case kEventObjectsChanged:
    case kEventObjectPostMove: {
      // While deferred_ is set, change events are ignored; moves are still followed.
      if (code == kEventObjectsChanged && deferred_) return S_OK;
      // A changed object names itself in the block its objects send: {20, 1, its place}.
      const bool changed = code == kEventObjectsChanged;
      // The two events lay out their blocks differently: a change has its count at 4 and its
      // objects at 8, a move has them at 8 and 12.
      const auto count = changed ? Read<uint32_t>(block, 4) : Read<uint32_t>(block, 8);
      const auto* objects = Read<const tagOBJECTDATA*>(block, changed ? 8 : 12);
      if (count && !objects) return E_INVALIDARG;
      for (uint32_t i = 0; i < count; ++i) {
        CAbsObject* holder = CKWDoc::HolderOf(objects[i].object);
        if (!holder || !holder->selection_mark) continue;
        // A moved object may have changed its layer: its run follows it.
        auto* item = reinterpret_cast<dsDListItem*>(holder->selection_mark);
        // The run is the entry and those that belong to it, so the members of a moved group get
        // the new layer too. A handle without a layer leaves the entries' layer unchanged.
        for (dsDListItem* end = SkipRunForward(item); item && item != end; item = dsDListNext(item, nullptr)) {
          if (objects[i].layer) EntryAt(item)->layer = objects[i].layer;
        }
        BeginChange();
        Rebuild();
        info_.last_command = 46;
        EndChange();
        // A change event is done after its first selected object; a move goes on, so that each
        // listed object's run gets its own layer.
        if (code == kEventObjectsChanged) break;
      }
      return S_OK;
    }
    case kEventPageAdded:
      // With the selection on page 3, a page added at 3 pushes it to 4, while one added at 4
      // leaves it at 3.
      if (info_.page >= Read<int32_t>(block, 16)) ++info_.page;
      return S_OK;
    case kEventPagePreDelete: {
      const auto index = Read<int32_t>(block, 16);
      // With the selection on page 3, deleting page 3 clears it, deleting page 1 makes it page 2,
      // and deleting page 5 changes nothing.
      if (index == info_.page) {
        DeselectAll();
      } else if (index < info_.page) {
        --info_.page;
      }
      return S_OK;
    }
    default: return S_FALSE;
  }
}

// ---- command status ----

bool CSelection::TargetLayerUsable(int32_t layer) {
  if (all_layers_) return true;
  if (!virtual_layers_) return false;
  const uint32_t ids[2] = {kLayerVisible, kLayerLocked};
  // The presets mean hidden and locked, so a property that is not filled in makes the layer
  // unusable rather than usable.
  int64_t values[2] = {0, 1};
  if (FAILED(virtual_layers_->Properties(0, layer, ids, values, 2))) return false;
  return values[0] != 0 && values[1] == 0;
}

int32_t CSelection::CommandStatus(uint32_t id, int32_t, int32_t layer) {
  constexpr int32_t kAvailable = 1;
  constexpr int32_t kNotAvailable = 2;
  const bool filled = info_.count > 0;
  const auto when = [](bool available) { return available ? kAvailable : kNotAvailable; };
  // Whether some top-level entry passes the test.
  const auto any_item = [this](auto test) {
    // SkipRunForward steps from one top-level entry to the next, so group members are not tested.
    for (dsDListItem* item = dsDListFirst(entries_, nullptr); item; item = SkipRunForward(item)) {
      if (test(*EntryAt(item))) return true;
    }
    return false;
  };
  switch (id) {
    case 3:
    case 12:
    case 13:
    case 14:
    case 15:
    case 16:
    case 19:
    case 20:
    case 21:
    case 22:
    case 33:
    case 37:
    case 38:
    case 39:
    case 42: return when(filled);
    // The target has to differ from the selection's own layer and be visible and unlocked.
    case 17: return when(filled && layer != info_.layer && TargetLayerUsable(layer));
    case 18:
      return when(filled && any_item([](const Entry& entry) {
                    IOrvObject* object = entry.holder->GetObject();
                    // Only S_OK to the query counts, and the first object that gives it settles
                    // the answer for the whole selection.
                    const bool converts = object && object->Command(kCommandQuery, nullptr) == S_OK;
                    if (object) object->Release();
                    return converts;
                  }));
    case 23: return when(filled && info_.top_level >= 2);
    case 24: return when(filled && info_.top_groups > 0);
    case 26: return when(any_item([](const Entry& entry) { return entry.type == kObjectCurve; }));
    case 28:
    // Exactly one top-level object and one blend marker in all: two blends, or a blend beside
    // another object, do not qualify.
    case 29: return when(filled && info_.top_level == 1 && info_.type_totals[kObjectBlendBegin] == 1);
    // The commands that combine, blend, pack and map objects are not there yet.
    case 25:
    case 27:
    case 30:
    case 32:
    case 36: return kNotAvailable;
    default: return kAvailable;
  }
}

HRESULT CSelection::QueryCommandStatus(const uint32_t* ids, void**, uint32_t count, int32_t argument, int32_t layer,
                                       int32_t* status) {
  if (count && (!ids || !status)) return E_INVALIDARG;
  // A layer of -1 stands for the current one. It is set back to -1 on failure because the call may
  // already have written to it.
  if (layer == -1 && virtual_layers_ && FAILED(virtual_layers_->GetCurrentLayer(&layer))) layer = -1;
  for (uint32_t i = 0; i < count; ++i) status[i] = CommandStatus(ids[i], argument, layer);
  return S_OK;
}
