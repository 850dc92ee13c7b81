// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/list_release.h"

#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// The links in front of every record; the record follows at the next maximally aligned place.
struct alignas(std::max_align_t) Links {
  // The first record has a null prev and the last a null next, which ends every walk.
  Links* prev;
  Links* next;
};

// Steps back one Links, so the pointer must be one that KbaListPushFront returned.
Links* LinksOf(const void* record) {
  return record ? const_cast<Links*>(static_cast<const Links*>(record) - 1) : nullptr;
}
void* RecordOf(Links* links) { return links ? links + 1 : nullptr; }

}  // namespace

extern "C" KBA_API void* KbaListPushFront(KBALIST* list, size_t size) {
  // Without this check the sum passed to calloc could wrap and yield a block too small.
  if (!list || size > SIZE_MAX - sizeof(Links)) return nullptr;
  // Zeroed memory leaves prev null, as a new head needs.
  auto* links = static_cast<Links*>(std::calloc(1, sizeof(Links) + size));
  if (!links) return nullptr;
  Links* head = LinksOf(list->head);
  links->next = head;
  if (head) head->prev = links;
  list->head = RecordOf(links);
  // Only the first push sets the tail; later ones go in front of it.
  if (!list->tail) list->tail = list->head;
  return list->head;
}

extern "C" KBA_API void* KbaListNext(const void* record) {
  const Links* links = LinksOf(record);
  return links ? RecordOf(links->next) : nullptr;
}

extern "C" KBA_API void KbaListFreeAll(KBALIST* list) {
  if (!list) return;
  Links* at = LinksOf(list->head);
  while (at) {
    // Read before the free, which destroys the links.
    Links* next = at->next;
    std::free(at);
    at = next;
  }
  list->head = nullptr;
  list->tail = nullptr;
}
