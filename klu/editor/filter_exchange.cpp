// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/editor/filter_exchange.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace filter_exchange {
namespace {

// Images pass through a descriptor the caller has opened and still owns afterwards. Every transfer
// names its offset, so the file position is neither used nor moved. WriteImage packs the rows from
// the image's scan lines to the file's stride, and ReadImage does the reverse after checking the
// header against the file's length. A write that breaks off leaves a file too short for its
// header, which ReadImage then refuses.
constexpr uint32_t kVersion = 1;

// Shifting out single bytes gives the same file on any processor: 0x0102 is stored as 02 01 00 00.
void PutWord(uint8_t* to, uint32_t value) {
  for (int i = 0; i < 4; ++i) to[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Each byte is widened before the shift, as a byte of 0x80 or more moved up 24 bits would not fit
// a signed int.
uint32_t GetWord(const uint8_t* from) {
  return static_cast<uint32_t>(from[0]) | static_cast<uint32_t>(from[1]) << 8 | static_cast<uint32_t>(from[2]) << 16 |
         static_cast<uint32_t>(from[3]) << 24;
}

// Moves all `size` bytes at offset `at` with pread or pwrite, through short moves and signals.
template <typename Byte, typename Move>
bool MoveAll(Move move, int file, Byte* data, uint64_t size, off_t at) {
  while (size > 0) {
    const ssize_t moved = move(file, data, static_cast<size_t>(size), at);
    if (moved < 0 && errno == EINTR) continue;
    // A move of 0 bytes, as at the end of the file, counts as failure; carrying on would loop
    // forever.
    if (moved <= 0) return false;
    data += moved;
    at += moved;
    size -= static_cast<uint64_t>(moved);
  }
  return true;
}

bool WriteAll(int file, const uint8_t* data, uint64_t size, off_t at) { return MoveAll(pwrite, file, data, size, at); }

bool ReadAll(int file, uint8_t* data, uint64_t size, off_t at) { return MoveAll(pread, file, data, size, at); }

bool IsExchangeDepth(uint64_t bits) { return bits == 8 || bits == 24 || bits == 48; }

}  // namespace

// Rounds a row up to whole 32-bit words: 5 pixels at 24 bits are 120 bits, (120 + 31) / 32 = 4
// words, so 16 bytes for 15 of pixels.
uint64_t Stride(uint64_t width, uint64_t bitsPerPixel) { return (width * bitsPerPixel + 31) / 32 * 4; }

bool WriteImage(int file, HIMAGE image) {
  const int width = KIMWidth(image), height = KIMHeight(image), bits = KIMbpp(image);
  if (!image || width < 1 || height < 1 || !IsExchangeDepth(static_cast<uint64_t>(bits))) return false;
  const uint64_t stride = Stride(static_cast<uint64_t>(width), static_cast<uint64_t>(bits));
  // The stride has to fit its 32-bit header field, and a scan line must hold at least that many
  // bytes or the row copy would read past it.
  if (stride > UINT32_MAX || static_cast<uint64_t>(KIMGetScanBytes(image)) < stride) return false;
  uint8_t header[kHeaderBytes];
  PutWord(header, kVersion);
  PutWord(header + 4, static_cast<uint32_t>(width));
  PutWord(header + 8, static_cast<uint32_t>(height));
  PutWord(header + 12, static_cast<uint32_t>(bits));
  PutWord(header + 16, static_cast<uint32_t>(stride));
  // Old content is cut off first, since a leftover tail would spoil the exact length the reader
  // demands.
  if (ftruncate(file, 0) != 0 || !WriteAll(file, header, kHeaderBytes, 0)) return false;
  const uint8_t* rows = KIMGetBits(image);
  const uint64_t scan = static_cast<uint64_t>(KIMGetScanBytes(image));
  for (uint64_t y = 0; y < static_cast<uint64_t>(height); ++y) {
    if (!WriteAll(file, rows + y * scan, stride, static_cast<off_t>(kHeaderBytes + y * stride))) return false;
  }
  return true;
}

HIMAGE ReadImage(int file) {
  uint8_t header[kHeaderBytes];
  struct stat facts {};
  if (fstat(file, &facts) != 0 || !S_ISREG(facts.st_mode) || !ReadAll(file, header, kHeaderBytes, 0)) return 0;
  const uint64_t width = GetWord(header + 4), height = GetWord(header + 8), bits = GetWord(header + 12);
  const uint64_t stride = GetWord(header + 16);
  // The length is computed in 64 bits: at the largest sides and 48 bits per pixel, 393212 × 65535
  // is far beyond 32 bits.
  if (GetWord(header) != kVersion || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || !IsExchangeDepth(bits) ||
      stride != Stride(width, bits) || static_cast<uint64_t>(facts.st_size) != kHeaderBytes + stride * height) {
    return 0;
  }
  const HIMAGE image = KIMCreateImage(static_cast<int>(width), static_cast<int>(height), static_cast<int>(bits));
  if (!image) return 0;
  uint8_t* rows = KIMGetBits(image);
  const uint64_t scan = static_cast<uint64_t>(KIMGetScanBytes(image));
  for (uint64_t y = 0; y < height; ++y) {
    if (scan < stride || !ReadAll(file, rows + y * scan, stride, static_cast<off_t>(kHeaderBytes + y * stride))) {
      // A half-read image is deleted, so the caller gets either a whole image, which it then owns,
      // or 0.
      KIMDeleteImage(image);
      return 0;
    }
  }
  return image;
}

}  // namespace filter_exchange
