// SPDX-License-Identifier: GPL-3.0-or-later
// What every device's streams share: the capture ring that keeps the last bytes not read, and
// the marks that tell a listener each whole period once.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

namespace kp::media {

// A ring of a fixed capacity; pushing into a full ring overwrites the oldest bytes.
class ByteRing {
 public:
  explicit ByteRing(size_t capacity) : bytes_(capacity) {}

  size_t size() const { return size_; }
  void Clear() { start_ = size_ = 0; }

  void Push(const uint8_t* data, size_t length) {
    if (length >= bytes_.size()) {  // only the newest capacity bytes survive
      data += length - bytes_.size();
      length = bytes_.size();
    }
    for (size_t done = 0; done < length;) {
      const size_t end = (start_ + size_) % bytes_.size();
      const size_t piece = std::min(length - done, bytes_.size() - end);
      std::memcpy(bytes_.data() + end, data + done, piece);
      done += piece;
      size_ += piece;
      if (size_ > bytes_.size()) {
        start_ = (start_ + size_ - bytes_.size()) % bytes_.size();
        size_ = bytes_.size();
      }
    }
  }

  size_t Pop(uint8_t* out, size_t length) {
    length = std::min(length, size_);
    for (size_t done = 0; done < length;) {
      const size_t piece = std::min(length - done, bytes_.size() - start_);
      std::memcpy(out + done, bytes_.data() + start_, piece);
      done += piece;
      start_ = (start_ + piece) % bytes_.size();
      size_ -= piece;
    }
    return length;
  }

 private:
  std::vector<uint8_t> bytes_;
  size_t start_ = 0;
  size_t size_ = 0;
};

// Calls `tell` with every multiple of the period that a growing total has passed, once each.
class PeriodMarks {
 public:
  explicit PeriodMarks(uint64_t period) : period_(period) {}

  void Reach(uint64_t total, const std::function<void(uint64_t)>& tell) {
    while (told_ + period_ <= total) {
      told_ += period_;
      tell(told_);
    }
  }

 private:
  uint64_t period_;
  uint64_t told_ = 0;
};

}  // namespace kp::media
