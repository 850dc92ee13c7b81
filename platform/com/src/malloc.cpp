// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/malloc.h"

#include <malloc.h>

#include <cstdlib>

namespace {

// The process's task allocator. It lives as long as the process, so references to it are
// not counted and Release never ends it.
class TaskAllocator final : public IMalloc {
 public:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) {
      return E_POINTER;
    }
    if (iid != IID_IUnknown && iid != IID_IMalloc) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IMalloc*>(this);
    return S_OK;
  }
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  void* Alloc(SIZE_T size) override { return CoTaskMemAlloc(size); }
  void* Realloc(void* block, SIZE_T size) override { return CoTaskMemRealloc(block, size); }
  void Free(void* block) override { CoTaskMemFree(block); }
  // The usable size of the block, which may exceed the size asked for; -1 for null.
  SIZE_T GetSize(void* block) override {
    return block == nullptr ? static_cast<SIZE_T>(-1) : malloc_usable_size(block);
  }
  // The C heap cannot tell whether it owns a block: always "cannot determine".
  int DidAlloc(void* /*block*/) override { return -1; }
  void HeapMinimize() override { malloc_trim(0); }
};

constinit TaskAllocator g_task_allocator;

}  // namespace

LPVOID CoTaskMemAlloc(SIZE_T size) { return std::malloc(size == 0 ? 1 : size); }

LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size) {
  if (block == nullptr) {
    return CoTaskMemAlloc(size);
  }
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  return std::realloc(block, size);
}

void CoTaskMemFree(LPVOID block) { std::free(block); }

HRESULT CoGetMalloc(DWORD context, LPMALLOC* allocator) {
  if (allocator == nullptr) {
    return E_INVALIDARG;
  }
  if (context != MEMCTX_TASK) {
    *allocator = nullptr;
    return E_INVALIDARG;
  }
  *allocator = &g_task_allocator;
  return S_OK;
}
