// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/current_stream.h"

#include <atomic>
#include <cstdint>
#include <limits>

#include "kba/kim/ole_stream_access.h"

namespace {

// Atomic only so that a careless caller races on values rather than on memory.
std::atomic<IStream*> g_ole_stream{nullptr};
std::atomic<tagSTREAMCB*> g_callback_stream{nullptr};

// The byte count of `count` elements, when it fits the callbacks' 32-bit counts.
bool ByteCount(size_t element_size, size_t count, int32_t& bytes) {
  size_t total = 0;
  if (__builtin_mul_overflow(element_size, count, &total) || total > std::numeric_limits<int32_t>::max()) {
    return false;
  }
  bytes = static_cast<int32_t>(total);
  return true;
}

// Moves `count` elements through the current OLE or callback stream; answers the whole
// elements moved.
template <typename OleTransfer, typename CallbackTransfer>
size_t TransferCurrent(size_t element_size, size_t count, OleTransfer ole_transfer,
                       CallbackTransfer callback_transfer) {
  int32_t bytes = 0;
  if (!ByteCount(element_size, count, bytes)) return 0;
  int64_t moved = 0;
  if (IStream* ole = g_ole_stream) {
    moved = static_cast<int64_t>(ole_transfer(ole, bytes));
  } else if (tagSTREAMCB* stream = g_callback_stream) {
    moved = callback_transfer(stream, bytes);
  }
  return moved > 0 && element_size > 0 ? static_cast<size_t>(moved) / element_size : 0;
}

}  // namespace

void KimSetCurrentOleStream(IStream* stream) {
  g_callback_stream = nullptr;
  g_ole_stream = stream;
}

void KimSetCurrentCallbackStream(tagSTREAMCB* stream) {
  g_ole_stream = nullptr;
  g_callback_stream = stream;
}

void KimClearCurrentStreams() {
  g_ole_stream = nullptr;
  g_callback_stream = nullptr;
}

bool KimHasCurrentStream() { return g_ole_stream != nullptr || g_callback_stream != nullptr; }

int KimCurStreamSeek(FILE* file, int32_t offset, int origin) {
  if (file) return fseek(file, offset, origin);
  if (IStream* ole = g_ole_stream) {
    KimSeekOleStream(ole, offset, static_cast<DWORD>(origin));
  } else if (tagSTREAMCB* stream = g_callback_stream) {
    stream->seek(stream, offset, origin);
  }
  return 0;
}

int32_t KimCurStreamTell(FILE* file) {
  if (file) return static_cast<int32_t>(ftell(file));
  if (IStream* ole = g_ole_stream) return static_cast<int32_t>(KimSeekOleStream(ole, 0, STREAM_SEEK_CUR).value_or(0));
  if (tagSTREAMCB* stream = g_callback_stream) return static_cast<int32_t>(stream->tell(stream));
  return 0;
}

size_t KimCurStreamRead(void* buffer, size_t element_size, size_t count, FILE* file) {
  if (file) return fread(buffer, element_size, count, file);
  return TransferCurrent(
      element_size, count, [&](IStream* ole, int32_t bytes) { return KimReadOleStream(ole, buffer, bytes); },
      [&](tagSTREAMCB* stream, int32_t bytes) { return stream->read(stream, buffer, bytes); });
}

size_t KimCurStreamWrite(const void* buffer, size_t element_size, size_t count, FILE* file) {
  if (file) return fwrite(buffer, element_size, count, file);
  return TransferCurrent(
      element_size, count, [&](IStream* ole, int32_t bytes) { return KimWriteOleStream(ole, buffer, bytes); },
      [&](tagSTREAMCB* stream, int32_t bytes) { return stream->write(stream, buffer, bytes); });
}

int KimCurStreamClose(FILE* file) { return file ? fclose(file) : 0; }
