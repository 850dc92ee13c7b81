// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/util/double_list.h"

#include <new>
#include <utility>

// Keeps a doubly linked list and a last-in-first-out stack in nodes allocated with nothrow, so
// running out of memory comes back as null or 0 and not as an exception. LinkAfter and LinkBefore
// put an item in place and keep `first` and `last` right at the ends; dsDListDetach takes it out,
// and adding, removing and swapping are built from these. Navigation goes through Seeing, which
// skips items with null data, while deleting and sweeping follow the raw links and so reach blind
// items too.
struct dsStackCell {
  intptr_t value;
  dsStackCell* below;
};

namespace {

// With a null `where` the item goes to the front. `item->next` must be read first, because the
// last line overwrites the link or list end it came from.
void LinkAfter(dsDList* list, dsDListItem* where, dsDListItem* item) {
  item->previous = where;
  item->next = where ? where->next : list->first;
  (item->next ? item->next->previous : list->last) = item;
  (where ? where->next : list->first) = item;
}

void LinkBefore(dsDList* list, dsDListItem* where, dsDListItem* item) {
  item->next = where;
  item->previous = where ? where->previous : list->last;
  (item->previous ? item->previous->next : list->first) = item;
  (where ? where->previous : list->last) = item;
}

// The nearest item from `item` on (itself included) in one direction that is not blind.
dsDListItem* Seeing(dsDListItem* item, dsDListItem* dsDListItem::*step, void** data) {
  while (item && !item->data) item = item->*step;
  // Past the last item in that direction, both the answer and `*data` are null.
  if (data) *data = item ? item->data : nullptr;
  return item;
}

}  // namespace

dsDList* dsDListCreate() { return new (std::nothrow) dsDList{nullptr, nullptr}; }

void dsDListDelete(dsDList* list) {
  if (!list) return;
  // The next link is read before the old item is deleted, so the walk does not touch freed memory.
  for (dsDListItem* item = list->first; item;) delete std::exchange(item, item->next);
  delete list;
}

dsDListItem* dsDListAttach(dsDList* list, dsDListItem* where, int after, dsDListItem* item) {
  if (!list || !item) return nullptr;
  if (after) {
    LinkAfter(list, where, item);
  } else {
    LinkBefore(list, where, item);
  }
  return item;
}

dsDListItem* dsDListAdd(dsDList* list, dsDListItem* where, int after, void* data) {
  if (!list) return nullptr;
  // Null `data` is accepted and makes an item that is blind from the start.
  auto* item = new (std::nothrow) dsDListItem{nullptr, nullptr, data};
  return item ? dsDListAttach(list, where, after, item) : nullptr;
}

dsDListItem* dsDListDetach(dsDList* list, dsDListItem* item) {
  (item->previous ? item->previous->next : list->first) = item->next;
  (item->next ? item->next->previous : list->last) = item->previous;
  return item;
}

void* dsDListRemove(dsDList* list, dsDListItem* item) {
  if (!list || !item) return nullptr;
  void* const data = dsDListDetach(list, item)->data;
  delete item;
  return data;
}

dsDListItem* dsDListFirst(dsDList* list, void** data) { return Seeing(list->first, &dsDListItem::next, data); }

dsDListItem* dsDListLast(dsDList* list, void** data) { return Seeing(list->last, &dsDListItem::previous, data); }

dsDListItem* dsDListNext(dsDListItem* item, void** data) { return Seeing(item->next, &dsDListItem::next, data); }

dsDListItem* dsDListPrev(dsDListItem* item, void** data) {
  return Seeing(item->previous, &dsDListItem::previous, data);
}

void* dsDListChangeData(dsDListItem* item, void* data) { return std::exchange(item->data, data); }

void* dsDListBlind(dsDListItem* item) { return dsDListChangeData(item, nullptr); }

void dsDListConsolidateBlindness(dsDList* list) {
  for (dsDListItem* item = list->first; item;) {
    // dsDListRemove frees the item, so its successor is fetched beforehand.
    dsDListItem* const next = item->next;
    if (!item->data) dsDListRemove(list, item);
    item = next;
  }
}

// The earlier item is moved last, so adjacent and distant pairs both end exchanged.
void dsDListSwap(dsDList* list, dsDListItem* a, dsDListItem* b) {
  if (!a || !b || a == b) return;
  // With b right before a, `before_a` would be b itself, and b would end up linked to itself;
  // trading the two names avoids that.
  if (dsDListPrev(a, nullptr) == b) std::swap(a, b);
  dsDListItem* const before_a = dsDListPrev(a, nullptr);
  // For P, A, X, B this gives P, X, B, A, and the next line then puts B behind P: P, B, X, A.
  LinkAfter(list, b, dsDListDetach(list, a));
  LinkAfter(list, before_a, dsDListDetach(list, b));
}

dsStack* dsStackCreate() { return new (std::nothrow) dsStack{nullptr}; }

int dsStackPush(dsStack* stack, intptr_t value) {
  auto* cell = new (std::nothrow) dsStackCell{value, stack->top};
  if (!cell) return 0;
  stack->top = cell;
  return 1;
}

// A stored 0 looks the same as an empty stack here and in dsStackPop; dsStackIsEmpty tells them
// apart.
intptr_t dsStackTop(const dsStack* stack) { return stack->top ? stack->top->value : 0; }

intptr_t dsStackPop(dsStack* stack) {
  dsStackCell* const cell = stack->top;
  if (!cell) return 0;
  stack->top = cell->below;
  const intptr_t value = cell->value;
  delete cell;
  return value;
}

int dsStackIsEmpty(const dsStack* stack) { return stack->top == nullptr; }

void dsStackDelete(dsStack* stack) {
  if (!stack) return;
  while (!dsStackIsEmpty(stack)) dsStackPop(stack);
  delete stack;
}

int dsListCountActive(dsListNode* const* head) {
  int count = 0;
  for (const dsListNode* node = *head; node; node = node->next) count += (node->flags & 1u) ? 0 : 1;
  return count;
}
