// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/acquire/pdf/aligned_block_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

// Blocks come from std::aligned_alloc, so they must go back through free; the default delete would
// not match.
void CAlignedBlockFile::AlignedFree::operator()(uint8_t* block) const { std::free(block); }

// The size must be a multiple of kAlignment, as both callers ensure. The result holds null when
// memory runs out, so callers test it.
CAlignedBlockFile::AlignedBuffer CAlignedBlockFile::Allocate(int64_t size) {
  return AlignedBuffer(static_cast<uint8_t*>(std::aligned_alloc(kAlignment, static_cast<size_t>(size))));
}

bool CAlignedBlockFile::Open(const std::string& path) {
  // Drops the blocks cached from a file opened before, which would otherwise answer for the new
  // one.
  Close();
  if (path.empty()) return false;
  // Direct reads keep a scan of a large file out of the page cache; file systems without them
  // (tmpfs) are read through the cache.
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_DIRECT);
  if (fd_ < 0 && errno == EINVAL) fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (fd_ < 0 || ::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    Close();
    return false;
  }
  ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
  // The size is taken once here; later reads are bounded by it even if the file grows.
  size_ = info.st_size;
  return true;
}

void CAlignedBlockFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = -1;
  position_ = 0;
  // Frees the buffers too, and block -1 matches no position from 0 up.
  for (Slot& slot : slots_) slot = Slot{};
  order_[0] = 0, order_[1] = 1, order_[2] = 2;
}

// An error ends the loop just like the end of the file, so callers see only a smaller count.
int64_t CAlignedBlockFile::ReadAligned(uint8_t* buffer, int64_t offset, int64_t count) const {
  int64_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(fd_, buffer + done, static_cast<size_t>(count - done), offset + done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += got;
    // A direct read ends short only at the end of the file or after an unaligned piece.
    if (done % kAlignment != 0) break;
  }
  return done;
}

// order_ runs from the most to the least recently used slot. A hit moves its slot to the front:
// with order 2, 0, 1, a hit on slot 1 gives 1, 2, 0.
const CAlignedBlockFile::Slot* CAlignedBlockFile::SlotFor(int64_t position) {
  const int64_t block = position / kBlockSize;
  for (int i = 0; i < 3; ++i) {
    if (slots_[order_[i]].block != block) continue;
    std::rotate(order_, order_ + i, order_ + i + 1);
    return &slots_[order_[0]];
  }
  const int chosen = order_[2];
  Slot& slot = slots_[chosen];
  if (!slot.buffer) slot.buffer = Allocate(kBlockSize);
  if (!slot.buffer) return nullptr;
  const int64_t got = ReadAligned(slot.buffer.get(), block * kBlockSize, kBlockSize);
  // The block must reach the wanted byte: position 600000 lies in block 1 at offset 75712, so at
  // least 75713 bytes are needed.
  if (got <= position - block * kBlockSize) {
    // The old contents are already overwritten, so the slot must stop claiming its former block.
    slot.block = -1;
    return nullptr;
  }
  slot.block = block;
  slot.first = block * kBlockSize;
  slot.last = slot.first + got - 1;
  order_[2] = order_[1], order_[1] = order_[0], order_[0] = chosen;
  return &slot;
}

int CAlignedBlockFile::PeekByte() {
  if (position_ < 0 || position_ >= size_) return -1;
  const Slot* slot = SlotFor(position_);
  if (!slot || position_ > slot->last) return -1;
  return slot->buffer.get()[position_ - slot->first];
}

int CAlignedBlockFile::ReadByte() {
  const int byte = PeekByte();
  // At the end or on a failure the position stays put.
  if (byte >= 0) ++position_;
  return byte;
}

int64_t CAlignedBlockFile::Read(void* buffer, int64_t count) {
  if (fd_ < 0 || count <= 0 || position_ < 0 || position_ >= size_) return 0;
  count = std::min(count, size_ - position_);
  const bool aligned =
      position_ % kAlignment == 0 && count % kAlignment == 0 && reinterpret_cast<uintptr_t>(buffer) % kAlignment == 0;
  int64_t delivered = 0;
  // Direct reads need offset, length and memory all aligned; only then is the caller's buffer
  // filled without a copy.
  if (aligned) {
    delivered = ReadAligned(static_cast<uint8_t*>(buffer), position_, count);
  } else {
    const int64_t start = position_ / kAlignment * kAlignment;
    // Position 5000 and count 100 give start 4096 and length 8192, which covers the 904 leading
    // bytes and the 100 wanted.
    const int64_t length = (position_ - start + count + 2 * kAlignment) / kAlignment * kAlignment;
    AlignedBuffer window = Allocate(length);
    if (!window) return 0;
    const int64_t got = ReadAligned(window.get(), start, length);
    // Leading bytes don't count as delivered, and a short read can't make the result negative.
    delivered = std::clamp<int64_t>(got - (position_ - start), 0, count);
    std::memcpy(buffer, window.get() + (position_ - start), static_cast<size_t>(delivered));
  }
  position_ += delivered;
  return delivered;
}
