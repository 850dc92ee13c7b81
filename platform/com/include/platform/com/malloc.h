// SPDX-License-Identifier: GPL-3.0-or-later
// The COM task allocator over the C heap, and the process's one IMalloc object for it.
// Blocks come from malloc, so CoTaskMemFree and free are interchangeable.
#pragma once

#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr DWORD MEMCTX_TASK = 1;

// A zero-byte request still answers a distinct block. Null when memory is short.
extern "C" KPLATFORM_API LPVOID CoTaskMemAlloc(SIZE_T size);
// A null block allocates; a size of 0 frees the block and answers null. On failure the
// block is left as it was and the answer is null.
extern "C" KPLATFORM_API LPVOID CoTaskMemRealloc(LPVOID block, SIZE_T size);
// A null block is allowed.
extern "C" KPLATFORM_API void CoTaskMemFree(LPVOID block);

// The process's task allocator (context MEMCTX_TASK); its references never end it.
// Answers E_INVALIDARG for another context or a null `allocator`.
extern "C" KPLATFORM_API HRESULT CoGetMalloc(DWORD context, LPMALLOC* allocator);
