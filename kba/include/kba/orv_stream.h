// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine's own small stream, through which its packet streams are read and written:
// on a file, or on a movable global memory block that grows in steps of 32 KB and can be
// handed over (for the clipboard). Positions are 32-bit, as the packet format's offsets are.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/com/guid.h"
#include "platform/com/hresult.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

DEFINE_GUID(IID_IOrvStream, 0x0099CBF3, 0x343F, 0x11D3, 0x95, 0x38, 0x00, 0x4F, 0x4E, 0x01, 0xA5, 0x2F);

// Control codes of IOrvStream.
constexpr uint32_t kOrvStreamIsAtEnd = 1;       // S_OK at the end, S_FALSE before it
constexpr uint32_t kOrvStreamPushPosition = 4;  // saves the position
constexpr uint32_t kOrvStreamPopPosition = 5;   // returns to the last saved one; E_FAIL for none

struct IOrvStream : IUnknown {
  // Files answer S_FALSE for a short read; memory refuses (E_FAIL) a read beyond its block.
  virtual HRESULT Read(void* buffer, uint32_t size, uint32_t* count) = 0;
  virtual HRESULT Write(const void* data, uint32_t size, uint32_t* count) = 0;
  // origin 0 from the start, 1 from the position, 2 from the end; the new position out.
  virtual HRESULT Seek(int32_t offset, uint32_t origin, int32_t* position) = 0;
  virtual HRESULT Tell(int32_t* position) = 0;
  // One of the codes above; any other answers S_FALSE and does nothing.
  virtual HRESULT Control(uint32_t code, void* first, void* second) = 0;
};

// A stream that writes the file at `path`. The bytes go to a new file beside it, which takes
// the path's place only at KvdCommitFileStream: a write that fails half-way, or a stream
// released without a commit, leaves an earlier file at the path as it was. A file replaced
// keeps its permissions. E_INVALIDARG for a null argument, E_FAIL when the file cannot be
// made, E_OUTOFMEMORY.
KBA_API HRESULT KvdCreateFileStream(const wchar_t* path, IOrvStream** stream);
// Puts what a stream of KvdCreateFileStream wrote at its path. E_INVALIDARG for another kind
// of stream, E_FAIL when the file cannot take its place (the earlier file then stays).
KBA_API HRESULT KvdCommitFileStream(IOrvStream* stream);
// A stream that reads an existing file. Codes as KvdCreateFileStream's.
KBA_API HRESULT KvdOpenFileStream(const wchar_t* path, IOrvStream** stream);
// A stream on a caller's movable block (all of it counts as data) or, without one, on a new
// empty block of 32 KB. The same stream comes out through both pointers, with a reference for
// each. E_INVALIDARG for a null out pointer, E_OUTOFMEMORY.
KBA_API HRESULT KvdOpenStreamOnHGlobal(IOrvStream** stream, HGLOBAL block, IOrvStream** second);
// Hands a memory stream's block to the caller (unlocked; its size is the block's, which may
// exceed the data written) when `block` is given, and releases one reference of the stream in
// every case. Afterwards the stream reads and writes nothing.
KBA_API HRESULT KvdGetHGlobalInStream(IOrvStream* stream, HGLOBAL* block);
