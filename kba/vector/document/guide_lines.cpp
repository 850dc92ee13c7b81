// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/document/guide_lines.h"

#include <new>

#include "kba/vector/document/document_data.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/document/guide_line.h"

// An enumeration: the page's list, the current node and the page number.
struct tagORVGUIDEENUM {
  // Add, Remove and HitTest hand this node to the document to name the page. The handle only
  // borrows its pointers: EndEnum deletes the handle and releases none of them.
  CStdNode* page_node;
  CStdServer* list;
  // The node Next will look at first, null once the walk has run out.
  CStdNode* current;
  uint32_t page;
};

HRESULT COrvGuideLines::BeginEnum(uint32_t page, tagORVGUIDEENUM** out) {
  CKWDoc* data = document_->Data();
  if (!data) return E_UNEXPECTED;
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  CStdNode* node = data->GetPage(static_cast<int>(page));
  // A page above 0x7FFFFFFF turns negative in the cast, so it is refused here whatever GetPage
  // answered.
  if (!node || page > 0x7FFFFFFF) return E_INVALIDARG;
  CStdServer* list = CKWDoc::PageOf(node)->GuideLines();
  *out = new (std::nothrow) tagORVGUIDEENUM{node, list, list->GetFirst(), page};
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT COrvGuideLines::EndEnum(tagORVGUIDEENUM* handle) {
  if (!handle) return E_INVALIDARG;
  delete handle;
  return S_OK;
}

HRESULT COrvGuideLines::Reset(tagORVGUIDEENUM* handle) {
  if (!handle || !handle->list) return E_INVALIDARG;
  handle->current = handle->list->GetFirst();
  return S_OK;
}

// Limited lines are passed over: with A, a limited L and B in the list, the calls give A, B and
// then S_FALSE. Each output may be null, and on S_FALSE none is written.
HRESULT COrvGuideLines::Next(tagORVGUIDEENUM* handle, CStdNode** node, int32_t* horizontal, int32_t* position) {
  if (!handle || !handle->list) return E_INVALIDARG;
  while (handle->current && CKWDoc::GuideOf(handle->current)->IsLimited()) {
    handle->current = handle->list->GetNext(handle->current);
  }
  if (!handle->current) return S_FALSE;
  const CGuideLine* line = CKWDoc::GuideOf(handle->current);
  if (node) *node = handle->current;
  if (horizontal) *horizontal = line->IsHorizontal() ? 1 : 0;
  if (position) *position = line->Position();
  // The cursor moves on before the caller sees the node, so removing the node just returned does
  // not disturb this walk.
  handle->current = handle->list->GetNext(handle->current);
  return S_OK;
}

void COrvGuideLines::Report(uint32_t code, const tagORVGUIDEENUM* handle, CStdNode* node) {
  // The payload lives on this stack frame, so a listener may use it only during the call.
  const tagORVEVENT_GUIDE payload{sizeof payload, 0, handle->page, node};
  document_->SendEvent(code, &payload);
}

// The cursor stays where it is. A walk that had already ended keeps answering S_FALSE until Reset,
// even though the list has grown.
HRESULT COrvGuideLines::Add(tagORVGUIDEENUM* handle, int32_t horizontal, int32_t position, CStdNode** node) {
  if (!handle || !handle->list) return E_INVALIDARG;
  CKWDoc* data = document_->Data();
  CStdNode* added = data->AddGuideLine(handle->page_node, position, horizontal);
  if (!added) return E_OUTOFMEMORY;
  if (node) *node = added;
  Report(kEventGuideAdded, handle, added);
  data->SetDirty(1);
  return S_OK;
}

HRESULT COrvGuideLines::Remove(tagORVGUIDEENUM* handle, CStdNode* node) {
  // A node is accepted only from the list this handle walks, so a line of another page cannot be
  // paired with this page_node.
  if (!handle || !handle->list || !node || node->Server() != handle->list) return E_INVALIDARG;
  // The event goes out while the node is still in the list, so listeners can read the line that is
  // about to go.
  Report(kEventGuidePreRemove, handle, node);
  // The step must come before the deletion, since the way to the next node leads through this one.
  if (handle->current == node) handle->current = handle->list->GetNext(node);
  CKWDoc* data = document_->Data();
  data->DeleteGuideLine(handle->page_node, node);
  data->SetDirty(1);
  return S_OK;
}

// Changes the position and the direction but keeps the limited flag. The two events enclose
// SetData, so a listener reads the old line at the first and the new one at the second.
HRESULT COrvGuideLines::Move(tagORVGUIDEENUM* handle, CStdNode* node, int32_t horizontal, int32_t position) {
  if (!handle || !handle->list || !node || node->Server() != handle->list) return E_INVALIDARG;
  Report(kEventGuidePreChange, handle, node);
  CGuideLine* line = CKWDoc::GuideOf(node);
  tagGUIDELINEDATA data;
  line->GetData(&data);
  data.flags = (data.flags & kGuideLimited) | (horizontal ? kGuideHorizontal : 0);
  data.position = position;
  // A limited line loses its stretch: with both ends at -1, Draw reduces it to a single point.
  if (data.flags & kGuideLimited) data.start = data.end = -1;
  line->SetData(&data);
  Report(kEventGuidePostChange, handle, node);
  document_->Data()->SetDirty(1);
  return S_OK;
}

HRESULT COrvGuideLines::GetInfo(tagORVGUIDEENUM* handle, CStdNode* node, int32_t* horizontal, int32_t* position) {
  if (!handle || !handle->list || !node || node->Server() != handle->list) return E_INVALIDARG;
  const CGuideLine* line = CKWDoc::GuideOf(node);
  if (horizontal) *horizontal = line->IsHorizontal() ? 1 : 0;
  if (position) *position = line->Position();
  return S_OK;
}

HRESULT COrvGuideLines::HitTest(tagORVGUIDEENUM* handle, const POINT* point, int32_t tolerance, CStdNode** found) {
  if (!handle || !handle->list || !point) return E_INVALIDARG;
  // A negative tolerance counts as 0; cast directly, -1 would become 4294967295 and accept nearly
  // every line.
  CStdNode* nearest = document_->Data()->FindGuideLine(handle->page_node, *point,
                                                       tolerance < 0 ? 0 : static_cast<uint32_t>(tolerance));
  // A miss also writes null to `found`, together with S_FALSE.
  if (found) *found = nearest;
  return nearest ? S_OK : S_FALSE;
}

HRESULT COrvPages::Change(uint32_t page, bool activate) {
  // Page 0 succeeds without doing anything, even when there is no document data.
  if (page == 0) return S_OK;
  CKWDoc* data = document_->Data();
  if (!data) return E_UNEXPECTED;
  // The range is tested before the cast, so GetPage never receives a number that wrapped to a
  // negative one.
  CStdNode* node = page > 0x7FFFFFFF ? nullptr : data->GetPage(static_cast<int>(page));
  if (!node) return E_INVALIDARG;
  return activate ? data->ActivatePage(node) : data->DeactivatePage(node);
}

HRESULT COrvPages::ActivatePage(uint32_t page) { return Change(page, true); }
HRESULT COrvPages::DeactivatePage(uint32_t page) { return Change(page, false); }
