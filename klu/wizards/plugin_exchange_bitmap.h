// SPDX-License-Identifier: GPL-3.0-or-later
// The bitmap that travels between the editor and the filter host program as a file: a 20-byte
// little-endian header (format version 1, width, height, bits per pixel, stride) followed by
// the rows in the bitmap core's order, bottom row first, each padded to the stride. Nothing
// follows the last row. Depths 8, 16, 24, 32 and 48 bits per pixel travel; no palette, no
// resolution, no profile and no metadata.
#pragma once

#include <cstdint>
#include <memory>

#include "kba/kim.h"

// One 32-bit little-endian value written to or read from an open file at its current offset;
// false unless all four bytes went through.
bool WriteUInt32(int file, uint32_t value);
bool ReadUInt32(int file, uint32_t* value);

class PluginExchangeBitmap {
 public:
  static constexpr uint64_t kHeaderBytes = 20;

  // The bytes of one row: ((width × bits per pixel + 31) / 32) × 4, in 64 bits.
  static uint64_t RowBytes(uint64_t width, uint64_t bitsPerPixel);
  static bool IsExchangeDepth(int64_t bitsPerPixel);

  // A new record with height × stride bytes of pixels, their contents undefined; owned by the
  // caller, who ends it with Free. Stride and bytes per pixel are always set; width, height and
  // depth stay 0 when the sides or the depth cannot travel or the pixels cannot be allocated.
  static PluginExchangeBitmap* Create(uint32_t width, int32_t height, int32_t bitsPerPixel);
  // A record with the image's size, depth and rows; null when it has none of the depths above.
  static PluginExchangeBitmap* FromImage(HIMAGE image);
  // The record of a file, or null when LoadFromFile fails.
  static PluginExchangeBitmap* Load(const wchar_t* path);
  // Fills the record from a file whose header is sound: any version word, sides above 0, one
  // of the depths, the stride of the formula and a length of exactly the header and its rows.
  static BOOL LoadFromFile(PluginExchangeBitmap* bitmap, const wchar_t* path);

  // Creates or truncates the file (readable by its owner only) and writes the header and the
  // rows; FALSE on any short write, the partly written file left behind.
  BOOL SaveToFile(const wchar_t* path) const;
  BOOL Save(const wchar_t* path) const { return SaveToFile(path); }
  // A new image of the bitmap core with the record's size, depth and rows, owned by the caller;
  // 0 when the record holds no pixels or the image cannot be made.
  HIMAGE ToImage() const;
  // Frees the pixels and the record.
  BOOL Free();

  // An image through a file, the way both ends of a filter run use it: the image saved as a
  // record (false when it cannot travel or be written whole), and the image of a record loaded
  // (0 when the file is refused).
  static bool SaveImage(const wchar_t* path, HIMAGE image);
  static HIMAGE LoadImage(const wchar_t* path);

  uint32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  int32_t BitsPerPixel() const { return bitsPerPixel_; }
  int32_t Stride() const { return stride_; }
  uint8_t* Pixels() const { return pixels_.get(); }

 private:
  PluginExchangeBitmap() = default;
  // Sets the fields and allocates the pixels; false, with the sides and depth left 0, when
  // they cannot travel or the allocation fails.
  bool Allocate(uint32_t width, int64_t height, int64_t bitsPerPixel);

  uint32_t width_ = 0;
  int32_t height_ = 0;
  int32_t bitsPerPixel_ = 0;
  int32_t stride_ = 0;
  int32_t bytesPerPixel_ = 0;
  std::unique_ptr<uint8_t[]> pixels_;
};
