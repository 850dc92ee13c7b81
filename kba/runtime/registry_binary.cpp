// SPDX-License-Identifier: GPL-3.0-or-later
// Binary settings: byte arrays and item identifier lists, and the item identifier list
// helpers. Lists live in blocks of the shell allocator.
#include <memory>
#include <span>

#include "kba/registry.h"
#include "kba/runtime/registry_access.h"
#include "platform/shell/shell_malloc.h"

using kba::registry::AnsiName;
using kba::registry::NoThrow;
using kba::registry::RegKey;

namespace {

// Stores byte arrays and item identifier lists as REG_BINARY values and reads them back. Loads
// query twice, first for the size and then for the bytes, and a list is also measured before it is
// handed over. Loaded lists belong to the caller, who gives them back through KbaFreeITEMIDLIST;
// the attach and copy helpers empty a slot the same way before refilling it. Both list variants
// share one template, while the wide byte array functions convert their names and call the narrow
// ones.
void* ShellAlloc(size_t size) {
  kp::ComPtr<IMalloc> allocator;
  if (FAILED(SHGetMalloc(allocator.Put()))) return nullptr;
  return allocator->Alloc(size);
}

void ShellFree(void* block) {
  kp::ComPtr<IMalloc> allocator;
  if (SUCCEEDED(SHGetMalloc(allocator.Put()))) allocator->Free(block);
}

// Lets unique_ptr return a block to the allocator it came from; plain delete would use the wrong
// heap.
struct ShellBlockFree {
  void operator()(BYTE* block) const { ShellFree(block); }
};
using ShellBlock = std::unique_ptr<BYTE, ShellBlockFree>;

template <typename Char>
void SaveItemList(const Char* key, const Char* name, LPCITEMIDLIST list, int machine) {
  // ILGetSize counts the two-byte terminator, so an empty list has size 2 and is still stored;
  // only a null list passes null data and size 0.
  kba::registry::StoreOrDelete(key, name, REG_BINARY, list, list ? ILGetSize(list) : 0, machine);
}

// The stored list in a block of the shell allocator; null when nothing is stored, the read
// fails or the data does not hold a whole list.
template <typename Char>
LPITEMIDLIST LoadItemList(const Char* key, const Char* name, int machine) {
  const RegKey settings = kba::registry::OpenSettingsForReading(key, machine);
  if (!settings) return nullptr;
  DWORD size = 0;
  if (kba::registry::QueryValue(settings.get(), name, nullptr, nullptr, &size) != ERROR_SUCCESS || size == 0)
    return nullptr;
  ShellBlock block(static_cast<BYTE*>(ShellAlloc(size)));
  if (!block || kba::registry::QueryValue(settings.get(), name, nullptr, block.get(), &size) != ERROR_SUCCESS)
    return nullptr;
  // Measures only the bytes the second query reported. On a rejection the block is still owned
  // here and is freed on return.
  if (kp::MeasureIdList(std::span<const BYTE>(block.get(), size)) == 0) return nullptr;
  return reinterpret_cast<LPITEMIDLIST>(block.release());
}

}  // namespace

// ---- Byte arrays ----

int KbaSaveRegBYTEArray(const char* key, const char* name, const BYTE* data, DWORD size, int machine) {
  // With size 0 the pointer is dropped too, so an empty array looks the same to StoreOrDelete
  // whether or not data is null.
  const BYTE* stored = size ? data : nullptr;
  return kba::registry::StoreOrDelete(key, name, REG_BINARY, stored, size, machine) ? 1 : 0;
}

int KbaSaveRegBYTEArrayW(const wchar_t* key, const wchar_t* name, const BYTE* data, DWORD size, int machine) {
  return NoThrow(0, [&] { return KbaSaveRegBYTEArray(AnsiName(key).get(), AnsiName(name).get(), data, size, machine); });
}

int KbaLoadRegBYTEArray(const char* key, const char* name, BYTE* buffer, DWORD* size, int machine) {
  if (!size) return 0;
  // The size is capacity on entry and byte count on return, so the capacity is saved before the
  // count is zeroed for the early failures.
  const DWORD capacity = *size;
  *size = 0;
  const RegKey settings = kba::registry::OpenSettingsForReading(key, machine);
  DWORD stored = 0;
  if (!settings || kba::registry::QueryValue(settings.get(), name, nullptr, nullptr, &stored) != ERROR_SUCCESS)
    return 0;
  *size = stored;
  // A null buffer only asks for the size: for a stored value of 12 bytes, *size becomes 12 and the
  // answer is 1.
  if (!buffer) return 1;
  DWORD read = capacity;
  if (kba::registry::QueryValue(settings.get(), name, nullptr, buffer, &read) != ERROR_SUCCESS) {
    *size = 0;
    return 0;
  }
  *size = read;
  return 1;
}

int KbaLoadRegBYTEArrayW(const wchar_t* key, const wchar_t* name, BYTE* buffer, DWORD* size, int machine) {
  return NoThrow(0,
                 [&] { return KbaLoadRegBYTEArray(AnsiName(key).get(), AnsiName(name).get(), buffer, size, machine); });
}

// ---- Item identifier lists ----

void KbaSaveRegITEMIDLIST(const char* key, const char* name, LPCITEMIDLIST list, int machine) {
  SaveItemList(key, name, list, machine);
}

void KbaSaveRegITEMIDLISTW(const wchar_t* key, const wchar_t* name, LPCITEMIDLIST list, int machine) {
  SaveItemList(key, name, list, machine);
}

LPITEMIDLIST KbaLoadRegITEMIDLIST(const char* key, const char* name, int machine) {
  return LoadItemList(key, name, machine);
}

LPITEMIDLIST KbaLoadRegITEMIDLISTW(const wchar_t* key, const wchar_t* name, int machine) {
  return LoadItemList(key, name, machine);
}

void KbaFreeITEMIDLIST(LPITEMIDLIST* list) {
  // Nulling the slot afterwards makes a second call on it do nothing.
  if (!list || !*list) return;
  ShellFree(*list);
  *list = nullptr;
}

LPITEMIDLIST KbaCloneITEMIDLIST(LPCITEMIDLIST list) { return ILClone(list); }

// The slot takes over the list without copying it. With a null slot nothing is taken, and the list
// stays with the caller.
void KbaAttachITEMIDLIST(LPITEMIDLIST* slot, LPITEMIDLIST list) {
  if (!slot) return;
  KbaFreeITEMIDLIST(slot);
  *slot = list;
}

int KbaCopyITEMIDLIST(LPITEMIDLIST* slot, LPCITEMIDLIST list) {
  if (!slot) return 0;
  KbaFreeITEMIDLIST(slot);
  // Copying a null list counts as success and leaves the slot empty. A failed clone answers 0, and
  // the slot's former list is already gone by then.
  if (!list) return 1;
  *slot = KbaCloneITEMIDLIST(list);
  return *slot ? 1 : 0;
}
