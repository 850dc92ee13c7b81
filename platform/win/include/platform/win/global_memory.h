// SPDX-License-Identifier: GPL-3.0-or-later
// Global memory blocks: the HGLOBAL handles that packed bitmaps, the clipboard and object
// streams pass around. A handle names a block in one lock-protected table, so a freed or
// foreign handle fails instead of reaching freed memory. Movable blocks are reached through
// GlobalLock; a fixed block's handle is the address of its memory.
#pragma once

#include <cstddef>

#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;

constexpr DWORD ERROR_NOT_LOCKED = 158;

// A new block of `bytes` bytes (zeroed with GMEM_ZEROINIT), or null (ERROR_NOT_ENOUGH_MEMORY).
extern "C" KPLATFORM_API HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
// Gives a movable block that is not locked a new size, keeping its handle and its bytes (the new
// ones zeroed with GMEM_ZEROINIT): the handle, or null with the block unchanged when it is
// fixed or locked (ERROR_NOT_ENOUGH_MEMORY, as a block that cannot move) or memory runs out.
extern "C" KPLATFORM_API HGLOBAL GlobalReAlloc(HGLOBAL block, size_t bytes, UINT flags);
// Null on success; the handle back (ERROR_INVALID_HANDLE) when it names no block.
extern "C" KPLATFORM_API HGLOBAL GlobalFree(HGLOBAL block);
// The block's memory, counting one lock; null (ERROR_INVALID_HANDLE) for an invalid handle.
extern "C" KPLATFORM_API void* GlobalLock(HGLOBAL block);
// Takes back one lock: nonzero while locks remain; 0 with ERROR_SUCCESS when the last one is
// gone, with ERROR_NOT_LOCKED when there was none, with ERROR_INVALID_HANDLE for a bad handle.
extern "C" KPLATFORM_API BOOL GlobalUnlock(HGLOBAL block);
// The block's size in bytes, 0 for an invalid handle.
extern "C" KPLATFORM_API size_t GlobalSize(HGLOBAL block);
