// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/shell_malloc.h"

#include "platform/com/malloc.h"

// Hands out the task allocator from CoGetMalloc, refusing a null result pointer.
HRESULT SHGetMalloc(LPMALLOC* allocator) {
  if (allocator == nullptr) {
    return E_INVALIDARG;
  }
  return CoGetMalloc(MEMCTX_TASK, allocator);
}
