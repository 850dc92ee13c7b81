// SPDX-License-Identifier: GPL-3.0-or-later
#include "vexport/model/objects_face.h"

#include <cstring>

#include "platform/com/storage.h"
#include "vexport/model/document.h"
#include "vexport/model/document_face.h"
#include "vexport/model/document_views.h"
#include "vexport/model/layer.h"
#include "vexport/model/node.h"
#include "vexport/model/node_helpers.h"
#include "vexport/model/objects_face_parts.h"
#include "vexport/model/page.h"
#include "vexport/objects/document_identity.h"
#include "vexport/objects/document_storage.h"
#include "vexport/objects/kw_object.h"
#include "vexport/view/mapper.h"
#include "vexport/view/paint_server.h"

namespace vexport {
namespace {

// Only layer and page are tested, so the handle of a placed object also serves as the position of
// its layer.
bool IsLayerPosition(const tagORVPOSITION* handle) {
  return handle != nullptr && handle->layer != nullptr && handle->page != nullptr;
}

// Reads just the layer member, which lets SetObjectLabel pass an object's handle. Null when the
// node yields no layer.
CStdServer* ObjectsOf(const tagORVPOSITION* layer) {
  CKWLayer* plane = LayerOf(layer->layer);
  return plane != nullptr ? plane->GetObjectList() : nullptr;
}

// The layer list of the page and the object list of the layer, read-locked in that order.
class ReadLocks {
 public:
  // Both lists are looked up before either is locked, and a missing one is skipped. Code that
  // takes both locks must keep this order, page list before object list, or two threads could each
  // wait for the other.
  explicit ReadLocks(const tagORVPOSITION* layer) : layers_(PageLayers(layer)), objects_(ObjectsOf(layer)) {
    if (layers_ != nullptr) srvLockForRead(layers_);
    if (objects_ != nullptr) srvLockForRead(objects_);
  }
  // Unlocks in the reverse order and repeats the null tests, so only what the constructor locked
  // is unlocked.
  ~ReadLocks() {
    if (objects_ != nullptr) srvUnlock(objects_);
    if (layers_ != nullptr) srvUnlock(layers_);
  }
  // A copy would unlock both lists a second time.
  ReadLocks(const ReadLocks&) = delete;
  ReadLocks& operator=(const ReadLocks&) = delete;
  // Null when the layer has no object list; callers then answer S_FALSE or pass the null on.
  CStdServer* Objects() const { return objects_; }

 private:
  static CStdServer* PageLayers(const tagORVPOSITION* layer) {
    CKWPage* page = PageOf(layer->page);
    return page != nullptr ? page->GetLayerList() : nullptr;
  }
  CStdServer* layers_;
  CStdServer* objects_;
};

}  // namespace

// Without a document the answer is E_UNEXPECTED, as in the other calls of this interface, and that
// test comes before anything else.
HRESULT CDoc_IOrvaneObjects::Reserved() { return link_.Document() != nullptr ? E_NOTIMPL : E_UNEXPECTED; }

// Tests the count first, so a page left over from an earlier selection is not reported once
// nothing is selected. Callers take null as "nothing selected".
CNode* CDoc_IOrvaneObjects::SelectionPage() {
  CKWDoc* document = link_.Document();
  return document != nullptr && document->Selection().count != 0 ? document->GetSelectionPage() : nullptr;
}

// A negative index is refused before the cast, which would turn -1 into 4294967295.
CNode* CDoc_IOrvaneObjects::PageAt(int32_t page) {
  CKWDoc* document = link_.Document();
  return document != nullptr && page >= 0 ? document->GetPage(static_cast<uint32_t>(page)) : nullptr;
}

// A null node gives S_FALSE and leaves the handle alone. The first, last and find calls have
// cleared it by then, so a miss gives a blank handle; the stepping calls have not, so there the
// handle stays on the last object reached. The object member is null when the node's object is not
// a CKWObject.
HRESULT CDoc_IOrvaneObjects::Fill(tagORVPOSITION* object, const tagORVPOSITION* layer, CNode* node) {
  if (node == nullptr) return S_FALSE;
  *object = {layer->layer, layer->page, node, dynamic_cast<CKWObject*>(nodeGetObject(node))};
  return S_OK;
}

// Takes a loose object, one whose handle has an object but no node and no layer, and makes the
// handle a placed one. On an error the handle is unchanged and still loose, so the caller can try
// again or pass it to FreeObject.
HRESULT CDoc_IOrvaneObjects::InsertObject(tagORVPOSITION* object, const tagORVPOSITION* layer,
                                          const tagORVPOSITION* after) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (object == nullptr || object->object == nullptr || object->node != nullptr || object->layer != nullptr ||
      !IsLayerPosition(layer))
    return E_INVALIDARG;
  // A null or unplaced handle is not an error here: the object is then added without a reference
  // node.
  CNode* reference = IsPlaced(after) ? after->node : nullptr;
  // A named local, so it lasts until the function returns; an unnamed temporary would be gone
  // before AddObject ran. The calls that alter objects use kSelectionArea, while those that only
  // change what is selected use kFrameOnly.
  const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
  CNode* node = document->AddObject(layer->page, layer->layer, object->object, reference, 1);
  if (node == nullptr) return E_OUTOFMEMORY;
  object->node = node;
  object->layer = layer->layer;
  object->page = layer->page;
  return S_OK;
}

// The reverse of InsertObject: the handle comes back loose, ready for InsertObject at another
// place or for FreeObject.
HRESULT CDoc_IOrvaneObjects::RemoveObject(tagORVPOSITION* object) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (!IsPlaced(object)) return E_INVALIDARG;
  const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
  // The whole selection is dropped, even when this object is not part of it, and before the
  // detach, so that the selection does not refer to a node that is leaving its list.
  document->DeselectAll(1);
  CObjBase* detached = document->DetachObject(object->node, object->layer, object->page);
  if (detached == nullptr) return S_OK;
  *object = {nullptr, nullptr, nullptr, dynamic_cast<CKWObject*>(detached)};
  return S_OK;
}

// Accepts loose objects only. A placed object is still held by its layer's list and has to go
// through RemoveObject first.
HRESULT CDoc_IOrvaneObjects::FreeObject(tagORVPOSITION* object) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  if (object == nullptr || object->object == nullptr || object->node != nullptr || object->layer != nullptr)
    return E_INVALIDARG;
  object->object->Release();
  // With the pointer cleared, a second call on the same handle ends in E_INVALIDARG instead of a
  // second Release.
  object->object = nullptr;
  return S_OK;
}

// The result is cleared before the layer is checked, so object and layer must be two different
// handles; with one handle for both, the layer would be wiped and the call refused.
HRESULT CDoc_IOrvaneObjects::GetFirstObject(tagORVPOSITION* object, const tagORVPOSITION* layer) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  if (object == nullptr) return E_INVALIDARG;
  *object = {};
  if (!IsLayerPosition(layer)) return E_INVALIDARG;
  // The locks go after the return expression is evaluated, so Fill still reads the node under
  // them.
  ReadLocks locks(layer);
  return Fill(object, layer, srvGetFirst(locks.Objects()));
}

HRESULT CDoc_IOrvaneObjects::GetLastObject(tagORVPOSITION* object, const tagORVPOSITION* layer) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  if (object == nullptr) return E_INVALIDARG;
  *object = {};
  if (!IsLayerPosition(layer)) return E_INVALIDARG;
  ReadLocks locks(layer);
  // GetLast is a member call and needs a list, so a layer without one goes to Fill as a null node
  // and answers S_FALSE.
  return Fill(object, layer, locks.Objects() != nullptr ? locks.Objects()->GetLast() : nullptr);
}

// The object has to lie on the given layer and page because the layer handle decides which lists
// are locked; otherwise the walk would run through a list that nobody holds. Past either end the
// answer is S_FALSE with the handle unchanged, so a loop must stop on the result and not wait for
// a blank handle.
HRESULT CDoc_IOrvaneObjects::Step(tagORVPOSITION* object, const tagORVPOSITION* layer, CNode* (*next)(CNode*)) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  if (!IsPlaced(object) || !IsLayerPosition(layer) || object->layer != layer->layer || object->page != layer->page)
    return E_INVALIDARG;
  ReadLocks locks(layer);
  return Fill(object, layer, next(object->node));
}

HRESULT CDoc_IOrvaneObjects::GetNextObject(tagORVPOSITION* object, const tagORVPOSITION* layer) {
  return Step(object, layer, nodeGetNext);
}

HRESULT CDoc_IOrvaneObjects::GetPrevObject(tagORVPOSITION* object, const tagORVPOSITION* layer) {
  return Step(object, layer, nodeGetPrev);
}

HRESULT CDoc_IOrvaneObjects::SetObjectLabel(const tagORVPOSITION* object, const char* text) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  if (!IsPlaced(object)) return E_INVALIDARG;
  CStdServer* list = ObjectsOf(object);
  // Label searches read the text under the read lock of this same list, so the change needs the
  // write lock. The result is kept in a local so that the unlock comes before the return.
  if (list != nullptr) srvLockForWrite(list);
  const bool stored = object->node->SetText(text);
  if (list != nullptr) srvUnlock(list);
  return stored ? S_OK : E_OUTOFMEMORY;
}

// A miss gives S_FALSE and a blank handle. To visit all matches, start here and pass the same
// handle to FindNextObjectByLabel until it answers S_FALSE.
HRESULT CDoc_IOrvaneObjects::FindObjectByLabel(tagORVPOSITION* object, const tagORVPOSITION* layer,
                                               const char* text) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  if (object == nullptr || text == nullptr) return E_INVALIDARG;
  *object = {};
  if (!IsLayerPosition(layer)) return E_INVALIDARG;
  ReadLocks locks(layer);
  return Fill(object, layer, locks.Objects() != nullptr ? FindNodeByLabel(locks.Objects(), text) : nullptr);
}

// Continues from the node in the handle, which must therefore lie on the given layer. After the
// last match the handle still names that match.
HRESULT CDoc_IOrvaneObjects::FindNextObjectByLabel(tagORVPOSITION* object, const tagORVPOSITION* layer,
                                                   const char* text) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  if (text == nullptr || !IsPlaced(object) || !IsLayerPosition(layer) || object->layer != layer->layer)
    return E_INVALIDARG;
  ReadLocks locks(layer);
  return Fill(object, layer, nodeFindNextByLabel(object->node, text));
}

// Needs the full handle, since the document is given page, node and layer together; DeselectObject
// passes only page and node.
HRESULT CDoc_IOrvaneObjects::SelectObject(const tagORVPOSITION* object) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (!IsPlaced(object)) return E_INVALIDARG;
  const CViewsHandsOff views(document, CViewsHandsOff::kFrameOnly);
  document->SelectObject(object->page, object->node, object->layer, 1, 0);
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::DeselectObject(const tagORVPOSITION* object) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (!IsPlaced(object)) return E_INVALIDARG;
  const CViewsHandsOff views(document, CViewsHandsOff::kFrameOnly);
  document->DeselectObject(object->page, object->node, 1);
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::SelectAll(int32_t page) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  // The page number is resolved before the views are touched, so a bad index is refused without
  // any effect on them.
  CNode* sheet = PageAt(page);
  if (sheet == nullptr) return E_INVALIDARG;
  const CViewsHandsOff views(document, CViewsHandsOff::kFrameOnly);
  document->SelectAll(sheet, 1);
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::DeselectAll() {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  const CViewsHandsOff views(document, CViewsHandsOff::kFrameOnly);
  document->DeselectAll(1);
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::InvertSelection(int32_t page) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  CNode* sheet = PageAt(page);
  if (sheet == nullptr) return E_INVALIDARG;
  const CViewsHandsOff views(document, CViewsHandsOff::kFrameOnly);
  document->InvertSelection(sheet, 1);
  return S_OK;
}

// The rectangle is in user units. Its two corners are mapped one by one and handed on in the order
// given, without sorting them.
HRESULT CDoc_IOrvaneObjects::SelectInRect(view::CScrMapper* mapper, int32_t page, const tagORVRECTD* rect,
                                          int32_t add) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  CNode* sheet = PageAt(page);
  if (mapper == nullptr || rect == nullptr || sheet == nullptr) return E_INVALIDARG;
  const POINT a = ToDocPoint(mapper, rect->x1, rect->y1);
  const POINT b = ToDocPoint(mapper, rect->x2, rect->y2);
  const CViewsHandsOff views(document, CViewsHandsOff::kFrameOnly);
  document->SelectInRect(RECT{a.x, a.y, b.x, b.y}, sheet, add);
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::SelectAtPoint(view::CScrMapper* mapper, int32_t page, double x, double y, int32_t add) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  CNode* sheet = PageAt(page);
  if (mapper == nullptr || sheet == nullptr) return E_INVALIDARG;
  const CViewsHandsOff views(document, CViewsHandsOff::kFrameOnly);
  // Selecting keeps an object that is already selected.
  document->SelectAt(ToDocPoint(mapper, x, y), sheet, mapper, add, 1);
  return S_OK;
}

// Asks GetSelectionInfo for the page and the bounds only. When the selection is on another page
// the answer is S_FALSE, though rect has been filled by then, so a caller must look at the result
// before using it. An empty selection also gives S_FALSE, with rect untouched.
HRESULT CDoc_IOrvaneObjects::GetSelectionRectOnPage(view::CScrMapper* mapper, int32_t page, tagORVRECTD* rect) {
  int32_t selection_page = -1;
  const HRESULT result = GetSelectionInfo(&selection_page, nullptr, nullptr, mapper, nullptr, rect);
  if (result != S_OK) return result;
  return selection_page == page ? S_OK : S_FALSE;
}

HRESULT CDoc_IOrvaneObjects::DeleteSelection(int32_t page) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  CNode* sheet = PageAt(page);
  if (sheet == nullptr) return E_INVALIDARG;
  // A selection on another page, or none, counts as nothing to do. The sheet is known to be
  // non-null here, so a null selection page cannot match it.
  if (sheet != SelectionPage()) return S_OK;
  const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
  // The two undo calls must stay paired; a return added between them would leave the step open.
  document->BeginUndoStep();
  document->DeleteSelection(sheet, 1, 1);
  document->EndUndoStep();
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::DuplicateSelection() {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
  document->Duplicate(0);
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::MoveSelection(view::CScrMapper* mapper, double dx, double dy) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (mapper == nullptr) return E_INVALIDARG;
  const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
  document->MoveSelection(POINT{mapper->absUStoDBx(dx), mapper->absUStoDBy(dy)}, 1, 1);
  return S_OK;
}

// Turns a target for the top left corner into an offset. With geometry at left 200, top 100 and a
// target mapped to (500, 80), the selection moves by (300, -20).
HRESULT CDoc_IOrvaneObjects::MoveSelectionTo(view::CScrMapper* mapper, double x, double y) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (mapper == nullptr) return E_INVALIDARG;
  // With nothing selected there is no rectangle to measure from, so the call succeeds before
  // geometry is read.
  if (SelectionPage() == nullptr) return S_OK;
  const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
  const POINT to = ToDocPoint(mapper, x, y);
  const tagBOUNDRECT& geometry = document->Selection().geometry;
  document->MoveSelection(POINT{to.x - geometry.left, to.y - geometry.top}, 1, 1);
  return S_OK;
}

// The top left corner stays fixed and the size is replaced. For a geometry of 100, 50, 300, 150
// and a new size mapped to 400 by 50, the target is 100, 50, 500, 100: twice as wide and half as
// high.
HRESULT CDoc_IOrvaneObjects::ResizeSelection(view::CScrMapper* mapper, double width, double height) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (mapper == nullptr) return E_INVALIDARG;
  if (SelectionPage() == nullptr) return S_OK;
  const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
  const tagBOUNDRECT& g = document->Selection().geometry;
  // Both rectangles are copies, because g refers to the document's own selection, which the
  // scaling may change.
  const RECT from{g.left, g.top, g.right, g.bottom};
  const RECT to{g.left, g.top, g.left + mapper->absUStoDBx(width), g.top + mapper->absUStoDBy(height)};
  document->ScaleSelection(from, to, 1, 1);
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::RotateSelection(view::CScrMapper* mapper, double x, double y, float degrees) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (mapper == nullptr) return E_INVALIDARG;
  const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
  // The centre is a position and is mapped; the angle is passed on in degrees as given.
  document->RotateSelection(ToDocPoint(mapper, x, y), degrees, 1, 1);
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::MirrorSelection(view::CScrMapper* mapper, double x1, double y1, double x2, double y2) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (mapper == nullptr) return E_INVALIDARG;
  const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
  document->MirrorSelection(ToDocPoint(mapper, x1, y1), ToDocPoint(mapper, x2, y2), 1, 1);
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::RedrawSelection() {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  // GetPaintServer hands out a reference, which is released below once the redraw has been asked
  // for.
  view::CPaintServer* views = document->GetPaintServer();
  if (views == nullptr) return E_OUTOFMEMORY;
  views->InvalidateSelection();
  views->Release();
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::ArrayCopySelection(view::CScrMapper* mapper, int32_t columns, int32_t rows, double dx,
                                                double dy) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (mapper == nullptr) return E_INVALIDARG;
  CNode* page = SelectionPage();
  if (page == nullptr) return S_OK;
  const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
  // The steps dx and dy are distances and are converted as such; columns and rows are passed on as
  // given.
  document->ArrayCopy(page, columns, rows, mapper->absUStoDBx(dx), mapper->absUStoDBy(dy), 0, 1);
  return S_OK;
}

// Two mappers take part: the caller's turns x and y into a document point, and the view's own is
// the one the hit test works with. A miss gives S_FALSE with a blank handle and a zero code.
HRESULT CDoc_IOrvaneObjects::HitTestObject(IViewMapperSource* view, double x, double y, view::CScrMapper* mapper,
                                           int32_t page, uint32_t flags, tagORVPOSITION* object, int32_t* code) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (object == nullptr || code == nullptr) return E_INVALIDARG;
  *object = {};
  *code = 0;
  CNode* sheet = PageAt(page);
  view::CScrMapper* own = nullptr;
  // The order of these tests matters: view is checked before GetMapper is called on it, and own is
  // looked at only after that call has answered 0.
  if (view == nullptr || mapper == nullptr || sheet == nullptr || view->GetMapper(&own) != 0 || own == nullptr)
    return E_INVALIDARG;
  CNode* layer = nullptr;
  CNode* hit = document->HitTest(ToDocPoint(mapper, x, y), sheet, own, flags, &layer, code);
  // The hit test was given code directly and may have written to it, so a miss sets it back to
  // zero.
  if (hit == nullptr) {
    *code = 0;
    return S_FALSE;
  }
  *object = {layer, sheet, hit, dynamic_cast<CKWObject*>(nodeGetObject(hit))};
  return S_OK;
}

// Requires only the object pointer, so it also works on a loose object that has not been inserted
// yet.
HRESULT CDoc_IOrvaneObjects::GetObjectInterface(const tagORVPOSITION* object, IOrvaneObject** face) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  if (object == nullptr || object->object == nullptr || face == nullptr) return E_INVALIDARG;
  *face = object->object->GetInterface();
  return *face != nullptr ? S_OK : E_FAIL;
}

// No label gives S_FALSE with the buffer untouched, while an empty label gives S_OK and a lone
// zero byte. The buffer must have room for the closing zero too: a label of 5 characters writes 6
// bytes.
HRESULT CDoc_IOrvaneObjects::GetObjectLabel(const tagORVPOSITION* object, char* buffer) {
  if (link_.Document() == nullptr) return E_UNEXPECTED;
  if (!IsPlaced(object) || buffer == nullptr) return E_INVALIDARG;
  const char* label = object->node->Text();
  if (label == nullptr) return S_FALSE;
  std::memcpy(buffer, label, std::strlen(label) + 1);
  return S_OK;
}

HRESULT CDoc_IOrvaneObjects::GroupSelection() {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  CNode* page = SelectionPage();
  if (page == nullptr) return S_FALSE;
  CKString first;
  // The group goes to the layer of the selection's page that bears the document's first layer
  // name, whichever layers the objects came from.
  document->GetFirstLayerName(&first);
  CNode* layer = nullptr;
  // FindLayer answers 0 for success, the opposite of GroupSelection below, where 0 means that no
  // group was made.
  if (document->FindLayer(page, first, &layer) != 0 || layer == nullptr) return E_FAIL;
  const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
  return document->GroupSelection(page, layer) != 0 ? S_OK : S_FALSE;
}

// Nothing selected and nothing ungrouped both answer S_FALSE; a caller cannot tell them apart by
// the result.
HRESULT CDoc_IOrvaneObjects::UngroupSelection() {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  CNode* page = SelectionPage();
  if (page == nullptr) return S_FALSE;
  const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
  return document->UngroupSelection(page) != 0 ? S_OK : S_FALSE;
}

// The objects are not relinked from list to list. The document is saved into a temporary storage
// in memory, the selection is deleted, and the storage is imported with the named layer as target,
// so handles to the old nodes must not be used afterwards.
HRESULT CDoc_IOrvaneObjects::MoveSelectionToLayer(const char* name) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if (name == nullptr) return E_INVALIDARG;
  if (document->Selection().count == 0) return S_FALSE;
  CNode* page = document->GetSelectionPage();
  if (page == nullptr) return E_FAIL;
  // Only layer and page get filled, which makes this a layer position and not an object's. The
  // layer is looked up first, so that an unknown name is refused before anything is saved or
  // deleted.
  tagORVPOSITION target{nullptr, page, nullptr, nullptr};
  if (document->FindLayer(page, name, &target.layer) != 0 || target.layer == nullptr) return E_INVALIDARG;
  ILockBytes* bytes = nullptr;
  // With a null handle and TRUE the memory is allocated here and freed with the last release of
  // the lock bytes.
  if (CreateILockBytesOnHGlobal(nullptr, TRUE, &bytes) != S_OK) return E_OUTOFMEMORY;
  IStorage* storage = nullptr;
  HRESULT result = StgCreateDocfileOnILockBytes(bytes, STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE, 0, &storage);
  if (result == S_OK) {
    // The setting applies to this one save. The value it returns is put back right after, whether
    // or not the save succeeded, so later saves are not affected.
    const int32_t partial = document->SetSaveCompression(1);
    result = link_.Owner()->Storage()->Save(storage, FALSE);
    document->SetSaveCompression(partial);
  }
  // The delete waits for a successful save; if creating the storage or saving fails, the selection
  // is still in the document.
  if (result == S_OK) {
    const CViewsHandsOff views(document, CViewsHandsOff::kSelectionArea);
    document->DeleteSelection(page, 1, 1);
    result = link_.Owner()->ImportDocumentFromStorage(storage, &target, 1, nullptr, nullptr) != 0 ? S_OK : E_FAIL;
  }
  // The storage lies on the lock bytes, so it is released first. It is null when it could not be
  // created.
  if (storage != nullptr) storage->Release();
  bytes->Release();
  return result;
}

// Each output is optional and skipped when null, and a mapper is needed only if a rectangle is
// wanted. With nothing selected the answer is S_FALSE and no output is written.
HRESULT CDoc_IOrvaneObjects::GetSelectionInfo(int32_t* page, uint32_t* count, int32_t* envelope,
                                              view::CScrMapper* mapper, tagORVRECTD* geometry, tagORVRECTD* bounds) {
  CKWDoc* document = link_.Document();
  if (document == nullptr) return E_UNEXPECTED;
  if ((geometry != nullptr || bounds != nullptr) && mapper == nullptr) return E_INVALIDARG;
  CNode* sheet = SelectionPage();
  if (sheet == nullptr) return S_FALSE;
  const tagSELECTION& selection = document->Selection();
  // The index is the counterpart of PageAt, so it can be passed to the calls here that take a page
  // number.
  if (page != nullptr) *page = document->GetPageIndex(sheet);
  if (count != nullptr) *count = selection.count;
  // Envelope editing does not exist in this document.
  if (envelope != nullptr) *envelope = 0;
  // The two rectangles are separate: geometry is the one MoveSelectionTo and ResizeSelection
  // measure from, while bounds is what GetSelectionRectOnPage returns. To place or resize a
  // selection, start from geometry.
  if (geometry != nullptr) {
    const tagBOUNDRECT& g = selection.geometry;
    *geometry = ToUserRect(mapper, RECT{g.left, g.top, g.right, g.bottom});
  }
  if (bounds != nullptr) {
    const tagBOUNDRECT& b = selection.bounds;
    *bounds = ToUserRect(mapper, RECT{b.left, b.top, b.right, b.bottom});
  }
  return S_OK;
}

}  // namespace vexport
