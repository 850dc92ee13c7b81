// SPDX-License-Identifier: GPL-3.0-or-later
// The document's pages and the layers every page shares: a new page copies the master page's
// layers, and a layer is added, changed or removed on all pages at once, its name checked
// against the master page.
#include <cstring>
#include <new>

#include "vexport/model/document.h"
#include "vexport/model/document_views.h"
#include "vexport/model/notify.h"
#include "vexport/model/layer.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/page.h"
#include "vexport/objects/document_identity.h"

namespace vexport {
namespace {

// A node without a layer never matches. The comparison is strcmp, so "Base" and "base" count as
// two different names.
bool IsNamed(CNode* node, const char* name) {
  CKWLayer* layer = LayerOf(node);
  return layer != nullptr && std::strcmp(layer->GetName(), name) == 0;
}

// The page's layer of that name, or null.
CNode* LayerNamed(CKWPage* page, const char* name) {
  // The null test on the name lets PutLayerOnPages pass a null reference straight through and
  // simply get no anchor back.
  if (page == nullptr || name == nullptr) return nullptr;
  // The lambda captures nothing, so the name has to travel through the untyped data argument. The
  // const_cast is there only to fit that parameter, and the callback puts the const back before
  // reading.
  return srvForEach(
      page->GetLayerList(), [](CNode* node, void* data) { return IsNamed(node, static_cast<const char*>(data)) ? 1 : 0; },
      const_cast<char*>(name), 0);
}

// Calls `work` for every node of the list in order, under its read lock.
template <typename Work>
void ForEachNode(CStdServer* list, Work work) {
  srvLockForRead(list);
  // The next node is read after `work` returns, so `work` must not detach or release the node it
  // is given. Changing another list is fine: DeleteLayer walks the pages and takes nodes out of
  // each page's own layer list.
  for (CNode* node = srvGetFirst(list); node != nullptr; node = nodeGetNext(node)) work(node);
  srvUnlock(list);
}

// The same for every page of the list.
template <typename Work>
void ForEachPage(CStdServer* pages, Work work) {
  ForEachNode(pages, [&](CNode* node) {
    if (CKWPage* page = PageOf(node)) work(page);
  });
}

// A new layer of the document with the name and switches, or null.
CKWLayer* NewLayer(CKWDoc* document, const char* name, int32_t visible, int32_t locked, int32_t printable) {
  auto* layer = static_cast<CKWLayer*>(CreateObjectByType(document, kTypeLayer));
  if (layer == nullptr) return nullptr;
  layer->SetName(name);
  layer->visible = visible;
  layer->locked = locked;
  layer->printable = printable;
  return layer;
}

// The name of the layer the node holds, or an error when there is none.
int32_t NameOf(CNode* node, CKString* name, int32_t missing) {
  CKWLayer* layer = LayerOf(node);
  // On this path *name keeps its former value, so a caller must go by the returned code and not by
  // the string.
  if (layer == nullptr) return missing;
  *name = layer->GetName();
  return 0;
}

// Puts the layer (taking the caller's reference) on top of the page's layers.
void AppendLayer(CKWPage* page, CKWLayer* layer) {
  // A null layer is accepted, so a failed NewLayer can be passed in directly. Both failures then
  // meet in the release below.
  CNode* node = layer != nullptr ? nodeCreate(layer, 0) : nullptr;
  if (node == nullptr) {
    objRelease(layer);
    return;
  }
  srvLockForWrite(page->GetLayerList());
  // Once the node exists it carries the layer's reference, so a failed insertion releases the node
  // alone. Releasing the layer as well would drop the reference twice.
  if (srvAddToEnd(page->GetLayerList(), node) == nullptr) nodeRelease(node);
  srvUnlock(page->GetLayerList());
}

bool IsEmptyName(const char* name) { return name == nullptr || *name == '\0'; }

}  // namespace

// A document without an owner has no listeners, which is why callers test the result before each
// notification.
CLayerNotify* CKWDoc::LayerListeners() const {
  return owner_ != nullptr ? static_cast<CLayerNotify*>(owner_->GetLayerNotify()) : nullptr;
}

CPageNotify* CKWDoc::PageListeners() const {
  return owner_ != nullptr ? static_cast<CPageNotify*>(owner_->GetPageNotify()) : nullptr;
}

CNode* CKWDoc::GetMainListFirst() {
  srvLockForRead(pages_);
  CNode* first = srvGetFirst(pages_);
  srvUnlock(pages_);
  return first;
}

// Index 0 is the master page and ordinary pages start at 1. An index at or past the end gives
// null, and the count is read under the same lock as the node so the two agree.
CNode* CKWDoc::GetPage(uint32_t index) {
  srvLockForRead(pages_);
  CNode* page = index < srvGetCount(pages_) ? srvGetNode(pages_, index) : nullptr;
  srvUnlock(pages_);
  return page;
}

// A null node, or one that sits in another list, gives -1. The list is compared first because an
// index means something only within pages_.
int32_t CKWDoc::GetPageIndex(CNode* page) {
  srvLockForRead(pages_);
  const int32_t index = page != nullptr && page->Server() == pages_ ? srvGetAbsIndex(pages_, page) : -1;
  srvUnlock(pages_);
  return index;
}

CNode* CKWDoc::GetFirstPage() { return GetPage(1); }

int32_t CKWDoc::GetPageCount() {
  srvLockForRead(pages_);
  // The master page is not counted: a list of four nodes is three pages. An empty list gives -1,
  // so compare with <= and not with == 0.
  const int32_t count = static_cast<int32_t>(srvGetCount(pages_)) - 1;
  srvUnlock(pages_);
  return count;
}

// Adds up the objects on the page's own layers. Objects of the master page are not included even
// when it is shown behind this page, and an unknown index gives 0.
uint32_t CKWDoc::GetPageObjectCount(uint32_t index) {
  CKWPage* page = PageOf(GetPage(index));
  if (page == nullptr) return 0;
  uint32_t count = 0;
  ForEachNode(page->GetLayerList(), [&](CNode* node) {
    if (CKWLayer* layer = LayerOf(node)) count += srvGetCount(layer->GetObjectList());
  });
  return count;
}

// Both switches must be on, the document's option and the page's own. The print code uses this
// answer to choose whether master objects are measured and drawn.
bool CKWDoc::IsMasterShown(CNode* page) {
  CKWPage* shown = PageOf(page);
  return settings_.master_option != 0 && shown != nullptr && shown->master_shown != 0;
}

void CKWDoc::DrawPageGuides(CNode* page, HDC dc, const view::CMapper* mapper, const tagBOUNDRECT* area, int32_t flag) {
  if (CKWPage* drawn = PageOf(page)) drawn->DrawGuides(dc, mapper, area, flag);
}

CKWPage* CKWDoc::MasterPage() { return PageOf(GetMainListFirst()); }

CNode* CKWDoc::MasterLayer(const char* name) { return LayerNamed(MasterPage(), name); }

// Builds the page completely before it enters pages_: first its node, then the layers, then the
// insertion next to `reference`. Listeners are told last, outside the lock, when the page already
// has its active layer.
CNode* CKWDoc::AddPage(CNode* reference, int32_t after) {
  auto* page = static_cast<CKWPage*>(CreateObjectByType(this, kTypePage));
  if (page == nullptr) return nullptr;
  CNode* node = nodeCreate(page, 0);
  if (node == nullptr) {
    // No node holds the page yet, so it is released directly. After this point releasing the node
    // is enough.
    page->Release();
    return nullptr;
  }
  // The first page ever added finds no master and starts without layers, becoming the master
  // itself. Later pages get new layers with the same names, order and switches, but none of the
  // master's objects.
  if (CKWPage* master = MasterPage()) {
    CStdServer* source = master->GetLayerList();
    srvLockForRead(source);
    for (CNode* layer = srvGetFirst(source); layer != nullptr; layer = nodeGetNext(layer)) {
      const CKWLayer* model = LayerOf(layer);
      if (model != nullptr) AppendLayer(page, NewLayer(this, model->GetName(), model->visible, model->locked, model->printable));
    }
    srvUnlock(source);
  }
  srvLockForWrite(pages_);
  CNode* placed = after != 0 ? srvAddAfter(pages_, reference, node) : srvAddBefore(pages_, reference, node);
  srvUnlock(pages_);
  if (placed == nullptr) {
    nodeRelease(node);
    return nullptr;
  }
  // The active layer is chosen by name, so this has to follow the copying of the layers.
  page->SetActiveLayer(active_layer_);
  if (CPageNotify* listeners = PageListeners()) listeners->OnPageAdded(placed);
  return placed;
}

// Returns 0 and changes nothing for null, a node of another list, the master page or the last
// ordinary page. With the master and one page left, GetPageCount is 1 and the deletion is refused.
int32_t CKWDoc::DeletePage(CNode* page) {
  if (page == nullptr || page->Server() != pages_ || page == GetMainListFirst() || GetPageCount() <= 1) return 0;
  // Listeners hear of it while the page is still in the list, so its index and neighbours can
  // still be asked for.
  if (CPageNotify* listeners = PageListeners()) listeners->OnPageDeleting(page);
  srvLockForWrite(pages_);
  nodeDetach(page);
  srvUnlock(pages_);
  // The node stays alive until its listeners have heard of it: they may compare it with theirs.
  if (CPageNotify* listeners = PageListeners()) listeners->OnPageDeleted(page);
  nodeRelease(page);
  return 1;
}

// Shared by AddLayer and InsertLayer, which have checked the names already. Each page, the master
// included, gets a layer object and node of its own, since a node can sit in one list only.
void CKWDoc::PutLayerOnPages(const char* name, int32_t visible, int32_t locked, int32_t printable,
                             const char* reference, int32_t after) {
  const CViewsHandsOff views(this, CViewsHandsOff::kLayerLists);
  ForEachPage(pages_, [&](CKWPage* page) {
    CKWLayer* layer = NewLayer(this, name, visible, locked, printable);
    CNode* node = layer != nullptr ? nodeCreate(layer, 0) : nullptr;
    if (node == nullptr) {
      objRelease(layer);
      // Leaves the lambda only, so the remaining pages still get their layer.
      return;
    }
    CStdServer* list = page->GetLayerList();
    // The reference is looked up again on every page, because the master's node would be no valid
    // position in another page's list. AddLayer passes no reference, so its anchor is null and the
    // second pair of calls applies.
    CNode* anchor = LayerNamed(page, reference);
    srvLockForWrite(list);
    CNode* placed = anchor != nullptr ? (after != 0 ? srvAddAfter(list, anchor, node) : srvAddBefore(list, anchor, node))
                                      : (after != 0 ? srvAddAfter(list, nullptr, node) : srvAddToEnd(list, node));
    srvUnlock(list);
    if (placed == nullptr) nodeRelease(node);
  });
}

int32_t CKWDoc::AddLayer(const char* name, int32_t visible, int32_t locked, int32_t printable, int32_t after,
                         int32_t silent) {
  if (IsEmptyName(name)) return kLayerNameEmpty;
  if (MasterLayer(name) != nullptr) return kLayerNameUsed;
  PutLayerOnPages(name, visible, locked, printable, nullptr, after);
  if (silent == 0 && LayerListeners() != nullptr) LayerListeners()->OnLayerAdded(name);
  return 0;
}

// The name must be new and the reference must exist, both judged by the master page before any
// page is touched. A refused call therefore leaves the document as it was.
int32_t CKWDoc::InsertLayer(const char* name, int32_t visible, int32_t locked, int32_t printable,
                            const char* reference, int32_t after, int32_t silent) {
  if (IsEmptyName(name)) return kLayerNameEmpty;
  if (MasterLayer(name) != nullptr) return kLayerNameUsed;
  if (MasterLayer(reference) == nullptr) return kLayerNotFound;
  PutLayerOnPages(name, visible, locked, printable, reference, after);
  if (silent == 0 && LayerListeners() != nullptr) LayerListeners()->OnLayerAdded(name);
  SetModified(1);
  return 0;
}

int32_t CKWDoc::ModifyLayer(const char* old_name, const char* new_name, int32_t visible, int32_t locked,
                            int32_t printable, int32_t keep_switches, int32_t keep_name, int32_t silent) {
  if (MasterLayer(old_name) == nullptr) return kLayerNotFound;
  if (keep_name == 0 && IsEmptyName(new_name)) return kLayerNameEmpty;
  if (keep_name == 0 && MasterLayer(new_name) != nullptr) return kLayerNameUsed;
  const CKString before(old_name);
  const CKString after(new_name != nullptr ? new_name : old_name);
  int32_t result = 0;
  {
    // The inner block ends the life of this object before the listeners are called.
    const CViewsHandsOff views(this, CViewsHandsOff::kLayerLists);
    ForEachPage(pages_, [&](CKWPage* page) {
      CKWLayer* layer = LayerOf(LayerNamed(page, before));
      if (layer == nullptr) return;
      layer->SetName(after);
      if (keep_switches != 0) return;
      // Compared before the switch is overwritten. One page that differs is enough to report the
      // change, and with keep_switches set the result stays 0.
      if (layer->visible != visible) result = kLayerVisibilityChanged;
      layer->visible = visible;
      layer->locked = locked;
      layer->printable = printable;
    });
  }
  if (silent == 0 && LayerListeners() != nullptr) {
    if (std::strcmp(before, after) != 0) LayerListeners()->OnLayerRenamed(before, after);
    LayerListeners()->OnLayerChanged(after, result != 0 ? 1 : 0);
  }
  SetModified(1);
  return result;
}

int32_t CKWDoc::DeleteLayer(const char* name, int32_t silent) {
  CNode* master_layer = MasterLayer(name);
  if (master_layer == nullptr) return kLayerNotFound;
  // A layer with neither neighbour is the only one on the master page, and pages must keep at
  // least one.
  if (nodeGetPrev(master_layer) == nullptr && nodeGetNext(master_layer) == nullptr) return kLayerIsTheOnlyOne;
  // Read now because the loop below also visits the master page and releases this very layer.
  const int32_t result = LayerOf(master_layer)->visible != 0 ? kLayerVisibilityChanged : 0;
  const CKString deleted(name);
  if (silent == 0 && LayerListeners() != nullptr) LayerListeners()->OnLayerDeleting(deleted);
  {
    const CViewsHandsOff views(this, CViewsHandsOff::kLayerLists);
    ForEachPage(pages_, [&](CKWPage* page) {
      CNode* layer = LayerNamed(page, deleted);
      if (layer == nullptr) return;
      srvLockForWrite(page->GetLayerList());
      nodeDetach(layer);
      srvUnlock(page->GetLayerList());
      // The page must let go of its active layer before the node is released, or it would be left
      // holding a node that is gone.
      if (page->GetActiveLayer() == layer) page->ClearActiveLayer();
      nodeRelease(layer);
    });
  }
  if (silent == 0 && LayerListeners() != nullptr) LayerListeners()->OnLayerDeleted(deleted);
  SetModified(1);
  return result;
}

// Returns 0 when the layer exists and an error code when it does not, so the result must not be
// used as a plain truth value.
int32_t CKWDoc::HasLayer(const char* name) { return MasterLayer(name) != nullptr ? 0 : kLayerMissing; }

int32_t CKWDoc::FindLayer(CNode* page, const char* name, CNode** layer) {
  CNode* found = LayerNamed(PageOf(page), name);
  // The output is written in both cases, so after a failed search it holds null.
  if (layer != nullptr) *layer = found;
  return found != nullptr ? 0 : kLayerNotFound;
}

// A null page asks the master page. Returns 1 when the layer was found and 0 otherwise, leaving
// the outputs untouched then. Each output may be null.
int32_t CKWDoc::GetLayerState(const char* name, int32_t* visible, int32_t* printable, int32_t* locked, CNode* page) {
  CKWLayer* layer = LayerOf(LayerNamed(page != nullptr ? PageOf(page) : MasterPage(), name));
  if (layer == nullptr) return 0;
  if (visible != nullptr) *visible = layer->visible;
  if (printable != nullptr) *printable = layer->printable;
  if (locked != nullptr) *locked = layer->locked;
  return 1;
}

// Returns 0 even when there is no layer, in which case the string is left unchanged.
int32_t CKWDoc::GetFirstLayerName(CKString* name) {
  CKWPage* master = MasterPage();
  NameOf(master != nullptr ? srvGetFirst(master->GetLayerList()) : nullptr, name, 0);
  return 0;
}

int32_t CKWDoc::GetLastLayerName(CKString* name) {
  CKWPage* master = MasterPage();
  NameOf(master != nullptr ? master->GetLayerList()->GetLast() : nullptr, name, 0);
  return 0;
}

// Next in the list means above on the page, since layers are added on top at the end. The topmost
// layer gives kNoLayerAbove and leaves `next` alone.
int32_t CKWDoc::GetNextLayerName(const char* name, CKString* next) {
  CNode* layer = MasterLayer(name);
  if (layer == nullptr) return kLayerNotFound;
  return NameOf(nodeGetNext(layer), next, kNoLayerAbove);
}

int32_t CKWDoc::GetPrevLayerName(const char* name, CKString* previous) {
  CNode* layer = MasterLayer(name);
  if (layer == nullptr) return kLayerNotFound;
  return NameOf(nodeGetPrev(layer), previous, kNoLayerBelow);
}

int32_t CKWDoc::SetActiveLayer(const char* name, int32_t silent) {
  // A null name is treated as an empty one, so it can be compared with the current name and
  // stored.
  const CKString wanted(name != nullptr ? name : "");
  if (std::strcmp(active_layer_, wanted) == 0) return 0;
  if (silent == 0 && LayerListeners() != nullptr) LayerListeners()->OnActiveLayerChanging(active_layer_);
  active_layer_ = wanted;
  srvLockForRead(pages_);
  // Written out instead of using ForEachPage because the first page that refuses the layer ends
  // the walk, and that path has to unlock the list itself.
  for (CNode* node = srvGetFirst(pages_); node != nullptr; node = nodeGetNext(node)) {
    CKWPage* page = PageOf(node);
    if (page != nullptr && page->SetActiveLayer(wanted) == 0) {
      srvUnlock(pages_);
      return 0;
    }
  }
  srvUnlock(pages_);
  if (silent == 0 && LayerListeners() != nullptr) LayerListeners()->OnActiveLayerChanged(wanted);
  // 1 means the active layer changed on all pages. 0 covers both a name that was active already
  // and a page that refused it.
  return 1;
}

}  // namespace vexport
