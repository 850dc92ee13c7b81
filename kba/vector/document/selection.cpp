// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/selection.h"

#include <new>

#include "kba/orv_tool_host.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/util/double_list.h"

namespace {

// Keeps the picked objects of one page as a list of entries, and the counts, bounds and layer
// figures that callers read from them. Picking operations choose the page while the list is empty,
// pass candidates through the layer and object filter, then append them, a group going in as one
// run. Each holder carries a mark that points back to its list item, so membership tests and
// removals need no search. Adding an entry updates the figures at once, but removing one leaves
// them stale until they are rebuilt. Changes sit inside a nesting bracket, so an operation built
// from others still announces itself once. The document must be attached through Init before
// picking can work.
bool IsBeginType(int32_t type) { return type == kObjectGroupBegin || type == kObjectBlendBegin; }

CKWLayer* LayerData(CStdNode* node) { return node ? static_cast<CKWLayer*>(node->Data()) : nullptr; }

// Each object of a layer from the first, its holder beside it.
template <typename Visit>
HRESULT ForEachObject(CStdNode* layer, Visit visit) {
  // The layer must carry data, since nothing is checked here; the picking operations test
  // LayerUsable first, which rejects a node without data.
  CStdServer* objects = LayerData(layer)->Objects();
  // The next node is read after the visit returns, so a visitor may add or remove selection
  // entries but must not unlink the object's node from its layer.
  for (CStdNode* node = objects->GetFirst(); node; node = objects->GetNext(node)) {
    const HRESULT result = visit(node, CKWDoc::HolderOf(node));
    // Only failure codes stop the walk. S_FALSE, which AddEntry answers for an object already
    // selected, lets it go on.
    if (FAILED(result)) return result;
  }
  return S_OK;
}

}  // namespace

CSelection::CSelection() {
  info_.size = sizeof info_;
  info_.layer = -1;
  // Matches the starting value 1 of quiet_, so the figures and the counter agree before the first
  // Control call.
  info_.quiet = 1;
  info_.type_count = 11;
}

// With busy_ raised beforehand, the bracket inside DeselectAll moves between 1 and 2 and never
// reaches the 0 at which events are sent. Deselecting before the list is deleted also clears the
// marks on the holders, which would otherwise point at freed items.
CSelection::~CSelection() {
  // No event goes out while the selection lets its objects go.
  ++busy_;
  if (entries_) {
    DeselectAll();
    dsDListDelete(entries_);
  }
}

CSelection::Entry* CSelection::EntryAt(dsDListItem* item) {
  return item ? static_cast<Entry*>(item->data) : nullptr;
}

HRESULT CSelection::Init(IUnknown* document) {
  if (!document) return E_INVALIDARG;
  // A list from an earlier call is kept, so a repeated Init does not lose it.
  if (!entries_ && !(entries_ = dsDListCreate())) return E_OUTOFMEMORY;
  CKWDoc* data = KvdGetKWDocFromIUnknownNR(document);
  if (!data) return E_FAIL;
  void* found = nullptr;
  if (FAILED(document->QueryInterface(IID_IOrvDocument, &found)) || !found) return E_FAIL;
  auto* owner = static_cast<IOrvDocument*>(found);
  found = nullptr;
  // The view server, style manager and virtual layers are optional: a failure leaves a null
  // pointer and Init goes on. Without virtual layers, for example, the layer index -1 cannot be
  // resolved.
  if (FAILED(document->QueryInterface(IID_IOrvViewServer, &found))) found = nullptr;
  IOrvStyleManager* styles = nullptr;
  IOrvVirtualLayers* layers = nullptr;
  if (FAILED(owner->GetStyleManager(&styles))) styles = nullptr;
  if (FAILED(owner->GetVirtualLayers(&layers))) layers = nullptr;
  // The document owns the selection: the pointers stay valid while it lives, unreferenced.
  document_ = owner;
  views_ = static_cast<IOrvViewServer*>(found);
  styles_ = styles;
  virtual_layers_ = layers;
  // Gives back the references that the queries above handed out, skipping the interfaces that were
  // not obtained.
  for (IUnknown* held : {static_cast<IUnknown*>(owner), static_cast<IUnknown*>(views_),
                         static_cast<IUnknown*>(styles), static_cast<IUnknown*>(layers)}) {
    if (held) held->Release();
  }
  pages_ = data->GetPageServer();
  return pages_ ? S_OK : E_FAIL;
}

// ---- the change bracket ----

void CSelection::SendChangeEvent(uint32_t code) {
  if (!document_) return;
  void* found = nullptr;
  if (FAILED(document_->QueryInterface(IID_IOrvToolHost, &found)) || !found) return;
  auto* host = static_cast<IOrvToolHost*>(found);
  // The last field tells whether anything is selected at the moment of sending: the state before
  // the change for the opening event, the state after it for the closing one.
  tagSELECTIONEVENT block{sizeof block, 1, this, info_.count ? 1u : 0u};
  KvdToolSendEvent(host, nullptr, code, &block);
  host->Release();
}

void CSelection::BeginChange() {
  // The event goes out before the counter rises, and callers open the bracket before touching
  // entries, so listeners still see the old selection.
  if (busy_ == 0) SendChangeEvent(kEventSelectionChanging);
  ++busy_;
}

void CSelection::EndChange() {
  if (busy_ == 0) return;  // a close without its opening changes nothing
  // Figures must be rebuilt before the outermost close, because the event reads the count. With
  // two nested brackets busy_ runs 1, 2, 1, 0 and only the step to 0 sends.
  if (--busy_ == 0) SendChangeEvent(kEventSelectionChanged);
}

// ---- what may be selected ----

bool CSelection::LayerUsable(CStdNode* layer) const {
  const CKWLayer* data = LayerData(layer);
  if (!data) return false;
  // While all_layers_ is above zero, hidden and locked layers count as usable too.
  return all_layers_ || ((data->flags & kLayerBitVisible) && !(data->flags & kLayerBitLocked));
}

bool CSelection::IsSelectable(CStdNode* layer, CAbsObject* holder) const {
  // The filter is either 0x70, with all three tests below active, or 0 while all layers are
  // switched on, when only the null checks remain.
  const uint32_t filter = Filter();
  const CKWLayer* data = LayerData(layer);
  if (!data || !holder) return false;
  if (filter & kSelectSkipLockedObjects) {
    if (holder->flags & kHolderLocked) return false;
    // Only the group directly around the object is looked at, not the groups further out.
    const CAbsObject* group = CKWDoc::HolderOf(holder->group_link);
    if (group && (group->flags & kHolderLocked)) return false;
  }
  if ((filter & kSelectSkipLockedLayers) && (data->flags & kLayerBitLocked)) return false;
  if ((filter & kSelectSkipHiddenLayers) && !(data->flags & kLayerBitVisible)) return false;
  return true;
}

// Called while the selection is empty, since entries carry no page of their own and all share the
// one recorded here. An unknown index changes nothing.
HRESULT CSelection::SetPage(uint32_t index) {
  CStdNode* node = pages_ ? pages_->GetNode(index) : nullptr;
  if (!node) return E_INVALIDARG;
  info_.page = static_cast<int32_t>(index);
  info_.page_node = node;
  // Kept apart from info_, which Rebuild clears when the selection becomes empty, so that
  // InvertSelection still knows which page to work on.
  last_page_ = index;
  layers_ = CKWDoc::PageOf(node)->Layers();
  return S_OK;
}

CStdNode* CSelection::LayerNode(int32_t index) {
  // The index -1 stands for the current layer, which the call writes back into index.
  if (index == -1 && (!virtual_layers_ || FAILED(virtual_layers_->GetCurrentLayer(&index)))) return nullptr;
  if (index < 0 || !layers_) return nullptr;
  return layers_->GetNode(static_cast<uint32_t>(index));
}

// ---- entries and figures ----

HRESULT CSelection::AddEntry(CStdNode* layer, CStdNode* object, CAbsObject* holder, int front) {
  // A set mark means the object already has an entry. The S_FALSE keeps duplicates out without
  // stopping a walk that meets the object twice.
  if (holder->selection_mark) return S_FALSE;
  auto* entry = new (std::nothrow) Entry{layer, object, holder, holder->GetType()};
  if (!entry) return E_OUTOFMEMORY;
  dsDListItem* item = dsDListAdd(entries_, nullptr, front, entry);
  if (!item) {
    delete entry;
    return E_OUTOFMEMORY;
  }
  CountEntry(*entry);
  // The mark is the address of the list item, which lets Deselect and the toggling operations go
  // straight from a holder to its entry.
  holder->SetSelectionMark(this, reinterpret_cast<intptr_t>(item));
  // An entry put at the front goes in alone, even when it is a begin marker; only appending brings
  // the group's run along.
  if (!IsBeginType(entry->type) || front) return S_OK;
  // The group's run follows its begin marker: every node after it while it belongs to a group.
  CStdServer* objects = LayerData(layer)->Objects();
  for (CStdNode* node = objects->GetNext(object); node; node = objects->GetNext(node)) {
    CAbsObject* member = CKWDoc::HolderOf(node);
    if (!member->group_link) break;
    // A nested begin marker recurses and takes the rest of the outer run with it. For begin, a,
    // begin, b, end, end, the inner call adds b and both end markers, and the outer loop then
    // meets them again and gets S_FALSE for each, so the order stays that of the document.
    const HRESULT added = AddEntry(layer, node, member, 0);
    if (FAILED(added)) return added;
  }
  return S_OK;
}

// Leaves info_ untouched, so the caller has to call Rebuild before the figures are used again. The
// following item is fetched first because the removal invalidates this one.
dsDListItem* CSelection::RemoveEntry(dsDListItem* item) {
  Entry* entry = EntryAt(item);
  dsDListItem* next = dsDListNext(item, nullptr);
  dsDListRemove(entries_, item);
  entry->holder->SetSelectionMark(this, 0);
  if (IsBeginType(entry->type)) {
    // The run goes with its begin marker, nested runs included, up to the end marker that
    // closes it.
    for (int depth = 1; next && depth > 0;) {
      Entry* member = EntryAt(next);
      if (IsBeginType(member->type)) ++depth;
      // Group and blend runs close with the same end marker type, so one depth counter serves
      // both. For begin, begin, a, end, end the depth runs 1, 2, 2, 1, 0 and the last marker ends
      // the loop.
      if (member->type == kObjectGroupEnd) --depth;
      dsDListItem* after = dsDListNext(next, nullptr);
      dsDListRemove(entries_, next);
      member->holder->SetSelectionMark(this, 0);
      delete member;
      next = after;
    }
  }
  delete entry;
  return next;
}

// Works by adding only: counters rise, bounds are merged and a mixed layer stays mixed. None of
// this can be undone for a single entry, which is why removals go through Rebuild.
void CSelection::CountEntry(const Entry& entry) {
  info_.serial = serial_counter_++;
  ++info_.count;
  // Types outside 0 to 10 have no slot in the totals tables, but still count in info_.count.
  const bool typed = entry.type >= 0 && entry.type < 11;
  if (typed) ++info_.type_totals[entry.type];
  CAbsObject* group = CKWDoc::HolderOf(entry.holder->group_link);
  if (group) {
    // Entries inside a group are left out of the bounds; only those without a group link are
    // merged in.
    if (typed) ++info_.grouped_type_totals[entry.type];
  } else {
    entry.holder->GetRepRect(styles_, &info_.bounds, kBoundsGeometry | kBoundsMerge);
    entry.holder->GetRepRect(styles_, &info_.drawn_bounds, kBoundsDrawn | kBoundsMerge);
  }
  // The layer -1 means either none seen yet or several, and mixed_layers tells the two apart.
  // Entries on layers 0, 0 and 2 give layer 0, 0 and then -1 with mixed_layers set, after which
  // the test is skipped.
  if (!info_.mixed_layers) {
    const auto index = static_cast<int32_t>(layers_ ? layers_->GetAbsIndex(entry.layer) : 0xFFFFFFFFu);
    if (info_.layer == -1) {
      info_.layer = index;
    } else if (info_.layer != index) {
      info_.layer = -1;
      info_.mixed_layers = 1;
    }
  }
  if (entry.type != kObjectGroupEnd) {
    if (group) {
      ++(IsBeginType(entry.type) ? info_.grouped_groups : info_.grouped_objects);
      // The enclosing group has no group of its own, so this entry sits exactly one level below a
      // top-level group.
      if (!group->group_link) ++info_.direct_members;
    } else if (IsBeginType(entry.type)) {
      ++info_.top_groups;
    }
  }
  // A group must count as one item. For begin, a, begin, b, end, end the count is 6, with one
  // nested group, one top group and two grouped objects: 6 - 2 - 1 - 2 = 1. A nested group takes
  // off both its markers, a top group only one.
  info_.top_level = static_cast<int32_t>(info_.count) - 2 * info_.grouped_groups - info_.top_groups -
                    info_.grouped_objects;
  info_.ends_valid = 0;
  // Line ends are offered for a single entry only, so a second entry clears ends_valid again.
  if (info_.count == 1) {
    IOrvObject* object = entry.holder->GetObject();
    if (object) {
      if (object->Command(kCommandGetLineEnds, info_.ends) == S_OK) info_.ends_valid = 1;
      // GetObject hands out a reference, which is given back here.
      object->Release();
    }
  }
}

void CSelection::Rebuild() {
  const int32_t quiet = quiet_ != 0;
  void* data = nullptr;
  dsDListItem* item = entries_ ? dsDListFirst(entries_, &data) : nullptr;
  // An emptied selection also forgets its page and layers, so the next pick has to go through
  // SetPage before it reads layers_.
  if (!item) {
    info_ = tagSELECTIONINFO{};
    info_.size = sizeof info_;
    info_.serial = serial_counter_++;
    info_.type_count = 11;
    info_.layer = -1;
    info_.quiet = quiet;
    layers_ = nullptr;
    return;
  }
  const tagSELECTIONINFO kept = info_;
  info_ = tagSELECTIONINFO{};
  info_.size = sizeof info_;
  info_.serial = kept.serial;
  info_.last_command = kept.last_command;
  info_.page = kept.page;
  info_.page_node = kept.page_node;
  info_.type_count = 11;
  info_.layer = -1;
  info_.quiet = quiet;
  // Each counted entry takes a new serial: with the counter at 5, recounting three entries uses 5,
  // 6 and 7 and leaves info_.serial at 7.
  for (; item; item = dsDListNext(item, &data)) CountEntry(*static_cast<Entry*>(data));
}

// For begin, a, begin, b, end, end, x the depth falls to 0 at the second end marker, and x is
// returned. An item that is not a begin marker just yields its successor, and null means the list
// ended.
dsDListItem* CSelection::SkipRunForward(dsDListItem* item) {
  if (!IsBeginType(EntryAt(item)->type)) return dsDListNext(item, nullptr);
  int depth = 0;
  for (; item; item = dsDListNext(item, nullptr)) {
    const int32_t type = EntryAt(item)->type;
    if (IsBeginType(type)) ++depth;
    if (type == kObjectGroupEnd && --depth == 0) return dsDListNext(item, nullptr);
  }
  return nullptr;
}

// Returns the begin marker of the run itself, not the item before it. If no matching begin marker
// turns up, the starting item comes back.
dsDListItem* CSelection::SkipRunBackward(dsDListItem* item) {
  int depth = 0;
  for (dsDListItem* at = item; at; at = dsDListPrev(at, nullptr)) {
    const int32_t type = EntryAt(at)->type;
    if (type == kObjectGroupEnd) ++depth;
    if (IsBeginType(type) && --depth == 0) return at;
  }
  return item;
}

// ---- picking ----

template <typename Take>
HRESULT CSelection::AddFromLayer(CStdNode* layer, Take take) {
  // An unusable layer is passed over with success, so a walk over several layers carries on.
  if (!LayerUsable(layer)) return S_OK;
  return ForEachObject(layer, [&](CStdNode* node, CAbsObject* holder) -> HRESULT {
    // Group members are skipped because AddEntry brings them in with their begin marker.
    if (holder->group_link || !take(holder) || !IsSelectable(layer, holder)) return S_OK;
    return AddEntry(layer, node, holder, 0);
  });
}

// When it returns true the change bracket is still open and the figures are stale: the caller must
// then call Rebuild and EndChange. When it returns false neither is needed and no event has gone
// out.
bool CSelection::RemoveItems(const std::function<bool(const Entry&)>& drop) {
  bool removed = false;
  for (dsDListItem* item = dsDListFirst(entries_, nullptr); item;) {
    if (!drop(*EntryAt(item))) {
      // A refused group is stepped over whole, so its members are never offered to the test.
      item = SkipRunForward(item);
      continue;
    }
    if (!removed) BeginChange();
    removed = true;
    item = RemoveEntry(item);
  }
  return removed;
}

HRESULT CSelection::SelectAll(uint32_t page) {
  if (!pages_) return E_UNEXPECTED;
  BeginChange();
  if (info_.count) DeselectAll();
  HRESULT result = SetPage(page);
  for (CStdNode* layer = SUCCEEDED(result) ? layers_->GetFirst() : nullptr; layer; layer = layers_->GetNext(layer)) {
    result = AddFromLayer(layer, [](CAbsObject*) { return true; });
    if (FAILED(result)) break;
  }
  // The picking operations share this convention: 1 records a failure, any other number tells
  // which operation ran last.
  info_.last_command = FAILED(result) ? 1 : 2;
  EndChange();
  if (FAILED(result)) return result;
  return info_.count ? S_OK : S_FALSE;
}

HRESULT CSelection::DeselectAll() {
  if (!pages_) return E_UNEXPECTED;
  if (!info_.count) return S_FALSE;
  BeginChange();
  while (dsDListItem* item = dsDListFirst(entries_, nullptr)) RemoveEntry(item);
  Rebuild();
  info_.last_command = 3;
  EndChange();
  return S_OK;
}

HRESULT CSelection::Select(const tagOBJECTDATA* object) {
  if (!pages_) return E_UNEXPECTED;
  if (!object || !object->layer || !object->page || !object->object || !object->holder) return E_INVALIDARG;
  // A filled selection accepts objects of its own page only; the others are refused rather than
  // replacing it.
  if (info_.count && object->page != info_.page_node) return E_INVALIDARG;
  CAbsObject* holder = object->holder;
  // The lock is tested here without regard to the filter, so a locked object is refused even while
  // all layers are switched on.
  if (holder->group_link || (holder->flags & kHolderLocked)) return E_FAIL;
  if ((info_.count && holder->selection_mark) || !IsSelectable(object->layer, holder)) return S_FALSE;
  BeginChange();
  HRESULT result = info_.count ? S_OK : SetPage(pages_->GetAbsIndex(object->page));
  if (SUCCEEDED(result)) result = AddEntry(object->layer, object->object, holder, 0);
  info_.last_command = FAILED(result) ? 1 : 4;
  EndChange();
  return result;
}

HRESULT CSelection::Deselect(const tagOBJECTDATA* object) {
  if (!pages_) return E_UNEXPECTED;
  if (!object || !object->object) return E_INVALIDARG;
  CAbsObject* holder = CKWDoc::HolderOf(object->object);
  // Only the object's node is needed; the holder is looked up from it and its mark tells whether
  // there is an entry to remove.
  if (!info_.count || !holder || !holder->selection_mark) return S_FALSE;
  BeginChange();
  RemoveEntry(reinterpret_cast<dsDListItem*>(holder->selection_mark));
  Rebuild();
  info_.last_command = 5;
  EndChange();
  return S_OK;
}

HRESULT CSelection::InvertSelection() {
  if (!pages_) return E_UNEXPECTED;
  // The interface names no page: an empty selection inverts on the page it last worked on.
  if (!info_.count) return SelectAll(last_page_);
  BeginChange();
  HRESULT result = S_OK;
  for (CStdNode* layer = layers_->GetFirst(); layer && SUCCEEDED(result); layer = layers_->GetNext(layer)) {
    // Objects already selected on an unusable layer are not visited and stay selected.
    if (!LayerUsable(layer)) continue;
    result = ForEachObject(layer, [&](CStdNode* node, CAbsObject* holder) -> HRESULT {
      if (holder->group_link) return S_OK;
      if (holder->selection_mark) {
        // The figures stay stale during the walk, and additions count on top of them. The single
        // Rebuild after the loop puts them right, and doing it earlier could clear layers_ while
        // it is being walked.
        RemoveEntry(reinterpret_cast<dsDListItem*>(holder->selection_mark));
        return S_OK;
      }
      return IsSelectable(layer, holder) ? AddEntry(layer, node, holder, 0) : S_OK;
    });
  }
  Rebuild();
  info_.last_command = FAILED(result) ? 1 : 6;
  EndChange();
  return FAILED(result) ? result : S_OK;
}

HRESULT CSelection::SelectAtPoint(uint32_t page, const POINT* point, uint32_t tolerance, int32_t toggle) {
  if (!pages_) return E_UNEXPECTED;
  if (!point) return E_INVALIDARG;
  bool open = false;
  // The old selection survives only when toggling on the same page. Otherwise it goes before the
  // search, so a click on empty space clears it.
  if (info_.count && (static_cast<int32_t>(page) != info_.page || !toggle)) {
    BeginChange();
    open = true;
    DeselectAll();
  }
  tagOBJECTDATA hit{};
  int32_t code = 0;
  // Top-level objects only (0x8), hit as their own outline (0x2), through the filter.
  const auto flags = static_cast<int32_t>(0x0A | Filter());
  HRESULT result = document_->FindObjectAtPoint(point, static_cast<int32_t>(tolerance), static_cast<int32_t>(page),
                                                flags, &hit, &code);
  if (result == S_OK) {
    if (!open) BeginChange();
    open = true;
    if (!info_.count && FAILED(SetPage(page))) {
      result = E_INVALIDARG;
    } else if (toggle && hit.holder->selection_mark) {
      RemoveEntry(reinterpret_cast<dsDListItem*>(hit.holder->selection_mark));
      Rebuild();
    } else {
      result = AddEntry(hit.layer, hit.object, hit.holder, 0);
    }
  }
  // A miss that deselected nothing never opened the bracket, so it sends no events and leaves
  // last_command alone.
  if (open) {
    info_.last_command = FAILED(result) ? 1 : 7;
    EndChange();
  }
  return result;
}

HRESULT CSelection::SelectInRect(uint32_t page, const RECT* rect, int32_t add) {
  if (!pages_) return E_UNEXPECTED;
  if (!rect) return E_INVALIDARG;
  bool open = false;
  if (info_.count && (!add || static_cast<int32_t>(page) != info_.page)) {
    BeginChange();
    open = true;
    DeselectAll();
  }
  HRESULT result = info_.count ? S_OK : SetPage(page);
  for (CStdNode* layer = SUCCEEDED(result) ? layers_->GetFirst() : nullptr; layer; layer = layers_->GetNext(layer)) {
    if (!LayerUsable(layer)) continue;
    result = ForEachObject(layer, [&](CStdNode* node, CAbsObject* holder) -> HRESULT {
      // Locked objects stay out here even when the filter is switched off.
      if (holder->group_link || (holder->flags & kHolderLocked)) return S_OK;
      RECT b{};
      holder->GetRepRect(styles_, &b, kBoundsGeometry);
      // The comparisons are strict, so an object must lie wholly inside: with rect->left at 10,
      // bounds starting at 10 are refused and those starting at 11 pass.
      const bool inside = rect->left < b.left && b.right < rect->right && rect->top < b.top && b.bottom < rect->bottom;
      if (!inside || !IsSelectable(layer, holder)) return S_OK;
      // The bracket opens at the first object that fits, unless clearing the old selection has
      // opened it already, so a rectangle that catches nothing stays silent.
      if (!open) BeginChange();
      open = true;
      return AddEntry(layer, node, holder, 0);
    });
    if (FAILED(result)) break;
  }
  if (open) {
    info_.last_command = FAILED(result) ? 1 : 8;
    EndChange();
  }
  if (FAILED(result)) return result;
  return info_.count ? S_OK : S_FALSE;
}

HRESULT CSelection::SelectLayer(uint32_t page, int32_t layer, int32_t add) {
  if (!pages_) return E_UNEXPECTED;
  CStdNode* page_node = pages_->GetNode(page);
  if (layer == -1 && (!virtual_layers_ || FAILED(virtual_layers_->GetCurrentLayer(&layer)))) return E_INVALIDARG;
  // The layer is checked on the requested page before anything is deselected, so a bad index
  // leaves the selection as it was.
  if (!page_node || layer < 0 || !CKWDoc::PageOf(page_node)->LayerNode(layer)) return E_INVALIDARG;
  BeginChange();
  if (info_.count && (!add || static_cast<int32_t>(page) != info_.page)) DeselectAll();
  HRESULT result = info_.count ? S_OK : SetPage(page);
  if (SUCCEEDED(result)) result = AddFromLayer(LayerNode(layer), [](CAbsObject*) { return true; });
  info_.last_command = FAILED(result) ? 1 : 9;
  EndChange();
  if (FAILED(result)) return result;
  return info_.count ? S_OK : S_FALSE;
}

HRESULT CSelection::DeselectLayer(uint32_t page, int32_t layer) {
  if (!pages_) return E_UNEXPECTED;
  if (!info_.count) return S_FALSE;
  // The layers of another page hold nothing selected, so there is nothing to do and the call
  // succeeds.
  if (static_cast<int32_t>(page) != info_.page) return S_OK;
  CStdNode* node = LayerNode(layer);
  if (!node) return E_INVALIDARG;
  if (RemoveItems([node](const Entry& entry) { return entry.layer == node; })) {
    Rebuild();
    info_.last_command = 10;
    EndChange();
  }
  return info_.count ? S_OK : S_FALSE;
}

HRESULT CSelection::SelectByType(uint32_t page, uint32_t mode, uint32_t type_count, const int32_t* types) {
  if (!pages_) return E_UNEXPECTED;
  if (type_count && !types) return E_INVALIDARG;
  // The table is indexed by object type and a nonzero value lists that type; types beyond its end
  // count as not listed.
  const auto listed = [&](int32_t type) {
    return type >= 0 && static_cast<uint32_t>(type) < type_count && types[type] != 0;
  };
  switch (mode) {
    case 0: {
      BeginChange();
      DeselectAll();
      // Replacing is clearing followed by adding in mode 1, and the outer bracket merges both into
      // one pair of events.
      const HRESULT result = SelectByType(page, 1, type_count, types);
      info_.last_command = FAILED(result) ? 1 : 11;
      EndChange();
      return result;
    }
    case 1: {
      BeginChange();
      if (info_.count && static_cast<int32_t>(page) != info_.page) DeselectAll();
      HRESULT result = info_.count ? S_OK : SetPage(page);
      for (CStdNode* l = SUCCEEDED(result) ? layers_->GetFirst() : nullptr; l; l = layers_->GetNext(l)) {
        result = AddFromLayer(l, [&](CAbsObject* holder) { return listed(holder->GetType()); });
        if (FAILED(result)) break;
      }
      info_.last_command = FAILED(result) ? 1 : 11;
      EndChange();
      return FAILED(result) ? result : S_OK;
    }
    case 2:
    case 3: {
      if (!info_.count) return S_FALSE;
      // Mode 2 drops the listed types, mode 3 the unlisted ones that the table covers. With the
      // table {0, 1, 0, 0}, mode 2 removes type 1, while mode 3 removes 0, 2 and 3 and keeps 1 and
      // also type 7, which lies beyond the table.
      const bool removed = RemoveItems([&](const Entry& entry) {
        if (mode == 2) return listed(entry.type);
        return entry.type >= 0 && static_cast<uint32_t>(entry.type) < type_count && !listed(entry.type);
      });
      info_.last_command = 11;
      if (removed) {
        Rebuild();
        EndChange();
      }
      return S_OK;
    }
    default: return E_NOTIMPL;
  }
}

// ---- figures and queries ----

HRESULT CSelection::GetInfo(const tagSELECTIONINFO** out) {
  // Hands out the live figures, not a copy: they change with the next selection change and last
  // only as long as the selection. They are given even when the answer is S_FALSE.
  if (out) *out = &info_;
  return info_.count ? S_OK : S_FALSE;
}

HRESULT CSelection::IsSelected(const tagOBJECTDATA* object) {
  if (!object || !object->layer || !object->page || !object->object || !object->holder) return E_INVALIDARG;
  return object->holder->selection_mark ? S_OK : S_FALSE;
}

HRESULT CSelection::Control(uint32_t code) {
  switch (code) {
    case kSelectionLoud:
      // The calls nest: after two quiet requests on top of the starting value 1, three loud ones
      // are needed to clear info_.quiet. Surplus loud calls stop at zero.
      if (quiet_ > 0) --quiet_;
      info_.quiet = quiet_ != 0;
      return S_OK;
    case kSelectionQuiet:
      ++quiet_;
      info_.quiet = 1;
      return S_OK;
    case kSelectionHold:
      saved_serial_ = info_.serial;
      // The bracket stays open after the call, so operations up to the matching kSelectionRelease
      // share one pair of events.
      BeginChange();
      info_.last_command = 40;
      return S_OK;
    case kSelectionRelease:
      info_.last_command = 41;
      EndChange();
      return S_OK;
    case kSelectionResumeStatistics:
      // Only the resume that brings the counter back to zero recounts, and only when something is
      // selected.
      if (deferred_ > 0 && --deferred_ == 0 && info_.count) {
        BeginChange();
        Rebuild();
        info_.last_command = 46;
        EndChange();
      }
      return S_OK;
    case kSelectionDeferStatistics: ++deferred_; return S_OK;
    case kSelectionAllLayersOn: ++all_layers_; return S_OK;
    case kSelectionAllLayersOff:
      if (all_layers_ > 0 && --all_layers_ == 0 && info_.count) {
        // Items that are no longer selectable drop out as the items are selected again.
        tagOBJECTLIST* list = nullptr;
        if (SUCCEEDED(CreateObjectList(0, &list))) {
          if (SUCCEEDED(GetObjectList(list, 0))) SelectObjectList(list, 1);
          FreeObjectList(list);
        }
      }
      return S_OK;
    default: return E_INVALIDARG;
  }
}

// ---- the walk ----

SelectionPosition CSelection::GetFirst() { return entries_ ? dsDListFirst(entries_, nullptr) : nullptr; }

SelectionPosition CSelection::GetLastItem() {
  dsDListItem* last = entries_ ? dsDListLast(entries_, nullptr) : nullptr;
  // A group at the end is represented by its begin marker, the same position a forward walk gives
  // for it.
  if (last && EntryAt(last)->type == kObjectGroupEnd) return SkipRunBackward(last);
  return last;
}

SelectionPosition CSelection::GetNext(SelectionPosition position, int32_t skip_group) {
  auto* item = static_cast<dsDListItem*>(position);
  if (!item) return nullptr;
  return skip_group ? SkipRunForward(item) : dsDListNext(item, nullptr);
}

SelectionPosition CSelection::GetPrev(SelectionPosition position, int32_t skip_group) {
  auto* item = static_cast<dsDListItem*>(position);
  dsDListItem* previous = item ? dsDListPrev(item, nullptr) : nullptr;
  // Without skip_group the walk steps onto the end marker and then through the members one by one.
  if (previous && skip_group && EntryAt(previous)->type == kObjectGroupEnd) return SkipRunBackward(previous);
  return previous;
}

HRESULT CSelection::GetObject(SelectionPosition position, IUnknown** out) {
  if (!position || !out) return E_INVALIDARG;
  *out = EntryAt(static_cast<dsDListItem*>(position))->holder->GetObject();
  // The caller receives a reference with the object and has to release it.
  return *out ? S_OK : E_NOTIMPL;
}

HRESULT CSelection::GetObjectData(SelectionPosition position, tagOBJECTDATA* out) {
  if (!position || !out) return E_INVALIDARG;
  const Entry* entry = EntryAt(static_cast<dsDListItem*>(position));
  *out = tagOBJECTDATA{entry->layer, info_.page_node, entry->object, entry->holder};
  return S_OK;
}

// A failed allocation gives null. The new selection has no list or pages yet, so picking answers
// E_UNEXPECTED until Init succeeds.
IUnknown* KvdConstructSelection(int) { return static_cast<IOrvSelection*>(new (std::nothrow) CSelection); }
