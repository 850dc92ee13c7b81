// SPDX-License-Identifier: GPL-3.0-or-later
// Byte-at-a-time reading of run-length data from a codec stream, a block at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/formats/codec_stream.h"

class CodecByteSource {
 public:
  explicit CodecByteSource(CodecStream& stream) : stream_(stream), base_(stream.Tell()), buffer_(kBlock) {}

  // The next byte; false at the stream's end.
  bool Next(uint8_t& byte) {
    if (next_ == size_ && !Refill()) return false;
    byte = buffer_[static_cast<size_t>(next_++)];
    return true;
  }
  // The next byte; raises kKbaReadError at the stream's end.
  uint8_t Take() {
    uint8_t byte = 0;
    if (!Next(byte)) KimFail(kKbaReadError);
    return byte;
  }
  // `count` bytes; raises kKbaReadError when the stream ends first.
  void Take(uint8_t* bytes, int64_t count) {
    for (int64_t i = 0; i < count; ++i) bytes[i] = Take();
  }
  // Stream position of the next byte.
  int64_t Position() const { return base_ + consumed_ + next_; }

 private:
  static constexpr int64_t kBlock = 1 << 16;

  bool Refill() {
    consumed_ += size_;
    size_ = stream_.ReadSome(buffer_.data(), kBlock);
    next_ = 0;
    return size_ > 0;
  }

  CodecStream& stream_;
  int64_t base_;
  std::vector<uint8_t> buffer_;
  int64_t consumed_ = 0;
  int64_t size_ = 0;
  int64_t next_ = 0;
};
