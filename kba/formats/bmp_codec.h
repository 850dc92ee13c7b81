// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the BMP codec (format id 40: .bmp, .dib, .rle, .bms) and the file
// layout that its reader and writer share.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"

// "BM", the signature at the start of the file.
constexpr uint16_t kBmpSignature = 0x4D42;
// Bytes of the file header and of the core and information headers.
constexpr int32_t kBmpFileHeaderSize = 14;
constexpr int32_t kBmpCoreHeaderSize = 12;
constexpr int32_t kBmpInfoHeaderSize = 40;

// Bytes of one stored row before padding for a depth, 0 for a depth the codec cannot read.
int64_t BmpUnpaddedRowBytes(int64_t width, int32_t bits_per_pixel);
// The same padded to a multiple of 4 bytes.
inline int64_t BmpPaddedRowBytes(int64_t width, int32_t bits_per_pixel) {
  return (BmpUnpaddedRowBytes(width, bits_per_pixel) + 3) / 4 * 4;
}

// Stream reader: uncompressed, run-length and bit-field bitmaps into images of 1, 4, 8 or 24
// bits per pixel.
int32_t KimLoadBMPFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
// Stream writer: an uncompressed bitmap with a 40-byte information header.
int32_t KimSaveBMPToStream(tagSTREAMCB* stream, HIMAGE image, KimProgressCallback progress, void* user);
