// SPDX-License-Identifier: GPL-3.0-or-later
// Two small containers of untyped pointers: the double list, whose items may turn blind (their
// data taken away while they stay linked, so that walks and held items are not disturbed;
// navigation passes over them until they are swept out), and the value stack. Neither owns
// what its pointers point to.
#pragma once

#include <cstdint>

struct dsDListItem {
  dsDListItem* previous;
  dsDListItem* next;
  void* data;  // null: the item is blind
};

struct dsDList {
  dsDListItem* first;
  dsDListItem* last;
};

dsDList* dsDListCreate();
// Frees every item and the list; the data is not touched.
void dsDListDelete(dsDList* list);
// A new item next to `where`: after it (at the front when null) for a nonzero `after`, else
// before it (at the end when null). Null without a list or memory.
dsDListItem* dsDListAdd(dsDList* list, dsDListItem* where, int after, void* data);
// Links an item of no list by the same rule.
dsDListItem* dsDListAttach(dsDList* list, dsDListItem* where, int after, dsDListItem* item);
// Unlinks an item without freeing it; its own links stay as they were.
dsDListItem* dsDListDetach(dsDList* list, dsDListItem* item);
// Unlinks and frees an item and answers its data; null for a null list or item.
void* dsDListRemove(dsDList* list, dsDListItem* item);
// The first, last, next or previous item that is not blind (its data into `data` when given).
dsDListItem* dsDListFirst(dsDList* list, void** data);
dsDListItem* dsDListLast(dsDList* list, void** data);
dsDListItem* dsDListNext(dsDListItem* item, void** data);
dsDListItem* dsDListPrev(dsDListItem* item, void** data);
// Stores new data and answers the old.
void* dsDListChangeData(dsDListItem* item, void* data);
// Takes the data away (answering it): the item turns blind and stays linked.
void* dsDListBlind(dsDListItem* item);
// Unlinks and frees every blind item.
void dsDListConsolidateBlindness(dsDList* list);
// Exchanges the places of two items.
void dsDListSwap(dsDList* list, dsDListItem* a, dsDListItem* b);

struct dsStackCell;
struct dsStack {
  dsStackCell* top;
};

dsStack* dsStackCreate();
// 1, or 0 without memory (the stack unchanged).
int dsStackPush(dsStack* stack, intptr_t value);
// The top value (0 when empty), left on or taken off.
intptr_t dsStackTop(const dsStack* stack);
intptr_t dsStackPop(dsStack* stack);
int dsStackIsEmpty(const dsStack* stack);
void dsStackDelete(dsStack* stack);

// A node of the singly linked lists that dsListCountActive counts.
struct dsListNode {
  dsListNode* next;
  uint32_t flags;  // bit 0 set: not active
};
// The nodes from `*head` on whose flag bit 0 is clear.
int dsListCountActive(dsListNode* const* head);
