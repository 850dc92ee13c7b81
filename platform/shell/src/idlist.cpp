// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/idlist.h"

#include <cstring>

#include "platform/com/malloc.h"

namespace {

constexpr size_t kSizeFieldBytes = sizeof(USHORT);

// The self-inclusive size of the item at `item`, stored little-endian and possibly unaligned.
size_t ItemSize(const BYTE* item) { return static_cast<size_t>(item[0] | (item[1] << 8)); }

const BYTE* Bytes(PCUIDLIST_RELATIVE list) { return reinterpret_cast<const BYTE*>(list); }

}  // namespace

UINT ILGetSize(PCUIDLIST_RELATIVE list) {
  if (list == nullptr) {
    return 0;
  }
  const BYTE* item = Bytes(list);
  size_t total = 0;
  for (size_t size = ItemSize(item); size != 0; size = ItemSize(item)) {
    total += size;
    item += size;
  }
  return static_cast<UINT>(total + kSizeFieldBytes);
}

PUIDLIST_RELATIVE ILGetNext(PCUIDLIST_RELATIVE list) {
  if (ILIsEmpty(list)) {
    return nullptr;
  }
  const BYTE* next = Bytes(list) + ItemSize(Bytes(list));
  return const_cast<PUIDLIST_RELATIVE>(reinterpret_cast<PCUIDLIST_RELATIVE>(next));
}

BOOL ILIsEmpty(PCUIDLIST_RELATIVE list) { return list == nullptr || ItemSize(Bytes(list)) == 0 ? TRUE : FALSE; }

PIDLIST_RELATIVE ILClone(PCUIDLIST_RELATIVE list) {
  if (list == nullptr) {
    return nullptr;
  }
  const UINT size = ILGetSize(list);
  void* copy = CoTaskMemAlloc(size);
  if (copy == nullptr) {
    return nullptr;
  }
  std::memcpy(copy, list, size);
  return static_cast<PIDLIST_RELATIVE>(copy);
}

void ILFree(PIDLIST_RELATIVE list) { CoTaskMemFree(list); }

namespace kp {

size_t MeasureIdList(std::span<const BYTE> bytes) {
  size_t offset = 0;
  while (bytes.size() - offset >= kSizeFieldBytes) {
    const size_t size = ItemSize(bytes.data() + offset);
    if (size == 0) {
      return offset + kSizeFieldBytes;
    }
    if (size < kSizeFieldBytes || size > bytes.size() - offset) {
      return 0;
    }
    offset += size;
  }
  return 0;
}

}  // namespace kp
