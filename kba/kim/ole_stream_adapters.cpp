// SPDX-License-Identifier: GPL-3.0-or-later
// Small adapters over a caller's OLE stream.
#include <algorithm>

#include "kba/kim/ole_stream_access.h"
#include "kba/kim_streams.h"

namespace {

// Wraps a caller's OLE stream so that a null stream or a failed call becomes an empty result or 0.
// The seek, read and write helpers carry the checks, and the tell, seek and byte functions are
// built on them.
constexpr ULONG kLargestTransfer = 0xFFFFFFFFu;

ULONG TransferSize(size_t count) { return static_cast<ULONG>(std::min<size_t>(count, kLargestTransfer)); }

}  // namespace

std::optional<uint64_t> KimSeekOleStream(IStream* stream, int32_t offset, DWORD origin) {
  if (!stream) return std::nullopt;
  LARGE_INTEGER move{};
  // Widening keeps the sign, so -4 from the current position moves back four bytes.
  move.QuadPart = offset;
  ULARGE_INTEGER position{};
  if (FAILED(stream->Seek(move, origin, &position))) return std::nullopt;
  return position.QuadPart;
}

size_t KimReadOleStream(IStream* stream, void* buffer, size_t count) {
  ULONG moved = 0;
  // A short read that succeeds answers its smaller count, so callers compare it with `count`.
  if (!stream || FAILED(stream->Read(buffer, TransferSize(count), &moved))) return 0;
  return moved;
}

size_t KimWriteOleStream(IStream* stream, const void* buffer, size_t count) {
  ULONG moved = 0;
  if (!stream || FAILED(stream->Write(buffer, TransferSize(count), &moved))) return 0;
  return moved;
}

uint32_t KimOleStreamTell(IStream* stream) {
  return static_cast<uint32_t>(KimSeekOleStream(stream, 0, STREAM_SEEK_CUR).value_or(0));
}

uint32_t KimOleStreamSeek(IStream* stream, int origin, int32_t offset) {
  return static_cast<uint32_t>(KimSeekOleStream(stream, offset, static_cast<DWORD>(origin)).value_or(0));
}

// 0 stands for both a zero byte and a failed read.
BYTE KimOleStreamReadByte(IStream* stream) {
  BYTE value = 0;
  return KimReadOleStream(stream, &value, 1) == 1 ? value : 0;
}

bool KimOleStreamWriteByte(IStream* stream, BYTE value) { return KimWriteOleStream(stream, &value, 1) == 1; }
