// SPDX-License-Identifier: GPL-3.0-or-later
// A run-length stream is a list of two-byte commands: a count above 0 repeats the following
// value (RLE4: its two nibbles in turn); a count of 0 is an escape: 0 ends the line, 1 ends
// the bitmap, 2 moves right and up by the next two bytes, and n >= 3 copies the next n pixels
// as they stand, padded to an even number of bytes.
#include "kba/formats/bmp_run_length.h"

namespace {

constexpr uint8_t kEndOfLine = 0;
constexpr uint8_t kEndOfBitmap = 1;
constexpr uint8_t kDelta = 2;

class RunLengthDecoder {
 public:
  RunLengthDecoder(const uint8_t* data, size_t size, const RunLengthTarget& target, int bits)
      : data_(data), size_(size), target_(target), bits_(bits) {}

  bool Decode() {
    while (y_ < target_.rows) {
      if (at_ == size_) return true;
      if (size_ - at_ < 2) return false;
      const uint8_t count = data_[at_];
      const uint8_t value = data_[at_ + 1];
      at_ += 2;
      if (count > 0) {
        Repeat(count, value);
        continue;
      }
      if (value == kEndOfBitmap) return true;
      if (!Escape(value)) return false;
    }
    return true;
  }

 private:
  bool Escape(uint8_t code) {
    if (code == kEndOfLine) {
      x_ = 0;
      ++y_;
      return true;
    }
    if (code == kDelta) {
      if (size_ - at_ < 2) return false;
      x_ += data_[at_];
      y_ += data_[at_ + 1];
      at_ += 2;
      return true;
    }
    return Absolute(code);
  }

  void Repeat(int count, uint8_t value) {
    for (int k = 0; k < count; ++k) Put(bits_ == 8 ? value : Nibble(value, k));
  }

  bool Absolute(int count) {
    const size_t bytes = bits_ == 8 ? count : (count + 1) / 2;
    if (size_ - at_ < bytes) return false;
    const uint8_t* pixels = data_ + at_;
    for (int k = 0; k < count; ++k) Put(bits_ == 8 ? pixels[k] : Nibble(pixels[k / 2], k));
    at_ += bytes + (bytes & 1);
    if (at_ > size_) at_ = size_;
    return true;
  }

  static uint8_t Nibble(uint8_t byte, int index) { return index % 2 == 0 ? byte >> 4 : byte & 0x0F; }

  void Put(uint8_t pixel) {
    const int64_t x = x_++;
    if (x >= target_.width || y_ >= target_.rows) return;
    uint8_t* row = target_.bits + y_ * target_.stride;
    if (bits_ == 8) {
      row[x] = pixel;
      return;
    }
    uint8_t& byte = row[x / 2];
    byte = x % 2 == 0 ? static_cast<uint8_t>((byte & 0x0F) | pixel << 4) : static_cast<uint8_t>((byte & 0xF0) | pixel);
  }

  const uint8_t* data_;
  size_t size_;
  const RunLengthTarget& target_;
  int bits_;
  size_t at_ = 0;
  int64_t x_ = 0;
  int64_t y_ = 0;
};

}  // namespace

bool DecodeRle8(const uint8_t* data, size_t size, const RunLengthTarget& target) {
  return RunLengthDecoder(data, size, target, 8).Decode();
}

bool DecodeRle4(const uint8_t* data, size_t size, const RunLengthTarget& target) {
  return RunLengthDecoder(data, size, target, 4).Decode();
}
