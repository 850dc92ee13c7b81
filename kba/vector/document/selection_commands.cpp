// SPDX-License-Identifier: GPL-3.0-or-later
// The selection's commands that change the selected objects without changing their kind:
// deleting, moving between layers and within the painting order, locking, stepping to a
// neighbour, and applying a matrix, a four-point mapping or a frame straightening. Each works on
// the selection's page in one named undo step, keeps the views from painting meanwhile and
// leaves the moved objects selected.
#include <algorithm>
#include <new>

#include "kba/orv_undo.h"
#include "kba/orv_view.h"
#include "kba/vector/document/document_data.h"
#include "kba/vector/document/selection.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/engine/matrices.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/util/double_list.h"

namespace {

// Undo step names: string ids of the engine's resource module.
enum : uint32_t {
  kUndoSendBackward = 2245,
  kUndoDelete = 2248,
  kUndoNormalize = 2249,
  kUndoBringForward = 2253,
  kUndoLock = 2256,
  kUndoMap = 2262,
  kUndoSendToBack = 2268,
  kUndoBringToFront = 2269,
  kUndoMoveToLayer = 2270,
  kUndoUnlock = 2276,
  kUndoTransform = 2308,
};

// The views' batch commands: stop painting, and paint again.
constexpr uint32_t kViewBatchBegin = 8;
constexpr uint32_t kViewBatchEnd = 9;

// Only the all-zero rectangle counts as empty. One with no width elsewhere, such as {5, 5, 5, 9},
// is not empty and still takes part in joining and repainting.
bool IsEmptyRect(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

CStdServer* ObjectsOf(CStdNode* layer) { return static_cast<CKWLayer*>(layer->Data())->Objects(); }

// The outermost group-begin node that holds the node, or the node itself at top level.
CStdNode* OutermostOf(CStdNode* node) {
  // Climbs one group per turn through group_link, so a member of a group inside another group
  // takes two turns. A node without a holder ends the climb and is returned as it is.
  while (CAbsObject* holder = CKWDoc::HolderOf(node)) {
    if (!holder->group_link) break;
    node = holder->group_link;
  }
  return node;
}

// A node without a holder counts as not selected, so callers need no null check of their own.
bool IsSelectedNode(CStdNode* node) {
  const CAbsObject* holder = CKWDoc::HolderOf(node);
  return holder && holder->selection_mark;
}

}  // namespace

// ---- shared steps ----

tagOBJECTDATA CSelection::DataOf(const Entry& entry) const {
  // The page node comes from info_ and not from the entry, so the result is right only while the
  // entry belongs to the selection's current page.
  return tagOBJECTDATA{entry.layer, info_.page_node, entry.object, entry.holder};
}

// Walks the document and not the selection's list, so the items come layer by layer in painting
// order, whatever order they were selected in. The ordering commands depend on this. The result is
// a plain copy that outlives DeselectAll, which the commands call before they move anything.
std::vector<tagOBJECTDATA> CSelection::CollectTopLevel() {
  std::vector<tagOBJECTDATA> found;
  if (!info_.count || !layers_) return found;
  for (CStdNode* layer = layers_->GetFirst(); layer; layer = layers_->GetNext(layer)) {
    if (!LayerUsable(layer)) continue;
    CStdServer* objects = ObjectsOf(layer);
    for (CStdNode* node = objects->GetFirst(); node; node = objects->GetNext(node)) {
      CAbsObject* holder = CKWDoc::HolderOf(node);
      // A group is represented by its begin node alone; its members carry a group_link and are
      // passed over.
      if (holder->selection_mark && !holder->group_link) found.push_back({layer, info_.page_node, node, holder});
    }
  }
  return found;
}

// Unlike CollectTopLevel, this follows the selection's own list. The arranging commands need that
// order, since ArrangeObjects takes the front item as its reference.
std::vector<tagOBJECTDATA> CSelection::TopLevelItems() {
  std::vector<tagOBJECTDATA> items;
  for (SelectionPosition at = GetFirst(); at; at = GetNext(at, 1)) {
    items.push_back(DataOf(*EntryAt(static_cast<dsDListItem*>(at))));
  }
  return items;
}

// Each call needs its EndViewBatch on every way out, early returns included; otherwise the views
// are never told to paint again.
void CSelection::BeginViewBatch() {
  if (views_) views_->CommandAll(nullptr, kViewBatchBegin, nullptr);
}

void CSelection::EndViewBatch() {
  if (views_) views_->CommandAll(nullptr, kViewBatchEnd, nullptr);
}

// An all-zero area stands for nothing drawn and asks for no repaint.
void CSelection::InvalidateArea(int32_t page, const RECT& area) {
  if (views_ && !IsEmptyRect(area)) views_->InvalidatePage(page, &area);
}

// Call this after Rebuild, when info_.drawn_bounds already describes the new state, with `saved`
// taken before the change. With {10, 0, 20, 10} saved and {30, 0, 40, 10} now, the area {10, 0,
// 40, 10} is repainted, so both the old and the new place are covered.
void CSelection::InvalidateOldAndNew(int32_t page, const RECT& saved) {
  RECT area = info_.drawn_bounds;
  // Joining an all-zero rectangle would stretch the area to the origin.
  if (!IsEmptyRect(saved)) {
    area.left = std::min(area.left, saved.left);
    area.top = std::min(area.top, saved.top);
    area.right = std::max(area.right, saved.right);
    area.bottom = std::max(area.bottom, saved.bottom);
  }
  InvalidateArea(page, area);
}

// ---- deleting ----

HRESULT CSelection::DeleteObjects() {
  if (!pages_ || !info_.count) return S_FALSE;
  const int32_t page = info_.page;
  const RECT drawn = info_.drawn_bounds;
  // One element per item: a group goes whole with its begin marker.
  std::vector<tagOBJECTDATA> victims;
  // The list is built before any state changes, so running out of memory here can return at once
  // with nothing to close.
  try {
    for (dsDListItem* item = dsDListFirst(entries_, nullptr); item; item = dsDListNext(item, nullptr)) {
      if (!EntryAt(item)->holder->group_link) victims.push_back(DataOf(*EntryAt(item)));
    }
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  BeginChange();
  BeginViewBatch();
  // The entries are dropped while their nodes still exist; `victims` holds its own copies of what
  // the deletion needs.
  DeselectAll();
  HRESULT deleted = S_OK;
  {
    const UndoStepScope step(document_, kUndoDelete);
    deleted = document_->DeleteObjects(victims.data(), static_cast<uint32_t>(victims.size()));
  }
  EndViewBatch();
  Rebuild();
  info_.last_command = 12;
  EndChange();
  // The area saved at the start is used because the deselected objects no longer count in
  // info_.drawn_bounds.
  InvalidateArea(page, drawn);
  return FAILED(deleted) ? deleted : S_OK;
}

// ---- layers and painting order ----

HRESULT CSelection::MoveToLayer(int32_t layer) {
  if (!pages_ || !info_.count) return S_FALSE;
  // A layer of -1 means the current one, and GetCurrentLayer writes its number over the parameter.
  // The test order matters: virtual_layers_ is checked before it is used.
  if (layer == -1 && (!virtual_layers_ || FAILED(virtual_layers_->GetCurrentLayer(&layer)))) return S_FALSE;
  std::vector<tagOBJECTDATA> objects = CollectTopLevel();
  const int32_t page = info_.page;
  BeginChange();
  DeselectAll();
  BeginViewBatch();
  bool moved = false;
  {
    const UndoStepScope step(document_, kUndoMoveToLayer);
    for (tagOBJECTDATA& object : objects) {
      // The move and the selection share one record, so Select sees whatever the move left in it.
      // An object that did not move is selected again too, and a single failure is not reported:
      // the result is S_FALSE only when nothing moved.
      if (document_->MoveObjectToLayer(&object, static_cast<uint32_t>(layer)) == S_OK) moved = true;
      Select(&object);
    }
  }
  EndViewBatch();
  if (moved) InvalidateArea(page, info_.drawn_bounds);
  info_.last_command = 17;
  EndChange();
  return moved ? S_OK : S_FALSE;
}

// Carries out the moves strictly in the order given, so each caller has to list them so that the
// selected objects keep their order among themselves. As in MoveToLayer, every object is selected
// again whether it moved or not.
HRESULT CSelection::MoveInOrder(std::vector<PlannedMove> moves, uint32_t name, int32_t command) {
  const int32_t page = info_.page;
  BeginChange();
  DeselectAll();
  BeginViewBatch();
  bool moved = false;
  {
    const UndoStepScope step(document_, name);
    for (PlannedMove& move : moves) {
      // The first node has to be looked up now and not when the move was planned, because each
      // earlier move to the start has put another node there.
      if (move.to_start) {
        // Before whatever stands first in the layer now.
        CStdNode* first = ObjectsOf(move.target.layer)->GetFirst();
        move.target = {move.target.layer, move.target.page, first, CKWDoc::HolderOf(first)};
      }
      // A plan without a target layer means the object stays where it is. If all plans are like
      // that, the command ends with S_FALSE.
      if (move.target.layer && document_->MoveObject(&move.object, &move.target, move.after) == S_OK) moved = true;
      Select(&move.object);
    }
  }
  EndViewBatch();
  if (moved) InvalidateArea(page, info_.drawn_bounds);
  info_.last_command = command;
  EndChange();
  return moved ? S_OK : S_FALSE;
}

// Moving to the end in painting order keeps the objects' relative order. In A B C D with A and B
// selected, A goes first, giving B C D A, and then B, giving C D A B.
HRESULT CSelection::BringToFront() {
  if (!pages_) return E_UNEXPECTED;
  if (!info_.count) return S_FALSE;
  std::vector<PlannedMove> moves;
  for (const tagOBJECTDATA& object : CollectTopLevel()) {
    // No reference: the end of the layer, painted last.
    moves.push_back({object, {object.layer, object.page, nullptr, nullptr}, 0});
  }
  return MoveInOrder(std::move(moves), kUndoBringToFront, 19);
}

HRESULT CSelection::SendToBack() {
  if (!pages_) return E_UNEXPECTED;
  if (!info_.count) return S_FALSE;
  std::vector<PlannedMove> moves;
  const std::vector<tagOBJECTDATA> objects = CollectTopLevel();
  // Walked backwards because each object lands in front of the one moved before it. In A B C D
  // with B and C selected, C goes first, giving C A B D, and then B, giving B C A D.
  for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
    moves.push_back({*object, {object->layer, object->page, nullptr, nullptr}, 0, true});
  }
  return MoveInOrder(std::move(moves), kUndoSendToBack, 21);
}

// The places are taken from the order as it stands, before anything moves, so that a selected
// neighbour is never jumped over.
HRESULT CSelection::BringForward() {
  if (!pages_) return E_UNEXPECTED;
  if (!info_.count) return S_FALSE;
  std::vector<PlannedMove> moves;
  const std::vector<tagOBJECTDATA> objects = CollectTopLevel();
  // In A B C D with A and B selected, B is planned to go after C, while A has the selected B as
  // its neighbour and stays. The result is A C B D.
  for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
    CStdServer* nodes = ObjectsOf(object->layer);
    // The search starts behind the group's end marker; from the begin marker the next node would
    // be inside the group itself.
    CStdNode* last = object->holder->IsGroupBegin() && object->holder->group_end ? object->holder->group_end
                                                                                 : object->object;
    CStdNode* next = nodes->GetNext(last);
    PlannedMove move{*object, {}, 1};
    if (next && !IsSelectedNode(next)) {
      CAbsObject* holder = CKWDoc::HolderOf(next);
      // When the neighbour is a group, its end marker is the reference, so the object lands behind
      // the whole group and not among its members.
      CStdNode* reference = holder->IsGroupBegin() && holder->group_end ? holder->group_end : next;
      move.target = {object->layer, object->page, reference, CKWDoc::HolderOf(reference)};
    }
    moves.push_back(move);
  }
  return MoveInOrder(std::move(moves), kUndoBringForward, 20);
}

HRESULT CSelection::SendBackward() {
  if (!pages_) return E_UNEXPECTED;
  if (!info_.count) return S_FALSE;
  std::vector<PlannedMove> moves;
  // The mirror of BringForward. In A B C D with B and C selected, B is planned to go before A,
  // while C has the selected B in front of it and stays. The result is B A C D.
  for (const tagOBJECTDATA& object : CollectTopLevel()) {
    CStdNode* previous = ObjectsOf(object.layer)->GetPrev(object.object);
    PlannedMove move{object, {}, 0};
    if (previous && !IsSelectedNode(previous)) {
      // Below a group, not into it.
      CStdNode* reference = OutermostOf(previous);
      move.target = {object.layer, object.page, reference, CKWDoc::HolderOf(reference)};
    }
    moves.push_back(move);
  }
  return MoveInOrder(std::move(moves), kUndoSendBackward, 22);
}

// ---- locking ----

HRESULT CSelection::LockObjects() {
  if (!pages_) return E_UNEXPECTED;
  if (!info_.count) return S_FALSE;
  BeginChange();
  {
    const UndoStepScope step(document_, kUndoLock);
    for (dsDListItem* item = dsDListFirst(entries_, nullptr); item; item = dsDListNext(item, nullptr)) {
      const tagOBJECTDATA object = DataOf(*EntryAt(item));
      // The undo record is written before the flag changes. The entries include group members, so
      // a group is locked member by member.
      KvdUndoRecord_LockUnlock(document_, &object, 1);
      object.holder->flags |= kHolderLocked;
    }
  }
  // Locked objects cannot stay selected.
  DeselectAll();
  info_.last_command = 33;
  EndChange();
  return S_OK;
}

HRESULT CSelection::UnlockObjects() {
  if (!pages_) return E_UNEXPECTED;
  if (!info_.count) return S_FALSE;
  BeginChange();
  {
    const UndoStepScope step(document_, kUndoUnlock);
    for (dsDListItem* item = dsDListFirst(entries_, nullptr); item; item = dsDListNext(item, nullptr)) {
      const tagOBJECTDATA object = DataOf(*EntryAt(item));
      // Objects that are not locked are skipped, so they leave no undo record.
      if (!(object.holder->flags & kHolderLocked)) continue;
      KvdUndoRecord_LockUnlock(document_, &object, 0);
      object.holder->flags &= ~kHolderLocked;
    }
  }
  info_.last_command = 34;
  EndChange();
  return S_OK;
}

// Works on any page by its index and through all of its layers, without asking LayerUsable or
// looking at the selection. Of the selection's state only last_command changes, so there is no
// BeginChange and EndChange pair here.
HRESULT CSelection::UnlockPage(uint32_t page) {
  if (!pages_) return E_UNEXPECTED;
  CStdNode* page_node = pages_->GetNode(page);
  if (!page_node) return E_INVALIDARG;
  CStdServer* layers = CKWDoc::PageOf(page_node)->Layers();
  {
    const UndoStepScope step(document_, kUndoUnlock);
    for (CStdNode* layer = layers->GetFirst(); layer; layer = layers->GetNext(layer)) {
      CStdServer* objects = ObjectsOf(layer);
      for (CStdNode* node = objects->GetFirst(); node; node = objects->GetNext(node)) {
        CAbsObject* holder = CKWDoc::HolderOf(node);
        if (!(holder->flags & kHolderLocked)) continue;
        const tagOBJECTDATA object{layer, page_node, node, holder};
        KvdUndoRecord_LockUnlock(document_, &object, 0);
        holder->flags &= ~kHolderLocked;
      }
    }
  }
  info_.last_command = 35;
  return S_OK;
}

// ---- stepping to a neighbour ----

HRESULT CSelection::SelectNeighbour(bool next) {
  if (!pages_) return E_UNEXPECTED;
  // A neighbour is defined only for a single item; a group with all its members counts as one.
  if (!info_.count || info_.top_level != 1) return S_FALSE;
  // Stepping forward starts from the last entry and stepping back from the first, so that a
  // selected group is left at its far end and not entered.
  const Entry* entry = EntryAt(next ? dsDListLast(entries_, nullptr) : dsDListFirst(entries_, nullptr));
  CStdServer* objects = ObjectsOf(entry->layer);
  CStdNode* node = next ? objects->GetNext(entry->object) : objects->GetPrev(entry->object);
  if (!node) return S_FALSE;
  tagOBJECTDATA item{entry->layer, info_.page_node, node, CKWDoc::HolderOf(node)};
  tagOBJECTDATA outer{};
  // A neighbour inside a group is replaced by its outermost group, which is then selected as a
  // whole.
  if (document_->GetOutermostGroup(&item, &outer) == S_OK) item = outer;
  BeginChange();
  DeselectAll();
  Select(&item);
  info_.last_command = next ? 48 : 47;
  EndChange();
  // If Select does not take the neighbour, the count is zero and the result is S_FALSE. The former
  // selection has been dropped by then.
  return info_.count ? S_OK : S_FALSE;
}

HRESULT CSelection::SelectPrevious() { return SelectNeighbour(false); }

HRESULT CSelection::SelectNext() { return SelectNeighbour(true); }

// ---- matrices, mappings and frames ----

HRESULT CSelection::ApplyToItems(int32_t command, bool redraw, const std::function<HRESULT(CAbsObject*)>& apply) {
  const int32_t page = info_.page;
  // The old bounds have to be saved before the first object changes, for InvalidateOldAndNew to
  // join with the new ones after Rebuild.
  const RECT saved = info_.drawn_bounds;
  BeginChange();
  BeginViewBatch();
  for (dsDListItem* item = dsDListFirst(entries_, nullptr); item; item = dsDListNext(item, nullptr)) {
    CAbsObject* holder = EntryAt(item)->holder;
    // Group members are passed over: `apply` runs once per top-level item, for a group on its
    // begin holder.
    if (holder->group_link) continue;
    const HRESULT applied = apply(holder);
    // The first failure ends the loop, and this way out has to close the view batch and the change
    // itself. Items handled before it keep their change.
    if (FAILED(applied)) {
      EndViewBatch();
      info_.last_command = 1;
      EndChange();
      return applied;
    }
  }
  EndViewBatch();
  Rebuild();
  if (redraw) InvalidateOldAndNew(page, saved);
  info_.last_command = command;
  EndChange();
  return S_OK;
}

HRESULT CSelection::ApplyMatrix(const tagTRANSFORMMATRIX2D& matrix, bool about_centre, const POINT* offset,
                                bool redraw) {
  // Opens no undo step of its own: TransformObjects opens one around it, and Copy runs inside its
  // caller's.
  if (!info_.count) return S_FALSE;
  tagTRANSFORMMATRIX2D used = matrix;
  if (about_centre || offset) {
    // The matrix works about the point: there and back again around it.
    const RECT& b = info_.bounds;
    POINT c = offset ? *offset : POINT{};
    if (about_centre) {
      // The halving truncates: with left 10 and right 21 the centre is 10 + 11 / 2 = 15.
      c = POINT{b.left + std::abs(b.right - b.left) / 2, b.top + std::abs(b.bottom - b.top) / 2};
      // With both given, the offset is taken off the centre: centre (15, 20) and offset (5, 0)
      // give the point (10, 20). An offset alone is the point itself.
      if (offset) c = POINT{c.x - offset->x, c.y - offset->y};
    }
    tagTRANSFORMMATRIX2D there, back, half;
    mtMakeOffsetMatrix(&there, nullptr, -c.x, -c.y);
    mtMakeOffsetMatrix(&back, nullptr, c.x, c.y);
    // The order is shift to the origin, the matrix, shift back. Doubling about x = 10 takes 12 to
    // 2, then to 4, then to 14, while 10 itself stays fixed.
    mtCombineTransformMatrix2D(&half, &there, &matrix);
    mtCombineTransformMatrix2D(&used, &half, &back);
  }
  return ApplyToItems(37, redraw, [&used](CAbsObject* holder) { return holder->Transform(&used); });
}

HRESULT CSelection::TransformObjects(const tagTRANSFORMMATRIX2D* matrix) {
  if (!pages_) return E_UNEXPECTED;
  if (!matrix) return E_INVALIDARG;
  if (!info_.count) return S_FALSE;
  // The step is opened after the checks, so a refused call leaves no step behind, and it stays
  // open until ApplyMatrix has finished.
  const UndoStepScope step(document_, kUndoTransform);
  return ApplyMatrix(*matrix, false, nullptr, true);
}

HRESULT CSelection::MapObjects(const POINT* s0, const POINT* s1, const POINT* s2, const POINT* s3, const POINT* d0,
                               const POINT* d1, const POINT* d2, const POINT* d3) {
  if (!pages_) return E_UNEXPECTED;
  for (const POINT* p : {s0, s1, s2, s3, d0, d1, d2, d3}) {
    if (!p) return E_INVALIDARG;
  }
  if (!info_.count) return S_FALSE;
  const UndoStepScope step(document_, kUndoMap);
  // The points go unchanged to each item's MapPoints. Capturing them by reference is enough
  // because ApplyToItems calls the function before it returns and does not keep it.
  return ApplyToItems(36, true, [&](CAbsObject* holder) { return holder->MapPoints(s0, s1, s2, s3, d0, d1, d2, d3); });
}

HRESULT CSelection::NormalizeObjects() {
  if (!pages_) return E_UNEXPECTED;
  if (!info_.count) return S_FALSE;
  const UndoStepScope step(document_, kUndoNormalize);
  return ApplyToItems(38, true, [](CAbsObject* holder) { return holder->NormalizeFrame(); });
}
