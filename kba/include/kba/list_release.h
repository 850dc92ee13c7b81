// SPDX-License-Identifier: GPL-3.0-or-later
// The support library's doubly linked lists of small records: each record lives in a block of
// its own that the list allocates with its links in front of the record, so that one call gives
// back the whole list whatever the records hold.
#pragma once

#include <cstddef>

#include "kba/export.h"

// The first and the last record of a list (null when it is empty).
struct KBALIST {
  void* head;
  void* tail;
};

// A new record of `size` bytes, all zero, at the front of the list; null without memory.
extern "C" KBA_API void* KbaListPushFront(KBALIST* list, size_t size);
// The record after a record of a list, null after the last.
extern "C" KBA_API void* KbaListNext(const void* record);
// Frees every record of the list and clears its head and tail; a null list is ignored.
extern "C" KBA_API void KbaListFreeAll(KBALIST* list);
