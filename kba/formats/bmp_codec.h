// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the BMP codec (format id 40: .bmp, .dib, .rle, .bms) and the file
// layout that its reader and writer share.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "kba/formats/codec_contract.h"

class CodecStream;
struct IStream;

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

// The headers of a bitmap file as stored.
struct BmpHeaders {
  int64_t start = 0;            // stream position of the "BM"
  uint32_t dataOffset = 0;      // from `start`
  uint32_t headerSize = 0;
  int64_t width = 0;
  int64_t height = 0;           // as stored: negative for top-down rows
  uint16_t planes = 0;
  uint16_t bitsPerPixel = 0;
  uint32_t compression = BI_RGB;
  uint32_t dataSize = 0;
  int32_t xPelsPerMeter = 0;
  int32_t yPelsPerMeter = 0;
  uint32_t headerMasks[3] = {};  // masks inside headers of 52 bytes or more

  bool core() const { return headerSize == kBmpCoreHeaderSize; }
  int64_t rows() const { return std::llabs(height); }
  bool topDown() const { return height < 0; }
  bool runLength() const { return compression == BI_RLE8 || compression == BI_RLE4; }
};

// Reads the file and information headers at `start`, leaving the stream on the palette;
// raises kKbaWrongFormat without "BM" and kKbaReadError for short or unknown headers.
BmpHeaders ReadBmpHeaders(CodecStream& stream, int64_t start);
// Decodes the palette and pixels of a file whose headers were read into a new image of 1, 4,
// 8 or 24 bits per pixel; raises the stream reader's codes on failure.
HIMAGE DecodeBmpImage(CodecStream& stream, const BmpHeaders& headers, uint32_t flags, KimProgressCallback progress,
                      void* user);

// The older forms. With a null path they read and write the current OLE or callback stream
// (see kba/kim/current_stream.h) from its position instead of a file, and put it back there
// when they fail.
//
// Information reader: fills description, width, height, bitsPerPixel, variantBits, fileSize,
// dataSize, palette and frameCount; an older code.
WORD KimGetInfoBMP(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
// Row-by-row reader: decodes the file whose headers the information reader put into the
// record and hands its rows, bottom row first, to the record's rowSink, calling `per_row`
// before each row; an older code.
WORD KimLoadBMPFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row);
// Row-by-row writer: an uncompressed bitmap of the record's size, depth and palette whose rows
// come from the record's rowSource, bottom row first. A file that cannot be completed is
// removed. An older code.
WORD KimSaveBMPToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row);
// KimSaveBMPToFile into an OLE or callback stream at its position (which they make current for
// the call). The callback form writes nothing for a transparency mask (imageIndex not 0).
WORD KimSaveBMPToOleStream(tagKimFileRecord* record, IStream* stream);
WORD KimSaveBMPToCallbackStream(tagKimFileRecord* record, tagSTREAMCB* stream);
