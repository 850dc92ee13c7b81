// SPDX-License-Identifier: GPL-3.0-or-later
// What the image operations' fuzz targets share: the input read byte by byte, and small
// pictures of every depth made from it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "kba/kim.h"
#include "platform/win/types.h"

namespace imageops_fuzz {

// Reads the input byte by byte; past its end every value is 0.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  int Byte() { return at_ < size_ ? data_[at_++] : 0; }
  int Between(int low, int high) { return low + Byte() % (high - low + 1); }
  RECT Rect() { return RECT{Between(-8, 24), Between(-8, 24), Between(-8, 24), Between(-8, 24)}; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

constexpr int kDepths[] = {1, 4, 8, 16, 24, 32, 48};

// A picture of a depth from the input (mostly `like`'s depth when given), 1 to `largest` pixels
// each way, its bytes from the input too.
inline HIMAGE Picture(Input& in, HIMAGE like = 0, int largest = 17) {
  const int bits = like && (in.Byte() & 3) ? KIMbpp(like) : kDepths[in.Byte() % 7];
  const HIMAGE image =
      KimCreateImageEx(in.Between(1, largest), in.Between(1, largest), bits, 1, bits == 16 || bits == 48);
  if (BYTE* pixels = KIMGetBits(image)) {
    for (DWORD i = 0; i < KIMSizeImage(image); ++i) pixels[i] = static_cast<BYTE>(in.Byte() ^ i);
  }
  return image;
}

}  // namespace imageops_fuzz
