// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

#include "kba/kim_streams.h"
#include "kba/media_streams.h"
#include "platform/win/global_memory.h"

namespace {

constexpr size_t kGrowthStep = 32768;

// The state behind a memory stream's record; positions are offsets from the start.
struct MemoryStream {
  HGLOBAL block = nullptr;  // null for a stream over caller bytes
  BYTE* start = nullptr;
  size_t capacity = 0;
  size_t dataEnd = 0;
  size_t position = 0;
};

MemoryStream* StreamOf(tagSTREAMCB* record) { return static_cast<MemoryStream*>(record->handle); }

int32_t Read(tagSTREAMCB* record, void* buffer, int32_t count) {
  MemoryStream* stream = StreamOf(record);
  if (count <= 0 || stream->position >= stream->dataEnd) return 0;
  const size_t copied = std::min(static_cast<size_t>(count), stream->dataEnd - stream->position);
  std::memcpy(buffer, stream->start + stream->position, copied);
  stream->position += copied;
  return static_cast<int32_t>(copied);
}

// Moves the stream into a block larger by the growth steps that the length asks for.
bool Grow(MemoryStream* stream, size_t length) {
  if (!stream->block) return false;
  const size_t capacity = stream->capacity + kGrowthStep * (length / kGrowthStep + 1);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, capacity);
  BYTE* start = block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr;
  if (!start) {
    if (block) GlobalFree(block);
    return false;
  }
  std::memcpy(start, stream->start, stream->dataEnd);
  GlobalUnlock(stream->block);
  GlobalFree(stream->block);
  stream->block = block;
  stream->start = start;
  stream->capacity = capacity;
  return true;
}

int32_t Write(tagSTREAMCB* record, const void* buffer, int32_t count) {
  MemoryStream* stream = StreamOf(record);
  if (count <= 0) return 0;
  const size_t length = static_cast<size_t>(count);
  if (stream->block) {
    if (stream->position + length >= stream->capacity && !Grow(stream, length)) return -1;
  } else if (stream->position + length > stream->capacity) {
    return -1;  // caller bytes cannot grow
  }
  std::memcpy(stream->start + stream->position, buffer, length);
  stream->position += length;
  stream->dataEnd = std::max(stream->dataEnd, stream->position);
  return count;
}

int32_t Seek(tagSTREAMCB* record, int32_t offset, int32_t origin) {
  MemoryStream* stream = StreamOf(record);
  int64_t base = 0;
  if (origin == 1) base = static_cast<int64_t>(stream->position);
  if (origin == 2) base = static_cast<int64_t>(stream->dataEnd);
  const int64_t target = base + offset;
  if (origin < 0 || origin > 2 || target < 0 || target > static_cast<int64_t>(stream->dataEnd)) return -1;
  stream->position = static_cast<size_t>(target);
  return 0;
}

uint32_t Tell(tagSTREAMCB* record) {
  const MemoryStream* stream = StreamOf(record);
  return stream->position > stream->dataEnd ? UINT32_MAX : static_cast<uint32_t>(stream->position);
}

void Attach(tagSTREAMCB* record, MemoryStream* stream) {
  *record = tagSTREAMCB{};
  record->read = Read;
  record->write = Write;
  record->seek = Seek;
  record->tell = Tell;
  record->handle = stream;
}

// A stream over the block, which it locks; false when the lock fails.
bool OpenOnBlock(MemoryStream* stream, HGLOBAL block, size_t dataBytes) {
  stream->start = static_cast<BYTE*>(GlobalLock(block));
  if (!stream->start) return false;
  stream->block = block;
  stream->capacity = GlobalSize(block);
  stream->dataEnd = dataBytes;
  return true;
}

HRESULT OpenOnNewBlock(tagSTREAMCB* record) {
  auto* stream = new (std::nothrow) MemoryStream;
  HGLOBAL block = stream ? GlobalAlloc(GMEM_MOVEABLE, kGrowthStep) : nullptr;
  if (!block || !OpenOnBlock(stream, block, 0)) {
    if (block) GlobalFree(block);
    delete stream;
    return E_OUTOFMEMORY;
  }
  Attach(record, stream);
  return S_OK;
}

bool IsMemoryStream(const tagSTREAMCB* record) { return record->handle && record->read == Read; }

}  // namespace

extern "C" KBA_API HRESULT KdaOpenStreamOnHGlobal(tagSTREAMCB* record, HGLOBAL block) {
  if (!record) return E_INVALIDARG;
  if (!block) return OpenOnNewBlock(record);
  auto* stream = new (std::nothrow) MemoryStream;
  if (!stream || !OpenOnBlock(stream, block, GlobalSize(block))) {
    delete stream;
    return E_OUTOFMEMORY;
  }
  Attach(record, stream);
  return S_OK;
}

extern "C" KBA_API HRESULT KdaOpenStreamOnMemory(tagSTREAMCB* record, const void* bytes, size_t length) {
  if (!record) return E_INVALIDARG;
  if (!bytes) return OpenOnNewBlock(record);
  auto* stream = new (std::nothrow) MemoryStream;
  if (!stream) return E_OUTOFMEMORY;
  // The caller's bytes are written only by a caller that opened them for writing.
  stream->start = static_cast<BYTE*>(const_cast<void*>(bytes));
  stream->capacity = length;
  stream->dataEnd = length;
  Attach(record, stream);
  return S_OK;
}

extern "C" KBA_API HRESULT KdaGetHGlobalInStream(tagSTREAMCB* record, HGLOBAL* block, size_t* size) {
  if (block) *block = nullptr;
  if (size) *size = 0;
  if (!record || !IsMemoryStream(record)) return E_INVALIDARG;
  MemoryStream* stream = StreamOf(record);
  *record = tagSTREAMCB{};
  if (stream->block) GlobalUnlock(stream->block);
  if (block) {
    *block = stream->block;
    if (size) *size = stream->dataEnd;
  } else if (stream->block) {
    GlobalFree(stream->block);
  }
  delete stream;
  return S_OK;
}
