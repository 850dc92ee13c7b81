// SPDX-License-Identifier: GPL-3.0-or-later
// What the DICOM reader collects while it walks the data elements, and the pixel decoders it
// hands the pixel data to.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "kba/formats/codec_contract.h"

class CodecStream;

// How the data set and its pixel data are coded.
enum class DicomSyntax {
  kImplicitLittle,
  kExplicitLittle,
  kExplicitBig,
  kJpegBaseline,
  kJpegExtended,  // 12-bit and lossless JPEG
  kJpeg2000,
  kRunLength,
  kJpegLs,
  kOther,  // read as explicit little-endian; encapsulated data not decoded
};

// The syntax that a transfer syntax UID names (compared up to its first zero byte).
DicomSyntax DicomSyntaxOf(const char* uid, size_t length);

struct DicomImage {
  uint32_t rows = 0;
  uint32_t columns = 0;
  uint32_t samples = 0;
  uint32_t bitsAllocated = 0;
  uint32_t bitsStored = 0;
  bool hasPadding = false;
  uint32_t padding = 0;
  // The palette: the first descriptor's four bytes, and each channel's 256 entries.
  bool descriptorSeen = false;
  bool paletteOff = false;
  std::array<uint8_t, 4> descriptor{};
  std::array<std::array<uint8_t, 256>, 3> palette{};
  std::array<bool, 3> paletteRead{};

  int64_t depth() const { return int64_t{samples} * bitsAllocated; }
  bool sized() const { return rows >= 1 && columns >= 1 && depth() >= 1; }
  bool paletteInForce() const;
};

// Native pixel data of `length` bytes at the stream's position into a new image, the first
// row at the top; 16-bit samples of the big-endian syntax are swapped.
HIMAGE DecodeDicomNative(CodecStream& stream, const DicomImage& image, int64_t length, bool big_endian,
                         uint32_t flags);
// One run-length item: its segment table and PackBits segments.
HIMAGE DecodeDicomRunLength(const std::vector<uint8_t>& item, const DicomImage& image, uint32_t flags);
// The 16-bit stretch and, without KIMLOAD_16BIT, the reduction to 8 or 24 bits; answers the
// image to keep (the same or a new one; the old one is then deleted).
HIMAGE FinishDicomImage(HIMAGE image, const DicomImage& description, uint32_t flags);
