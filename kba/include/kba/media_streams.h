// SPDX-License-Identifier: GPL-3.0-or-later
// Streams over memory for the image readers and writers: the stream record of the bitmap core
// (tagSTREAMCB) filled with callbacks that read and write a global memory block, which grows
// as it is written, or the caller's own bytes, which cannot grow.
//
// A seek answers 0 as the stream record asks (-1 for a target before the start or after the
// data end, which leaves the position); tell answers the position. Reads stop at the data end.
#pragma once

#include <cstddef>

#include "kba/export.h"
#include "platform/com/hresult.h"
#include "platform/win/types.h"

struct tagSTREAMCB;

// A stream over the block (all of it is data, the position at the start) or, for a null
// block, over a new empty block of 32768 bytes. The block stays locked while the stream lives.
// E_INVALIDARG for a null record, E_OUTOFMEMORY, else S_OK.
extern "C" KBA_API HRESULT KdaOpenStreamOnHGlobal(tagSTREAMCB* stream, HGLOBAL block);
// A stream over the caller's bytes (all data; the stream cannot grow and its writes past the
// end fail), or for null bytes over a new empty block of 32768 bytes. Same results.
extern "C" KBA_API HRESULT KdaOpenStreamOnMemory(tagSTREAMCB* stream, const void* bytes, size_t length);
// Ends a stream and clears the record. With `block` the stream's memory block is unlocked and
// handed over (null for a stream over caller bytes) and `size` (may be null) receives the data
// bytes; without it the block is freed. E_INVALIDARG for a null record or one without a memory
// stream (the outs are cleared first), else S_OK.
extern "C" KBA_API HRESULT KdaGetHGlobalInStream(tagSTREAMCB* stream, HGLOBAL* block, size_t* size);
