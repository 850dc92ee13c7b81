// SPDX-License-Identifier: GPL-3.0-or-later
// The block under which a browser control offers its own items when it puts them on the
// clipboard or drags them, so that a control of ours that receives them can tell its own drag
// apart from a drag of files: a marker (the tick count when the block was made, which the
// control remembers), the number of items, the kind they all share, a reserved word, then the
// item handles in view order.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/ui/ole.h"
#include "platform/win/types.h"

// The registered format of the block, registered once per process.
UINT GetInternalDragFormat();

struct OwnDragHeader {
  DWORD marker;
  DWORD count;
  DWORD kind;      // the item kind every item shares: 1 file, 2 folder
  DWORD reserved;  // 0
};
static_assert(sizeof(OwnDragHeader) == 16);

// A movable, zero-initialised block with the header and the item handles; null when memory
// runs out. The caller owns it.
HGLOBAL MakeOwnDragBlock(DWORD marker, DWORD kind, const std::vector<uint64_t>& items);
// Sets the block on the data object (content aspect, index -1, global memory; the data object
// takes it). The marker, the tick count now, goes to `marker` when given. An error (and the
// block freed) when it cannot be made or set.
HRESULT SetOwnDragBlock(IDataObject* data, DWORD kind, const std::vector<uint64_t>& items, DWORD* marker);
// The header of a block, read within its size; none for a block shorter than the header.
std::optional<OwnDragHeader> ReadOwnDragHeader(HGLOBAL block);
// The header of the block a data object offers; none when it offers none.
std::optional<OwnDragHeader> ReadOwnDragHeader(IDataObject* data);

// The own drag a control is running: the marker of its block and the data object the drag runs
// with (null while none runs). The block's item handles mean something only inside this
// process and any program on the desktop can offer a block with any marker, so a drag is the
// control's own only when it brings that very data object back (compared, never called).
struct OwnDrag {
  DWORD marker = 0;
  IDataObject* data = nullptr;
};
// The header of the block `data` offers when `data` is the own drag's running data object and
// the block carries its marker; none otherwise.
std::optional<OwnDragHeader> ReadOwnDragHeader(IDataObject* data, const OwnDrag& own);

// A whole block: its header and the item handles it names.
struct OwnDragBlock {
  OwnDragHeader header{};
  std::vector<uint64_t> items;
};
// The whole block, or the one a data object offers; none when there is none, or fewer handles
// than its header counts.
std::optional<OwnDragBlock> ReadOwnDragBlock(HGLOBAL block);
std::optional<OwnDragBlock> ReadOwnDragBlock(IDataObject* data);
