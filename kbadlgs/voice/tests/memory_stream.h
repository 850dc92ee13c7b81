// SPDX-License-Identifier: GPL-3.0-or-later
// A stream record over bytes in memory, for the sound tests and fuzz targets.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "kba/kim_streams.h"

namespace kbadlgs_test {

// Reading and writing share one position, as in a file, and the static callbacks find their object
// through the record's handle.
class MemoryStream {
 public:
  explicit MemoryStream(std::string bytes = {}) : bytes_(std::move(bytes)) {
    record_.read = &MemoryStream::Read;
    record_.write = &MemoryStream::Write;
    record_.seek = &MemoryStream::Seek;
    record_.tell = &MemoryStream::Tell;
    record_.handle = this;
  }
  // The handle holds this object's address, so a copied record would still drive the original;
  // deleting the copy also rules out moves.
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  tagSTREAMCB* Record() { return &record_; }
  const std::string& Bytes() const { return bytes_; }

 private:
  static MemoryStream& Of(tagSTREAMCB* stream) { return *static_cast<MemoryStream*>(stream->handle); }
  static int32_t Read(tagSTREAMCB* stream, void* buffer, int32_t count) {
    MemoryStream& self = Of(stream);
    // Testing for the end first keeps the unsigned subtraction below from wrapping when a seek has
    // gone past the end.
    if (count <= 0 || self.position_ >= self.bytes_.size()) return 0;
    const size_t moved = std::min<size_t>(count, self.bytes_.size() - self.position_);
    std::memcpy(buffer, self.bytes_.data() + self.position_, moved);
    self.position_ += moved;
    return static_cast<int32_t>(moved);
  }
  static int32_t Write(tagSTREAMCB* stream, const void* buffer, int32_t count) {
    MemoryStream& self = Of(stream);
    if (count <= 0) return 0;
    // Bytes inside the string are overwritten; growth zero-fills any gap, so 2 bytes written at
    // position 6 of a 4-byte string make 8, with bytes 4 and 5 zero.
    if (self.bytes_.size() < self.position_ + count) self.bytes_.resize(self.position_ + count);
    std::memcpy(self.bytes_.data() + self.position_, buffer, count);
    self.position_ += count;
    return count;
  }
  static int32_t Seek(tagSTREAMCB* stream, int32_t offset, int32_t origin) {
    MemoryStream& self = Of(stream);
    const int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? self.position_ : self.bytes_.size();
    // Only the start is clamped: SEEK_END with -10 on 4 bytes gives -6, stored as 0.
    self.position_ = static_cast<size_t>(std::max<int64_t>(0, base + offset));
    return 0;
  }
  static uint32_t Tell(tagSTREAMCB* stream) { return static_cast<uint32_t>(Of(stream).position_); }

  std::string bytes_;
  size_t position_ = 0;
  tagSTREAMCB record_{};
};

}  // namespace kbadlgs_test
