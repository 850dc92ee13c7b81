// SPDX-License-Identifier: GPL-3.0-or-later
// A growable in-memory tagSTREAMCB for codec tests and fuzz targets; it can be told to accept
// only a limited number of bytes, to make writes fall short.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "kba/kim_streams.h"

class MemoryStream {
 public:
  explicit MemoryStream(std::string bytes = {}) : bytes_(std::move(bytes)) {
    record_.read = &Read;
    record_.write = &Write;
    record_.seek = &Seek;
    record_.tell = &Tell;
    record_.handle = this;
  }
  MemoryStream(const MemoryStream&) = delete;
  MemoryStream& operator=(const MemoryStream&) = delete;

  tagSTREAMCB* stream() { return &record_; }
  const std::string& bytes() const { return bytes_; }
  int64_t position() const { return position_; }
  void set_position(int64_t position) { position_ = position; }
  // Writes stop once the stream holds this many bytes.
  void set_write_limit(size_t limit) { write_limit_ = limit; }

 private:
  static MemoryStream& Of(tagSTREAMCB* stream) { return *static_cast<MemoryStream*>(stream->handle); }

  static int32_t Read(tagSTREAMCB* stream, void* buffer, int32_t count) {
    MemoryStream& self = Of(stream);
    if (count <= 0 || self.position_ >= static_cast<int64_t>(self.bytes_.size())) return 0;
    const int64_t moved = std::min<int64_t>(count, static_cast<int64_t>(self.bytes_.size()) - self.position_);
    std::memcpy(buffer, self.bytes_.data() + self.position_, static_cast<size_t>(moved));
    self.position_ += moved;
    return static_cast<int32_t>(moved);
  }

  static int32_t Write(tagSTREAMCB* stream, const void* buffer, int32_t count) {
    MemoryStream& self = Of(stream);
    if (count <= 0) return 0;
    const size_t end = std::min(static_cast<size_t>(self.position_) + count, self.write_limit_);
    if (end <= static_cast<size_t>(self.position_)) return 0;
    const size_t moved = end - static_cast<size_t>(self.position_);
    if (self.bytes_.size() < end) self.bytes_.resize(end);
    std::memcpy(self.bytes_.data() + self.position_, buffer, moved);
    self.position_ = static_cast<int64_t>(end);
    return static_cast<int32_t>(moved);
  }

  static int32_t Seek(tagSTREAMCB* stream, int32_t offset, int32_t origin) {
    MemoryStream& self = Of(stream);
    const int64_t base = origin == 0 ? 0 : origin == 1 ? self.position_ : static_cast<int64_t>(self.bytes_.size());
    if (base + offset < 0) return -1;
    self.position_ = base + offset;
    return 0;
  }

  static uint32_t Tell(tagSTREAMCB* stream) { return static_cast<uint32_t>(Of(stream).position_); }

  std::string bytes_;
  int64_t position_ = 0;
  size_t write_limit_ = SIZE_MAX;
  tagSTREAMCB record_{};
};
