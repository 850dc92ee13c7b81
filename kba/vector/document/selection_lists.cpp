// SPDX-License-Identifier: GPL-3.0-or-later
// The selection's object lists: made empty, filled with the selection's top-level items,
// selected again, copied and joined, and freed.
#include <new>

#include "kba/vector/document/document_data.h"
#include "kba/vector/document/selection.h"
#include "kba/vector/objects/object_holder.h"
#include "kba/vector/util/double_list.h"

namespace {

// Keeps the caller's doubly linked lists of tagOBJECTDATA values. Nodes are created in Append
// alone and freed by ClearList, which reads a node's successor before deleting it; the nodes point
// to pages, layers and holders but free none of them. GetObjectList writes the selection into a
// list, SelectObjectList reads one back between BeginChange and EndChange, and CombineObjectLists
// copies or joins lists through AppendCopies. When an allocation fails midway, the nodes appended
// so far stay in the list.
void ClearList(tagOBJECTLIST* list) {
  for (tagOBJECTLISTNODE* node = list->first; node;) {
    tagOBJECTLISTNODE* next = node->next;
    delete node;
    node = next;
  }
  list->first = list->last = nullptr;
}

bool Append(tagOBJECTLIST* list, const tagOBJECTDATA& object) {
  auto* node = new (std::nothrow) tagOBJECTLISTNODE{object, list->last, nullptr, 0};
  // Nothing has been linked at this point, so a failed append leaves the list as it was.
  if (!node) return false;
  (list->last ? list->last->next : list->first) = node;
  list->last = node;
  return true;
}

// Copies of every node of `from` that is not passed over, at the end of `to`.
HRESULT AppendCopies(const tagOBJECTLIST* from, tagOBJECTLIST* to) {
  // The copies of a list appended to itself stop at its former end.
  const tagOBJECTLISTNODE* last = from->last;
  for (const tagOBJECTLISTNODE* node = from->first; node; node = node == last ? nullptr : node->next) {
    if (node->flags & kObjectListPassOver) continue;
    if (!Append(to, node->object)) return E_OUTOFMEMORY;
  }
  return S_OK;
}

}  // namespace

HRESULT CSelection::CreateObjectList(int32_t reserved, tagOBJECTLIST** out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  if (reserved) return E_NOTIMPL;
  *out = new (std::nothrow) tagOBJECTLIST{};
  return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CSelection::FreeObjectList(tagOBJECTLIST* list) {
  if (!list) return E_INVALIDARG;
  ClearList(list);
  delete list;
  return S_OK;
}

HRESULT CSelection::GetObjectList(tagOBJECTLIST* list, int32_t clear) {
  if (!list) return E_INVALIDARG;
  // Clearing comes before the count is checked, so an empty selection still empties the list and
  // then answers S_FALSE; without clear the new nodes go behind the old ones.
  if (clear) ClearList(list);
  if (!info_.count) return S_FALSE;
  for (dsDListItem* item = dsDListFirst(entries_, nullptr); item; item = SkipRunForward(item)) {
    const Entry* entry = EntryAt(item);
    if (!Append(list, tagOBJECTDATA{entry->layer, info_.page_node, entry->object, entry->holder})) return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT CSelection::SelectObjectList(tagOBJECTLIST* list, int32_t replace) {
  if (!list) return E_INVALIDARG;
  if (!pages_) return E_UNEXPECTED;
  BeginChange();
  HRESULT result = replace && info_.count ? DeselectAll() : S_OK;
  // The first failure ends the loop, yet EndChange below still runs to close BeginChange before
  // the result is returned. A run without failure that leaves nothing selected answers S_FALSE.
  for (tagOBJECTLISTNODE* node = list->first; node && SUCCEEDED(result); node = node->next) {
    const tagOBJECTDATA& object = node->object;
    CAbsObject* holder = object.holder;
    if ((node->flags & kObjectListPassOver) || !holder || holder->selection_mark) continue;
    // The selection keeps to one page, and groups enter by their begin markers.
    if (!info_.count) result = SetPage(pages_->GetAbsIndex(object.page));
    if (FAILED(result) || object.page != info_.page_node || holder->group_link) continue;
    if (IsSelectable(object.layer, holder)) result = AddEntry(object.layer, object.object, holder, 0);
  }
  if (!info_.count) Rebuild();
  info_.last_command = FAILED(result) ? 1 : 43;
  EndChange();
  if (FAILED(result)) return result;
  return info_.count ? S_OK : S_FALSE;
}

HRESULT CSelection::CombineObjectLists(tagOBJECTLIST* a, tagOBJECTLIST* b, tagOBJECTLIST* out, uint32_t operation) {
  switch (operation) {
    case 2:
      if (!a || !out || a == out) return E_INVALIDARG;
      ClearList(out);
      return AppendCopies(a, out);
    case 4: {
      if (!a || !b || !out || a == b) return E_INVALIDARG;
      // Here out already holds b's nodes, so a's copies follow them: a = {1, 2} and b = {3} give
      // 3, 1, 2, where a separate out gets 1, 2, 3.
      if (out == b) return AppendCopies(a, out);
      if (out != a) {
        ClearList(out);
        const HRESULT copied = AppendCopies(a, out);
        if (FAILED(copied)) return copied;
      }
      return AppendCopies(b, out);
    }
    case 1:
    case 3:
    case 5: return E_NOTIMPL;
    default: return E_INVALIDARG;
  }
}
