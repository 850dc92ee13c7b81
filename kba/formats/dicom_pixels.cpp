// SPDX-License-Identifier: GPL-3.0-or-later
// The DICOM reader's own pixel decoding: native rows, run-length items (a segment table and
// PackBits byte planes), the palette, the 16-bit stretch and the depth reduction.
#include <algorithm>
#include <cstring>

#include "kba/formats/codec_colour.h"
#include "kba/formats/codec_stream.h"
#include "kba/formats/dicom_image.h"
#include "kba/formats/psd_codec.h"
#include "kba/imageops/kim/colour_depth.h"
#include "kba/imageops/kim/true_color.h"
#include "kba/kim/format_data.h"
#include "kba/kim/icm/profile_files.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

namespace {

constexpr int kSegmentTable = 64;
constexpr uint32_t kMostSegments = 15;
constexpr uint32_t kDecodedSegments = 8;

bool Decodable(int64_t depth) { return depth == 8 || depth == 16 || depth == 24 || depth == 48; }

// A cleared image of the description's size and depth (8 bits with the grey ramp).
HIMAGE MakeImage(const DicomImage& image, int64_t source_bytes, uint32_t flags) {
  const int depth = static_cast<int>(image.depth());
  const int32_t verdict = KimCheckImageLimit(image.columns, image.rows, depth, source_bytes);
  if (verdict != kKbaOk) KimFail(verdict);
  KimImageRef made(KimCreateImageEx(static_cast<int>(image.columns), static_cast<int>(image.rows), depth, 1,
                                    (flags & KIMLOAD_PLAIN_MEMORY) ? 1 : 0));
  if (!made) KimFail(kKbaOutOfMemory);
  if (depth == 8) KimInitAlphaPalette(made.Get());
  return made.Detach();
}

BYTE* RowFromTop(HIMAGE image, int64_t y) {
  return KIMGetBits(image) + (KIMHeight(image) - 1 - y) * static_cast<int64_t>(KIMGetScanBytes(image));
}

// Samples stored red, green, blue become the image's blue, green, red; big-endian 16-bit
// samples become little-endian.
void OrderRow(BYTE* row, int64_t width, int64_t depth, bool big_endian) {
  if (big_endian && (depth == 16 || depth == 48)) {
    for (int64_t i = 0; i < width * depth / 8; i += 2) std::swap(row[i], row[i + 1]);
  }
  if (depth == 24) KimSwapRedBlue(row, row, static_cast<unsigned>(width));
  if (depth == 48) KimSwapRedBlue48(row, row, static_cast<unsigned>(width));
}

// The bit length of a value: 0 for 0.
int BitLength(uint32_t value) {
  int bits = 0;
  for (; value; value >>= 1) ++bits;
  return bits;
}

// Moves the samples' range to 0 and widens it to the allocated bits by repeating its top bits
// below.
void Stretch(HIMAGE image, const DicomImage& description) {
  const int64_t width = KIMWidth(image);
  const int64_t height = KIMHeight(image);
  uint32_t low = 0xFFFF;
  uint32_t high = 0;
  bool counted = false;
  for (int64_t y = 0; y < height; ++y) {
    const BYTE* row = RowFromTop(image, y);
    for (int64_t x = 0; x < width; ++x) {
      const uint32_t sample = LoadLE16(row + 2 * x);
      if (description.hasPadding && sample == (description.padding & 0xFFFF)) continue;
      low = std::min(low, sample);
      high = std::max(high, sample);
      counted = true;
    }
  }
  if (!counted) low = 0;
  const int n = high > 0 && low < high ? BitLength(high - low) : static_cast<int>(description.bitsStored);
  const int allocated = static_cast<int>(description.bitsAllocated);
  if (allocated <= n) return;
  const int s = allocated - n;
  const int r = std::max(0, n - s);
  const uint32_t mask = (1u << s) - 1;
  for (int64_t y = 0; y < height; ++y) {
    BYTE* row = RowFromTop(image, y);
    for (int64_t x = 0; x < width; ++x) {
      const uint32_t v = (LoadLE16(row + 2 * x) - low) & 0xFFFF;
      StoreLE16(row + 2 * x, static_cast<uint16_t>((v << s | (v >> r & mask)) & 0xFFFF));
    }
  }
}

}  // namespace

bool DicomImage::paletteInForce() const {
  const std::array<uint8_t, 4> whole = {0x00, 0x01, 0x00, 0x00};  // 256 entries from value 0
  return descriptorSeen && !paletteOff && descriptor == whole &&
         std::any_of(paletteRead.begin(), paletteRead.end(), [](bool read) { return read; });
}

HIMAGE DecodeDicomNative(CodecStream& stream, const DicomImage& image, int64_t length, bool big_endian,
                         uint32_t flags) {
  const int64_t depth = image.depth();
  if (length < depth * image.columns * image.rows / 8) KimFail(kKbaNoImageData);
  if (!Decodable(depth)) KimFail(kKbaUnsupported);
  KimImageRef made(MakeImage(image, stream.BytesAfter(stream.Tell()), flags));
  const int64_t row_bytes = (int64_t{image.columns} * depth + 7) / 8;
  for (int64_t y = 0; y < image.rows; ++y) {
    BYTE* row = RowFromTop(made.Get(), y);
    stream.Read(row, row_bytes);
    OrderRow(row, image.columns, depth, big_endian);
  }
  return made.Detach();
}

HIMAGE DecodeDicomRunLength(const std::vector<uint8_t>& item, const DicomImage& image, uint32_t flags) {
  const uint32_t segments = LoadLE32(item.data());
  if (segments == 0 || segments > kMostSegments) KimFail(kKbaNoImageData);
  if (segments > kDecodedSegments) KimFail(kKbaUnsupported);
  const int64_t plane = int64_t{image.columns} * image.rows;
  KimImageRef made(MakeImage(image, static_cast<int64_t>(item.size()), flags));
  std::vector<std::vector<uint8_t>> planes(segments, std::vector<uint8_t>(static_cast<size_t>(plane), 0));
  for (uint32_t i = 0; i < segments; ++i) {
    const uint32_t start = LoadLE32(item.data() + 4 + 4 * i);
    const uint32_t next = i + 1 < segments ? LoadLE32(item.data() + 8 + 4 * i) : 0;
    const int64_t end = std::min<int64_t>(next != 0 ? next : item.size(), static_cast<int64_t>(item.size()));
    if (start >= end) continue;
    PsdUnpackBitsRow(item.data() + start, end - start, planes[i].data(), plane, 1);
  }
  const int64_t depth = image.depth();
  const bool one = segments == 1 && depth == 8;
  const bool two = segments == 2 && depth == 16;
  const bool three = segments == 3 && depth == 24;
  if (!one && !two && !three) return made.Detach();
  for (int64_t y = 0; y < image.rows; ++y) {
    BYTE* row = RowFromTop(made.Get(), y);
    const int64_t first = y * image.columns;
    for (int64_t x = 0; x < image.columns; ++x) {
      const size_t at = static_cast<size_t>(first + x);
      if (one) {
        row[x] = planes[0][at];
      } else if (two) {
        StoreLE16(row + 2 * x, static_cast<uint16_t>(planes[0][at] << 8 | planes[1][at]));
      } else {
        for (int c = 0; c < 3; ++c) row[3 * x + c] = planes[2 - c][at];
      }
    }
  }
  return made.Detach();
}

HIMAGE FinishDicomImage(HIMAGE image, const DicomImage& description, uint32_t flags) {
  KimImageRef held(image);
  if (KIMbpp(image) == 8 && description.paletteInForce()) {
    RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
    for (int i = 0; i < 256; ++i) {
      table[i] = RGBQUAD{description.palette[2][i], description.palette[1][i], description.palette[0][i], 0};
    }
    KIMFillDIBColorTable(image);
  }
  if (KIMbpp(image) == 16) Stretch(image, description);
  return KimReduceDeepImage(held, flags);
}
