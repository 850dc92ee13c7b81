// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/buffered_stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

// The FILE keeps its position at the first buffered byte; the stream's position is that
// plus the read offset.
struct ReadCache {
  FILE* file = nullptr;
  std::unique_ptr<BYTE[]> buffer;
  int32_t capacity = kKimReadCacheCapacity;
  int32_t read_offset = 0;  // the next byte inside the buffer
  int64_t position = 0;     // the stream's position while the buffer holds bytes
  int32_t valid = 0;        // bytes in the buffer

  int32_t Left() const { return valid - read_offset; }
  int64_t First() const { return position - read_offset; }
  bool Holds(int64_t target) const { return valid > 0 && target >= First() && target < First() + valid; }

  // Moves the FILE up to the stream's position before it is used directly.
  void CatchUpFile() {
    if (read_offset > 0) fseek(file, read_offset, SEEK_CUR);
    read_offset = 0;
  }
  void Empty() {
    read_offset = 0;
    position = 0;
    valid = 0;
  }
};

ReadCache& CacheOf(tagSTREAMCB* stream) { return *static_cast<ReadCache*>(stream->handle); }

// Small reads fill a 4 KiB block, reads up to 4 KiB the whole buffer, larger ones as many
// whole reads as fit and a little more.
int32_t BlockSizeFor(int32_t count, int32_t capacity) {
  if (count <= 256) return 4096;
  if (count <= 4096) return capacity;
  const int64_t block = static_cast<int64_t>(std::max(capacity / count, 1)) * count + 100;
  return static_cast<int32_t>(std::min<int64_t>(block, capacity));
}

int32_t Refill(ReadCache& cache, void* buffer, int32_t count) {
  cache.CatchUpFile();
  const long start = ftell(cache.file);
  const size_t got = fread(cache.buffer.get(), 1, BlockSizeFor(count, cache.capacity), cache.file);
  fseek(cache.file, start, SEEK_SET);
  cache.valid = static_cast<int32_t>(got);
  cache.read_offset = std::min(count, cache.valid);
  std::memcpy(buffer, cache.buffer.get(), cache.read_offset);
  cache.position = start + cache.read_offset;
  return cache.read_offset;
}

int32_t CachedRead(tagSTREAMCB* stream, void* buffer, int32_t count) {
  if (count <= 0 || !buffer) return 0;
  ReadCache& cache = CacheOf(stream);
  if (count > cache.capacity) {
    cache.CatchUpFile();
    cache.Empty();
    return static_cast<int32_t>(fread(buffer, 1, count, cache.file));
  }
  if (count >= cache.Left()) return Refill(cache, buffer, count);
  std::memcpy(buffer, cache.buffer.get() + cache.read_offset, count);
  cache.read_offset += count;
  cache.position += count;
  return count;
}

int32_t CachedWrite(tagSTREAMCB* stream, const void* buffer, int32_t count) {
  if (count <= 0 || !buffer) return 0;
  ReadCache& cache = CacheOf(stream);
  cache.CatchUpFile();
  cache.Empty();
  return static_cast<int32_t>(fwrite(buffer, 1, count, cache.file));
}

int32_t CachedSeek(tagSTREAMCB* stream, int32_t offset, int32_t origin) {
  ReadCache& cache = CacheOf(stream);
  if (origin != SEEK_SET && origin != SEEK_CUR && origin != SEEK_END) return 0;
  if (origin != SEEK_END) {
    const int64_t target = origin == SEEK_SET ? offset : cache.position + offset;
    if (cache.Holds(target)) {
      cache.read_offset = static_cast<int32_t>(target - cache.First());
      cache.position = target;
      return 0;
    }
  }
  const long move = origin == SEEK_CUR ? static_cast<long>(offset) + cache.read_offset : offset;
  // A refused move (before the start) leaves the stream where it was.
  if (fseek(cache.file, move, origin) != 0) return 0;
  const long now = ftell(cache.file);
  if (!cache.Holds(now)) {
    cache.Empty();
    return 0;
  }
  const int64_t first = cache.First();
  cache.read_offset = static_cast<int32_t>(now - first);
  cache.position = now;
  fseek(cache.file, first, SEEK_SET);
  return 0;
}

uint32_t CachedTell(tagSTREAMCB* stream) {
  const ReadCache& cache = CacheOf(stream);
  return static_cast<uint32_t>(ftell(cache.file) + cache.read_offset);
}

}  // namespace

bool KimAttachReadCache(tagSTREAMCB& stream) {
  std::unique_ptr<ReadCache> cache(new (std::nothrow) ReadCache);
  if (!cache) return false;
  cache->buffer.reset(new (std::nothrow) BYTE[kKimReadCacheCapacity]);
  if (!cache->buffer) return false;
  cache->file = static_cast<FILE*>(stream.handle);
  stream.read = CachedRead;
  stream.write = CachedWrite;
  stream.seek = CachedSeek;
  stream.tell = CachedTell;
  stream.handle = cache.release();
  stream.kind = kKimStreamBuffered;
  return true;
}

FILE* KimDetachReadCache(tagSTREAMCB& stream) {
  const std::unique_ptr<ReadCache> cache(static_cast<ReadCache*>(stream.handle));
  stream.handle = nullptr;
  return cache->file;
}
