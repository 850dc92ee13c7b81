// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/image_checksum.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

namespace {

// What the checksum reads of an image: `words` 32-bit words at the start of each of `rows`
// rows `stride` bytes apart, and `colors` colour-table entries.
struct ChecksumSpan {
  const BYTE* bits = nullptr;
  int64_t stride = 0;
  int rows = 0;
  int words = 0;
  const RGBQUAD* table = nullptr;
  int colors = 0;
};

ChecksumSpan SpanOf(const tagKimImage& object) {
  ChecksumSpan span;
  const BITMAPINFOHEADER* header = object.header;
  if (!header) return span;
  // Width and depth are read as signed 16-bit values, as the fingerprint has always done.
  const int width = static_cast<int16_t>(header->biWidth);
  const int depth = static_cast<int16_t>(header->biBitCount);
  const int words = (width * depth + 31) / 32 * 4 / 4;
  if (object.bits && words > 0) {
    span.bits = object.bits;
    span.stride = CalcDibScanBytes(header->biWidth, header->biBitCount);
    span.rows = std::abs(header->biHeight);
    span.words = static_cast<int>(std::min<int64_t>(words, span.stride / 4));
  }
  const unsigned bit_count = static_cast<uint16_t>(header->biBitCount);
  if (bit_count < 9) {
    const int colors = bit_count <= 1 ? 2 : bit_count <= 4 ? 16 : 256;
    span.table = KimColorTable(object.header);
    span.colors = std::clamp(KimColorTableRoom(object), 0, colors);
  }
  return span;
}

uint32_t ReadWord(const BYTE* row, int index) {
  uint32_t word;
  std::memcpy(&word, row + 4 * static_cast<int64_t>(index), sizeof(word));
  return word;
}

uint32_t RowSum(const BYTE* row, int words) {
  uint32_t sum = 0;
  for (int j = 0; j < words; ++j) sum += ReadWord(row, j) ^ static_cast<uint32_t>(words - 1 - j);
  return sum;
}

uint32_t ChecksumOf(const ChecksumSpan& span) {
  uint32_t sum = 0;
  for (int n = 0; n < span.rows; ++n) sum += static_cast<uint32_t>(n) * RowSum(span.bits + n * span.stride, span.words);
  for (int k = 0; k < span.colors; ++k) {
    const RGBQUAD& entry = span.table[k];
    sum += static_cast<uint32_t>(k) * (3u * entry.rgbBlue + 2u * entry.rgbGreen + entry.rgbRed);
  }
  return sum;
}

bool SameRows(const ChecksumSpan& first, const ChecksumSpan& second) {
  if (first.rows != second.rows || first.words != second.words) return false;
  const size_t row_bytes = 4 * static_cast<size_t>(first.words);
  for (int n = 0; n < first.rows; ++n) {
    if (std::memcmp(first.bits + n * first.stride, second.bits + n * second.stride, row_bytes) != 0) return false;
  }
  return true;
}

bool SameColors(const ChecksumSpan& first, const ChecksumSpan& second) {
  if (first.colors != second.colors) return false;
  return first.colors == 0 || std::memcmp(first.table, second.table, first.colors * sizeof(RGBQUAD)) == 0;
}

}  // namespace

int32_t KimComputeImageChecksum(HIMAGE image) {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  object->checksum = static_cast<int32_t>(ChecksumOf(SpanOf(*object.Get())));
  return object->checksum;
}

bool KimSameChecksumContent(const tagKimImage& first, const tagKimImage& second) {
  const ChecksumSpan a = SpanOf(first);
  const ChecksumSpan b = SpanOf(second);
  return SameRows(a, b) && SameColors(a, b);
}
