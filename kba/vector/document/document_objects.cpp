// SPDX-License-Identifier: GPL-3.0-or-later
// The document's object operations: objects placed into a layer and taken out again, groups
// looked up and dissolved, objects found under a point, measured and counted, points snapped to
// the guide lines and grids. Every change of a list happens between the view commands 8 and 9
// and is reported to the tool host.
#include "kba/vector/document/document_objects.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <new>

#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/document/undo_manager.h"
#include "kba/vector/geometry/point_geometry.h"
#include "kba/vector/model/mapper.h"
#include "kba/vector/objects/object_holder.h"

namespace {

CKWLayer* LayerOf(CStdNode* node) { return node ? static_cast<CKWLayer*>(node->Data()) : nullptr; }

// The lock bit marks a layer to skip when it is set, while the visible and printable bits mark one
// to skip when they are clear. Without the matching flag no layer is skipped.
bool LayerSkipped(const CKWLayer* layer, uint32_t flags) {
  return ((flags & kFindSkipLockedLayers) && (layer->flags & kLayerBitLocked)) ||
         ((flags & kFindSkipHiddenLayers) && !(layer->flags & kLayerBitVisible)) ||
         ((flags & kFindSkipUnprintableLayers) && !(layer->flags & kLayerBitPrintable));
}

// A group lies in the layer's list as a begin marker, its members and an end marker. A top-level
// search offers the begin marker for the whole group and drops everything with a group link. Any
// other search offers the members and drops both markers. So the group link and the markers must
// agree, or an object is offered twice or not at all.
bool ObjectOffered(CAbsObject* holder, uint32_t flags) {
  if (!holder) return false;
  if ((flags & kFindSkipLockedObjects) && (holder->flags & kHolderLocked)) return false;
  if ((flags & kFindSelectedOnly) && holder->selection_mark == 0) return false;
  if (flags & kFindTopLevel) return holder->group_link == nullptr && holder->GetType() != kObjectGroupEnd;
  return !holder->IsGroupBegin() && holder->GetType() != kObjectGroupEnd;
}

// One page's layers from `layer` (or the top) down, each from below `object` (or its last).
HRESULT FindOnPage(CKWPage* page, uint32_t flags, KvdObjectTest test, void* test_data, CStdNode* start_layer,
                   CStdNode* start_object, CStdNode** layer, CStdNode** object) {
  CStdServer* layers = page->Layers();
  ListLock layers_lock(layers, false);
  for (CStdNode* l = start_layer ? start_layer : layers->GetLast(); l; l = layers->GetPrev(l)) {
    CKWLayer* data = LayerOf(l);
    if (LayerSkipped(data, flags)) continue;
    CStdServer* objects = data->Objects();
    ListLock objects_lock(objects, false);
    // Only the start layer resumes below the start object; each layer under it is searched from
    // its last object. GetPrev leaves the start object itself out, so repeated calls with the last
    // hit move on and do not find it again.
    CStdNode* o = l == start_layer && start_object ? objects->GetPrev(start_object) : objects->GetLast();
    for (; o; o = objects->GetPrev(o)) {
      CAbsObject* holder = CKWDoc::HolderOf(o);
      if (!ObjectOffered(holder, flags) || !test(holder, flags, test_data)) continue;
      *layer = l;
      *object = o;
      // The first match ends the search, and both locks are let go here. The caller gets bare node
      // pointers that are no longer guarded by them.
      return S_OK;
    }
  }
  return S_FALSE;
}

struct HitQuery {
  POINT point;
  int tolerance;
  int hit_code;
};

// The continue bit only steers the walk through the lists, so it is taken out before the flags
// reach the object's own hit test.
int HitsPoint(CAbsObject* holder, uint32_t flags, void* data) {
  auto* query = static_cast<HitQuery*>(data);
  return holder->HitTest(&query->point, query->tolerance, flags & ~kFindContinue, &query->hit_code);
}

struct BoundsQuery {
  IOrvStyleManager* manager;
  RECT* rects[3];
};

// Uses the search as a plain walk: the answer 0 means no match, so the search goes on through
// every offered object. The merge bit lets each object add to the rectangles that the objects
// before it have left.
int MergeBounds(CAbsObject* holder, uint32_t, void* data) {
  auto* query = static_cast<BoundsQuery*>(data);
  const uint32_t selectors[3] = {kBoundsDrawn | kBoundsMerge, kBoundsGeometry | kBoundsMerge,
                                 kBoundsExact | kBoundsMerge};
  for (int i = 0; i < 3; ++i) holder->GetRepRect(query->manager, query->rects[i], selectors[i]);
  return 0;
}

// Only four zeros count as empty. A rectangle without area elsewhere, such as 5, 5, 5, 5, still
// counts as bounds.
bool IsEmpty(const RECT& r) { return r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0; }

bool IsComplete(const tagOBJECTDATA* object) {
  return object && object->layer && object->page && object->object && object->holder;
}

// The grid line nearest to `p` (half a step goes up).
LONG NearestGridLine(LONG p, LONG origin, int32_t step) {
  // The sum is done in 64 bits, because the distance between two LONG values may not fit into a
  // LONG. The caller must pass a step above zero.
  const int64_t offset = int64_t{p} - origin;
  int64_t lines = offset / step;
  int64_t rest = offset % step;
  if (rest < 0) {
    rest += step;
    --lines;
  }
  if (2 * rest >= step) ++lines;
  return static_cast<LONG>(origin + lines * step);
}

}  // namespace

// Searches one page, or the master page before it when asked. On input `layer` and `object` count
// only with the continue flag, where they hold the last hit; otherwise they are cleared. The
// answer is S_OK with both set, or S_FALSE with both null.
HRESULT KvdFindObject(CKWDoc* data, CStdNode* page, uint32_t flags, KvdObjectTest test, void* test_data,
                      CStdNode** layer, CStdNode** object) {
  if (!data || !page || !test || !layer || !object) return E_INVALIDARG;
  const bool continues = flags & kFindContinue;
  // The start nodes are handed only to the search of `page` itself, so a continued search cannot
  // be combined with one that begins on the master page.
  if (continues && (!*layer || !*object || (flags & kFindMasterFirst))) return E_INVALIDARG;
  CStdNode* start_layer = continues ? *layer : nullptr;
  CStdNode* start_object = continues ? *object : nullptr;
  *layer = *object = nullptr;
  CStdNode* master = data->GetMasterPage();
  if ((flags & kFindMasterFirst) && page != master && master) {
    if (FindOnPage(CKWDoc::PageOf(master), flags, test, test_data, nullptr, nullptr, layer, object) == S_OK) return S_OK;
  }
  return FindOnPage(CKWDoc::PageOf(page), flags, test, test_data, start_layer, start_object, layer, object);
}

HRESULT KvdHitTestObjects(CKWDoc* data, CStdNode* page, const POINT& point, int tolerance, uint32_t flags,
                          CStdNode** layer, CStdNode** object, int* hit_code) {
  HitQuery query{point, tolerance, 0};
  const HRESULT found = KvdFindObject(data, page, flags, HitsPoint, &query, layer, object);
  // An object that was tested and missed may have left a code in the query, so the code goes out
  // only with a hit.
  if (hit_code) *hit_code = found == S_OK ? query.hit_code : 0;
  return found;
}

int KvdObjectsBounds(CKWDoc* data, IOrvStyleManager* manager, CStdNode* page, uint32_t flags, RECT* a, RECT* b,
                     RECT* c) {
  RECT unused[3]{};
  // Each output may be null. A local rectangle then takes its place, so that the merging and the
  // test for empty bounds need no null checks.
  BoundsQuery query{manager, {a ? a : &unused[0], b ? b : &unused[1], c ? c : &unused[2]}};
  for (RECT* r : query.rects) *r = RECT{};
  CStdNode* layer = nullptr;
  CStdNode* object = nullptr;
  // The layer and object start as null here, and the search refuses to continue from null, hence
  // the continue bit is removed. The result is not looked at, since this test never matches; the
  // rectangles tell whether anything was there.
  KvdFindObject(data, page, (flags | kFindTopLevel) & ~kFindContinue, MergeBounds, &query, &layer, &object);
  return !IsEmpty(*query.rects[0]) || !IsEmpty(*query.rects[1]) || !IsEmpty(*query.rects[2]);
}

void COrvDocument::SendObjectsEvent(uint32_t code, const tagOBJECTDATA* objects, uint32_t count) {
  const tagORVEVENT_OBJECTS payload{sizeof payload, 0, count, objects};
  SendEvent(code, &payload);
}

// Wraps the object in a new holder and list node and puts it into the layer. The order matters:
// the node goes into the list first, because binding the holder needs its finished place, and the
// event and undo record come last, when the object is bound. The caller has checked that the layer
// node is valid and that `where`, if given, is in its list.
HRESULT COrvDocument::PlaceObject(IUnknown* object, CStdNode* page, CStdNode* layer, CStdNode* where, int after,
                                  tagOBJECTDATA* out) {
  CKWDoc* data = Data();
  void* found = nullptr;
  // The query's reference is held until the holder has been bound, and each path from here on must
  // release it.
  if (FAILED(object->QueryInterface(IID_IOrvObject, &found)) || !found) return E_INVALIDARG;
  auto* engine_object = static_cast<IOrvObject*>(found);
  auto* holder = new (std::nothrow) CPlugObj;
  auto* node = holder ? new (std::nothrow) CStdNode(holder) : nullptr;
  if (!node) {
    if (holder) holder->Release();
    engine_object->Release();
    return E_OUTOFMEMORY;
  }
  CStdServer* objects = LayerOf(layer)->Objects();
  BeginViewChange();
  holder->SetParent(data);
  {
    ListLock lock(objects, true);
    // Without a given object the holder goes to the end, else after or before it.
    objects->Attach(node, !where ? objects->GetLast() : after ? where : objects->GetPrev(where));
  }
  EndViewChange();
  data->CountChange();
  data->SetDirty(1);
  const tagOBJECTDATA placed{layer, page, node, holder};
  const HRESULT bound = holder->Attach(engine_object, &placed);
  engine_object->Release();
  if (FAILED(bound)) return bound;
  SendObjectsEvent(kEventObjectsInserted, &placed, 1);
  IUnknown* self = static_cast<IOrvDocument*>(this);
  const UndoStepScope step(self, kUndoNameInsertObject);
  // The last argument tells the two uses of this record apart: 1 for objects just inserted, 0 in
  // DeleteObjects for objects to be taken out.
  KvdUndoRecord_AddDelObject(self, &placed, 1, 1);
  if (out) *out = placed;
  return bound;
}

HRESULT COrvDocument::InsertObject(IUnknown* object, int32_t page, int32_t layer, tagOBJECTDATA* out) {
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  CStdNode* page_node = data->GetPage(page);
  if (!object || !page_node) return E_INVALIDARG;
  CStdNode* layer_node = CKWDoc::PageOf(page_node)->LayerNode(layer);
  if (!layer_node) return E_INVALIDARG;
  // Without a target node the object goes to the end of the layer's list, which is the end where
  // searches begin, so it is found before the others.
  return PlaceObject(object, page_node, layer_node, nullptr, 1, out);
}

HRESULT COrvDocument::InsertObjectAt(IUnknown* object, const tagOBJECTDATA* where, int32_t after, tagOBJECTDATA* out) {
  if (!Data()) return E_UNEXPECTED;
  if (!object || !where || !where->page || !where->layer) return E_INVALIDARG;
  // A target without an object is allowed and means the end of the layer. A given object must be
  // in that very layer's list, since its node is used as the position there.
  if (where->object && where->object->Server() != LayerOf(where->layer)->Objects()) return E_INVALIDARG;
  return PlaceObject(object, where->page, where->layer, where->object, after, out);
}

// Inserting into a view's page needs the views' current page and layer, which come with them.
HRESULT COrvDocument::InsertObjectInView(IUnknown*, IOrvView*, tagOBJECTDATA*) { return E_NOTIMPL; }

// Takes one object, or a group with all its nodes, out of the list for good. It records no undo
// and sends no event or view command; DeleteObjects does that around it. A member of a group is
// refused, because it may go only with its group or after its link has been cleared.
HRESULT COrvDocument::DeleteObject(const tagOBJECTDATA& object) {
  CAbsObject* holder = CKWDoc::HolderOf(object.object);
  if (!holder || holder->group_link) return E_UNEXPECTED;
  CStdServer* objects = LayerOf(object.layer)->Objects();
  if (object.object->Server() != objects) return E_INVALIDARG;
  ListLock lock(objects, true);
  if (holder->IsGroupBegin()) {
    // The members up to and with the end marker go first.
    CStdNode* end = holder->group_end;
    for (CStdNode* member = objects->GetNext(object.object); member;) {
      // The next node is read before this one is detached and released. The end marker gives null,
      // which ends the loop after the marker itself has gone.
      CStdNode* next = member == end ? nullptr : objects->GetNext(member);
      CKWDoc::HolderOf(member)->group_link = nullptr;
      objects->Detach(member)->Release();
      member = next;
    }
  }
  objects->Detach(object.object)->Release();
  Data()->CountChange();
  Data()->SetDirty(1);
  return S_OK;
}

HRESULT COrvDocument::DeleteObjects(tagOBJECTDATA* objects, uint32_t count) {
  if (!Data()) return E_UNEXPECTED;
  if (count && !IsComplete(objects)) return E_INVALIDARG;
  // The event goes out while the objects are still in their lists, so a receiver can look at them.
  SendObjectsEvent(kEventObjectsPreDelete, objects, count);
  // While the undo history records, its record takes the objects out and keeps them.
  IUnknown* self = static_cast<IOrvDocument*>(this);
  const UndoStepScope step(self, kUndoNameDeleteObjects);
  HRESULT result = KvdUndoRecord_AddDelObject(self, objects, count, 0);
  // S_FALSE means that nothing was recorded and the objects are still in place, so they are
  // deleted below. With any other answer the work is finished or has failed, and deleting here
  // would touch the objects a second time.
  if (result != S_FALSE) return result;
  result = S_OK;
  BeginViewChange();
  for (uint32_t i = 0; i < count; ++i) result = IsComplete(&objects[i]) ? DeleteObject(objects[i]) : E_INVALIDARG;
  EndViewChange();
  return result;
}

// Follows the group links outward to a group that has none. For an object in group B, itself
// inside group A, the link gives B, then A, and A is returned. An object outside any group gives
// S_FALSE and a cleared record. `object` and `out` must be different records, since `out` is
// cleared before `object` is read.
HRESULT COrvDocument::GetOutermostGroup(const tagOBJECTDATA* object, tagOBJECTDATA* out) {
  if (!object || !out || !object->holder) return E_INVALIDARG;
  *out = tagOBJECTDATA{};
  CStdNode* outer = object->holder->group_link;
  if (!outer) return S_FALSE;
  while (CAbsObject* holder = CKWDoc::HolderOf(outer)) {
    if (!holder->group_link) break;
    outer = holder->group_link;
  }
  *out = tagOBJECTDATA{object->layer, object->page, outer, CKWDoc::HolderOf(outer)};
  return S_OK;
}

HRESULT COrvDocument::Ungroup(tagOBJECTDATA* group) {
  if (!Data()) return E_UNEXPECTED;
  if (!IsComplete(group) || !group->holder->IsGroupBegin() || !group->holder->group_end) return E_INVALIDARG;
  CStdServer* objects = LayerOf(group->layer)->Objects();
  CAbsObject* begin = group->holder;
  // While the history records, the group's links are kept before they change; the deletion of
  // the empty pair is recorded in the same step.
  IUnknown* self = static_cast<IOrvDocument*>(this);
  const UndoStepScope step(self, kUndoNameUngroup);
  const HRESULT recorded = KvdUndoRecord_UnGroup(self, group);
  if (FAILED(recorded)) return recorded;
  BeginViewChange();
  {
    ListLock lock(objects, true);
    for (CStdNode* member = objects->GetNext(group->object); member && member != begin->group_end;
         member = objects->GetNext(member)) {
      CAbsObject* holder = CKWDoc::HolderOf(member);
      // Only direct members change their link, and they take over the group's own one. If the
      // group lies inside another, its members thus become members of that outer group; otherwise
      // they end up with no link. Nodes inside nested groups keep theirs.
      if (holder->group_link == group->object) holder->group_link = begin->group_link;
    }
    // The end marker follows the begin marker at once: the pair holds nothing any more.
    objects->Attach(objects->Detach(begin->group_end), group->object);
    // DeleteObject refuses anything with a group link, so the emptied group must lose its own
    // before it is deleted. This comes after the members have inherited that link.
    begin->group_link = nullptr;
  }
  // With the end marker directly behind the begin marker, deleting the group removes just these
  // two nodes. Were the marker still at its old place, the former members would be deleted too.
  const HRESULT deleted = DeleteObjects(group, 1);
  EndViewChange();
  return deleted;
}

// The members of a group, a nested group counted by its own members (one when it stays a group).
uint32_t COrvDocument::CountMembers(const tagOBJECTDATA& group) {
  CStdServer* objects = LayerOf(group.layer)->Objects();
  CAbsObject* begin = group.holder;
  uint32_t count = 0;
  for (CStdNode* member = objects->GetNext(group.object); member && member != begin->group_end;
       member = objects->GetNext(member)) {
    CAbsObject* holder = CKWDoc::HolderOf(member);
    // The walk also passes through the nodes inside nested groups. The link test leaves those to
    // the recursive call, so they are not counted twice.
    if (holder->group_link != group.object) continue;
    if (!holder->IsGroupBegin()) {
      ++count;
      continue;
    }
    const uint32_t inner = CountMembers(tagOBJECTDATA{group.layer, group.page, member, holder});
    count += inner > 1 ? 1 : inner;
  }
  return count;
}

// Ungroups a group with at most one member and answers S_OK; a larger one stays and gives S_FALSE.
// `count` is the number before ungrouping. If a group holds only a nested group of two objects,
// the inner count 2 becomes 1, so the outer group is dissolved and the nested one stays.
HRESULT COrvDocument::DissolveSmallGroup(tagOBJECTDATA* group, uint32_t* count) {
  if (!Data()) return E_UNEXPECTED;
  if (!IsComplete(group) || !group->holder->IsGroupBegin() || !group->holder->group_end) return E_INVALIDARG;
  const uint32_t members = CountMembers(*group);
  if (count) *count = members;
  if (members > 1) return S_FALSE;
  const HRESULT ungrouped = Ungroup(group);
  return FAILED(ungrouped) ? ungrouped : S_OK;
}

// Snaps x and y separately, in the order guide lines, document grid, mapper's grid; a later source
// gets only the axes still free. Flag bits 1, 2 and 4 turn these sources off in that order.
// INT_MAX as a distance marks an axis that nothing caught, and its coordinate stays as it came in.
// If neither axis is caught the answer is S_FALSE.
HRESULT COrvDocument::SnapPoint(IOrvMapper* mapper, int32_t page, const POINT* in, POINT* out, POINT* distances,
                                uint32_t flags) {
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  if (!in || !out || !mapper) return E_INVALIDARG;
  CStdNode* page_node = data->GetPage(page);
  if (!page_node) return E_INVALIDARG;
  *out = *in;
  int best_x = INT_MAX, best_y = INT_MAX;
  // Each set of guide lines catches points only while it is shown and snapping is on for it.
  const auto snaps = [this](uint32_t shown, uint32_t snapping) {
    return (setup_.display & shown) && (setup_.display & snapping);
  };
  if (!(flags & 1)) {
    if (snaps(kDisplayGuides, kDisplayGuidesSnap)) {
      data->SnapToGuideLines(page_node, mapper, setup_.snap_range, *in, out, &best_x, &best_y);
    }
    CStdNode* master = data->GetMasterPage();
    if (master != page_node && snaps(kDisplayMasterGuides, kDisplayMasterGuidesSnap)) {
      // The best distances of the page's own guide lines are passed on, so both sets of lines
      // share one result.
      data->SnapToGuideLines(master, mapper, setup_.snap_range, *in, out, &best_x, &best_y);
    }
  }
  const tagORVGRIDDATA& grid = *data->GetGridData();
  // Both steps must be above zero, because NearestGridLine divides by them.
  const bool grid_on = (grid.flags & kGridSnap) && (grid.flags & kGridShown) && grid.step_x > 0 && grid.step_y > 0;
  if (!(flags & 2) && grid_on) {
    POINT origin{};
    mapper->GetOrigin(&origin);
    // This grid has no catching range: once on, it takes each free axis at any distance. For the
    // point (103, 48), with a guide line holding x at 100, x keeps its distance 3. With origin 0
    // and step 10, y goes to 50 with distance 2, and nothing is left for the mapper's grid.
    if (best_x == INT_MAX) {
      out->x = NearestGridLine(in->x, origin.x, grid.step_x);
      best_x = std::abs(out->x - in->x);
    }
    if (best_y == INT_MAX) {
      out->y = NearestGridLine(in->y, origin.y, grid.step_y);
      best_y = std::abs(out->y - in->y);
    }
  }
  if (!(flags & 4) && (best_x == INT_MAX || best_y == INT_MAX)) {
    POINT snapped{};
    if (mapper->SnapToGrid(in, &snapped, nullptr, best_x == INT_MAX, best_y == INT_MAX) == S_OK) {
      if (best_x == INT_MAX) {
        out->x = snapped.x;
        best_x = std::abs(snapped.x - in->x);
      }
      if (best_y == INT_MAX) {
        out->y = snapped.y;
        best_y = std::abs(snapped.y - in->y);
      }
    }
  }
  if (distances) *distances = POINT{best_x, best_y};
  return best_x != INT_MAX || best_y != INT_MAX ? S_OK : S_FALSE;
}

HRESULT COrvDocument::FindObjectAtPoint(const POINT* pt, int32_t tolerance, int32_t page, int32_t flags,
                                        tagOBJECTDATA* io, int32_t* hit_code) {
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  if (!pt || !io) return E_INVALIDARG;
  CStdNode* layer = nullptr;
  CStdNode* object = nullptr;
  CStdNode* page_node = nullptr;
  // A negative value has the top flag bit set. The search then goes on from the page, layer and
  // object in `io`, and the page number is not used.
  if (flags < 0) {
    page_node = io->page;
    layer = io->layer;
    object = io->object;
  } else {
    *io = tagOBJECTDATA{};
    page_node = data->GetPage(page);
  }
  if (!page_node) return E_INVALIDARG;
  int code = 0;
  const HRESULT found =
      KvdHitTestObjects(data, page_node, *pt, tolerance, static_cast<uint32_t>(flags), &layer, &object, &code);
  if (hit_code) *hit_code = code;
  // When nothing is found, `io` keeps the last hit of a continued search, but is already cleared
  // for a new one.
  if (found != S_OK) return found;
  ListLock lock(LayerOf(layer)->Objects(), false);
  *io = tagOBJECTDATA{layer, page_node, object, CKWDoc::HolderOf(object)};
  return S_OK;
}

HRESULT COrvDocument::GetPageBounds(int32_t page, uint32_t flags, RECT* a, RECT* b, RECT* c) {
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  CStdNode* page_node = data->GetPage(page);
  if (!page_node) return E_INVALIDARG;
  // S_FALSE means that all three rectangles came out as zeros, as on a page without offered
  // objects.
  return KvdObjectsBounds(data, style_manager_.get(), page_node, flags, a, b, c) ? S_OK : S_FALSE;
}

HRESULT COrvDocument::GetObjectRects(const tagOBJECTDATA* object, RECT* a, RECT* b, RECT* c) {
  if (!Data()) return E_UNEXPECTED;
  if (!object || !object->holder) return E_INVALIDARG;
  RECT* rects[3] = {a, b, c};
  // The selectors 1, 2 and 3 belong to `a`, `b` and `c`. A null rectangle is skipped but does not
  // shift the numbers of the others.
  for (uint32_t i = 0; i < 3; ++i) {
    if (rects[i]) object->holder->GetRepRect(style_manager_.get(), rects[i], i + 1);
  }
  return S_OK;
}

HRESULT COrvDocument::GetObjectInterface(const tagOBJECTDATA* object, void** out) {
  if (!object || !out || !object->holder) return E_INVALIDARG;
  *out = object->holder->GetObject();
  return *out ? S_OK : E_FAIL;
}

HRESULT COrvDocument::GetStatistics(tagORVSTATISTICS* record) {
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  // The caller must fill in the size beforehand; the record is cleared and the size written again
  // afterwards.
  if (!record || record->size != sizeof(tagORVSTATISTICS)) return E_INVALIDARG;
  *record = tagORVSTATISTICS{};
  record->size = sizeof(tagORVSTATISTICS);
  record->pages = static_cast<uint32_t>(data->GetPageCount());
  CStdNode* master = data->GetMasterPage();
  // The number of layers is read from the master page alone, while the objects are counted on the
  // master and on each page after it.
  record->layers = master ? CKWDoc::PageOf(master)->Layers()->GetCount() : 0;
  record->counters = 11;
  for (CStdNode* page = master; page; page = data->GetNextPage(page)) {
    CStdServer* layers = CKWDoc::PageOf(page)->Layers();
    for (CStdNode* layer = layers->GetFirst(); layer; layer = layers->GetNext(layer)) {
      CStdServer* objects = LayerOf(layer)->Objects();
      for (CStdNode* object = objects->GetFirst(); object; object = objects->GetNext(object)) {
        const int type = CKWDoc::HolderOf(object)->GetType();
        // The record has one counter for each type from 0 to 10, the eleven given above. The check
        // keeps other types from writing outside the array.
        if (type >= 0 && type <= 10) ++record->objects[type];
      }
    }
  }
  return S_OK;
}

namespace {

// The last node of an object's run: a group's end marker, else the node itself.
CStdNode* RunEnd(CStdNode* node) {
  CAbsObject* holder = CKWDoc::HolderOf(node);
  return holder && holder->IsGroupBegin() && holder->group_end ? holder->group_end : node;
}

// The nodes of an object's run, in list order.
std::vector<CStdNode*> RunOf(CStdServer* objects, CStdNode* node) {
  std::vector<CStdNode*> run{node};
  for (CStdNode* end = RunEnd(node); run.back() != end && objects->GetNext(run.back());) {
    run.push_back(objects->GetNext(run.back()));
  }
  return run;
}

}  // namespace

// Takes objects out and hands them to the caller in a list, groups with all their nodes. The list
// holds the nodes until RestoreObjects puts them back or FreeDetachedObjects releases them; both
// delete the list, so exactly one of them may be called.
HRESULT COrvDocument::DetachObjects(const tagOBJECTDATA* objects, uint32_t count, tagORVDETACHEDOBJECTS** out) {
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  if (!out || (count && !objects)) return E_INVALIDARG;
  *out = nullptr;
  // All objects are checked before the first one is taken out, so bad input changes nothing.
  for (uint32_t i = 0; i < count; ++i) {
    if (!IsComplete(&objects[i]) || objects[i].object->Server() != LayerOf(objects[i].layer)->Objects()) {
      return E_INVALIDARG;
    }
    if (objects[i].holder->group_link) return E_UNEXPECTED;  // a member goes only with its group
  }
  auto* list = new (std::nothrow) tagORVDETACHEDOBJECTS;
  if (!list) return E_OUTOFMEMORY;
  BeginViewChange();
  try {
    for (uint32_t i = 0; i < count; ++i) {
      const tagOBJECTDATA& object = objects[i];
      CStdServer* nodes = LayerOf(object.layer)->Objects();
      ListLock lock(nodes, true);
      for (CStdNode* node : RunOf(nodes, object.object)) {
        // The entry is stored before the node is detached: if storing fails, the node is still in
        // its list and RestoreObjects puts back just the earlier ones. The previous node is read
        // after the run's earlier nodes have gone. Taking B and C from A B C D therefore stores A
        // for both.
        list->entries.push_back({{object.layer, object.page, node, CKWDoc::HolderOf(node)}, nodes->GetPrev(node)});
        nodes->Detach(node);
      }
      data->CountChange();
      data->SetDirty(1);
    }
  } catch (const std::bad_alloc&) {
    EndViewChange();
    RestoreObjects(list);
    return E_OUTOFMEMORY;
  }
  EndViewChange();
  *out = list;
  return S_OK;
}

HRESULT COrvDocument::RestoreObjects(tagORVDETACHEDOBJECTS* list) {
  if (!Data()) return E_UNEXPECTED;
  if (!list) return E_INVALIDARG;
  BeginViewChange();
  // Backward order is essential, because each stored neighbour is valid only for the list as it
  // was when that node was taken out. For A D with B and C both stored behind A, C goes in first,
  // giving A C D, then B, giving A B C D.
  for (auto entry = list->entries.rbegin(); entry != list->entries.rend(); ++entry) {
    CStdServer* nodes = LayerOf(entry->object.layer)->Objects();
    ListLock lock(nodes, true);
    nodes->Attach(entry->object.object, entry->previous);
  }
  EndViewChange();
  delete list;
  return S_OK;
}

HRESULT COrvDocument::FreeDetachedObjects(tagORVDETACHEDOBJECTS* list) {
  if (!list) return E_INVALIDARG;
  for (const auto& entry : list->entries) entry.object.object->Release();
  delete list;
  return S_OK;
}

// Moves an object, or a whole group, within its layer or to another layer of the same page. Both
// move events are sent even if the object already is where it should go; the answer is then
// S_FALSE and the document is not made dirty.
HRESULT COrvDocument::MoveTo(tagOBJECTDATA* object, CStdNode* layer, CStdNode* where, int after) {
  CKWDoc* data = Data();
  if (!data) return E_UNEXPECTED;
  if (!IsComplete(object) || object->holder->group_link) return E_INVALIDARG;
  CStdServer* from = LayerOf(object->layer)->Objects();
  CStdServer* to = LayerOf(layer)->Objects();
  if (object->object->Server() != from || (where && where->Server() != to)) return E_INVALIDARG;
  SendObjectsEvent(kEventObjectPreMove, object, 1);
  BeginViewChange();
  const std::vector<CStdNode*> run = RunOf(from, object->object);
  // The node the run is to follow: the target, the one before it, or the layer's last.
  CStdNode* previous = !where ? to->GetLast() : after ? RunEnd(where) : to->GetPrev(where);
  const bool inside_run = std::find(run.begin(), run.end(), previous) != run.end();
  // Nothing moves when the run already follows `previous`, or when the target position lies in the
  // run itself. In A B C, moving B behind A finds A already in front of B. The second case must be
  // caught, because `previous` or `where` would be detached with the run and could no longer serve
  // as a position.
  const bool stays = (to == from && (previous == from->GetPrev(run.front()) || inside_run)) ||
                     (where && std::find(run.begin(), run.end(), where) != run.end());
  if (!stays) {
    // An unnamed step records the place the object leaves.
    IUnknown* self = static_cast<IOrvDocument*>(this);
    const UndoStepScope step(self, 0);
    // The former place is read and recorded before the nodes are detached, while the list still
    // shows the neighbour in front of the run.
    const tagOBJECTDATA former{object->layer, object->page, from->GetPrev(run.front()), nullptr};
    const tagOBJECTDATA moved{layer, object->page, object->object, object->holder};
    KvdUndoRecord_ChangeObjectNode(self, &moved, &former);
    ListLock from_lock(from, true);
    for (CStdNode* node : run) from->Detach(node);
    ListLock to_lock(to, true);
    for (CStdNode* node : run) {
      to->Attach(node, previous);
      // Each node follows the one just attached, which keeps the run's order and leaves a group's
      // markers around its members. Each holder is also told its new place.
      previous = node;
      CKWDoc::HolderOf(node)->SetPlace(object->page, layer, node);
    }
    object->layer = layer;
  }
  EndViewChange();
  SendObjectsEvent(kEventObjectPostMove, object, 1);
  if (stays) return S_FALSE;
  data->SetDirty(1);
  return S_OK;
}

HRESULT COrvDocument::MoveObject(tagOBJECTDATA* object, const tagOBJECTDATA* target, int32_t after) {
  // MoveTo keeps the object's page and changes only its layer, so a target on another page is
  // refused.
  if (!object || !target || !target->layer || object->page != target->page) return E_INVALIDARG;
  return MoveTo(object, target->layer, target->object, after);
}

HRESULT COrvDocument::MoveObjectToLayer(tagOBJECTDATA* object, uint32_t layer) {
  if (!object || !object->page) return E_INVALIDARG;
  CStdNode* layer_node = CKWDoc::PageOf(object->page)->LayerNode(static_cast<int32_t>(layer));
  if (!layer_node) return E_INVALIDARG;
  return MoveTo(object, layer_node, nullptr, 1);
}

// Puts the point onto the line through `a` and `b` and then snaps it along that line. `delta` is
// the signed way from the original point, unlike the distances of SnapPoint, which are absolute
// and measured from the projection here.
HRESULT COrvDocument::SnapPointOnLine(IOrvMapper* mapper, int32_t page, const POINT* in, POINT* out, POINT* delta,
                                      uint32_t flags, const POINT* a, const POINT* b) {
  if (!in || !out || !a || !b) return E_INVALIDARG;
  POINT projection{};
  ToLine(*a, *b, *in, projection);
  POINT snapped{}, distances{};
  // Bit 4 keeps the mapper's grid out of this first try, so that INT_MAX tells exactly which axes
  // a guide line or the document grid has caught.
  const HRESULT snap = SnapPoint(mapper, page, &projection, &snapped, &distances, flags | 4);
  if (FAILED(snap)) return snap;
  const bool x_snapped = distances.x != INT_MAX, y_snapped = distances.y != INT_MAX;
  POINT result = projection;
  if (a->y == b->y) {
    result = POINT{snapped.x, a->y};
  } else if (a->x == b->x) {
    result = POINT{a->x, snapped.y};
  } else if (x_snapped || y_snapped) {
    // The two cases above leave only sloping lines, so neither this division nor the one by the
    // slope meets zero.
    const double slope = static_cast<double>(b->y - a->y) / (b->x - a->x);
    const POINT by_x{snapped.x, static_cast<LONG>(projection.y + (snapped.x - projection.x) * slope)};
    const POINT by_y{static_cast<LONG>(projection.x + (snapped.y - projection.y) / slope), snapped.y};
    const auto away = [&](const POINT& p) {
      return std::hypot(double(p.x - projection.x), double(p.y - projection.y));
    };
    // Each caught coordinate gives its own point on the line, and the one nearer to the projection
    // wins. On the line from (0, 0) to (100, 50) with projection (40, 20), a snapped x of 44 gives
    // (44, 22) and a snapped y of 25 gives (50, 25). The first is about 4.5 away, the second about
    // 11.2, so (44, 22) is taken.
    result = !y_snapped ? by_x : !x_snapped ? by_y : away(by_x) <= away(by_y) ? by_x : by_y;
  } else if (!(flags & 4)) {
    // Flags 3 leave only the mapper's grid. If that catches nothing either, SnapPoint has copied
    // its input and the result is the projection.
    SnapPoint(mapper, page, &projection, &result, nullptr, 3);
  }
  *out = result;
  if (delta) *delta = POINT{result.x - in->x, result.y - in->y};
  return S_OK;
}
