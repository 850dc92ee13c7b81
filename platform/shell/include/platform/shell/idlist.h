// SPDX-License-Identifier: GPL-3.0-or-later
// Item identifier lists: the byte framing of shell item paths, which is persisted (registry
// values, files). A list is a run of items, each a 16-bit little-endian size that counts
// itself followed by the item's bytes, and ends with a 16-bit zero. The empty list (only the
// terminator) is the desktop. Lists are unaligned byte data; the functions here read the
// sizes byte by byte.
#pragma once

#include <cstddef>
#include <span>

#include "platform/win/export.h"
#include "platform/win/types.h"

#pragma pack(push, 1)
struct SHITEMID {
  USHORT cb;
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
#pragma pack(pop)
static_assert(sizeof(SHITEMID) == 3 && sizeof(ITEMIDLIST) == 3);

using LPSHITEMID = SHITEMID*;
using LPCSHITEMID = const SHITEMID*;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;
using PCUIDLIST_ABSOLUTE = const ITEMIDLIST*;
using PIDLIST_RELATIVE = ITEMIDLIST*;
using PCIDLIST_RELATIVE = const ITEMIDLIST*;
using PUIDLIST_RELATIVE = ITEMIDLIST*;
using PCUIDLIST_RELATIVE = const ITEMIDLIST*;
using PITEMID_CHILD = ITEMIDLIST*;
using PCITEMID_CHILD = const ITEMIDLIST*;
using PUITEMID_CHILD = ITEMIDLIST*;
using PCUITEMID_CHILD = const ITEMIDLIST*;

// Bytes of the whole list with its terminator; 0 for null.
extern "C" KPLATFORM_API UINT ILGetSize(PCUIDLIST_RELATIVE list);
// The item after `list`'s first item (which may be the terminator); null for null or for
// the terminator itself.
extern "C" KPLATFORM_API PUIDLIST_RELATIVE ILGetNext(PCUIDLIST_RELATIVE list);
// TRUE for null or for a list that holds no item.
extern "C" KPLATFORM_API BOOL ILIsEmpty(PCUIDLIST_RELATIVE list);
// A copy made with the shell allocator; null for null or when memory is short.
extern "C" KPLATFORM_API PIDLIST_RELATIVE ILClone(PCUIDLIST_RELATIVE list);
// Frees a list from the shell allocator; null is allowed.
extern "C" KPLATFORM_API void ILFree(PIDLIST_RELATIVE list);

namespace kp {

// Checks a list that comes from outside (a file, a registry value) before any of the
// functions above reads it: answers its size with the terminator when `bytes` holds a whole
// list whose items each cover at least their own size field, and 0 otherwise.
KPLATFORM_API size_t MeasureIdList(std::span<const BYTE> bytes);

}  // namespace kp
