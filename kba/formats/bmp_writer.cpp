// SPDX-License-Identifier: GPL-3.0-or-later
// The BMP stream writer: an uncompressed bottom-up bitmap of 1, 4, 8 or 24 bits per pixel with
// a 40-byte information header.
#include <algorithm>
#include <cstring>
#include <vector>

#include "kba/formats/bmp_codec.h"
#include "kba/formats/codec_stream.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

namespace {

int32_t WrittenDepth(int32_t image_bits) {
  if (image_bits <= 1) return 1;
  if (image_bits <= 4) return 4;
  if (image_bits <= 8) return 8;
  return 24;
}

int32_t DataOffset(int32_t written_bits) {
  const int32_t colours = written_bits <= 8 ? 1 << written_bits : 0;
  return kBmpFileHeaderSize + kBmpInfoHeaderSize + 4 * colours;
}

// The image's resolution in pixels per metre, read under its lock; 0 when it states none.
void ImagePelsPerMeter(HIMAGE image, int32_t& x, int32_t& y) {
  x = y = 0;
  const KimImageLock object(image, kKimLockRead);
  if (!object || !(object->x_resolution > 0 && object->y_resolution > 0)) return;
  x = KimPixelsPerMetre(object->resolution_unit, object->x_resolution);
  y = KimPixelsPerMetre(object->resolution_unit, object->y_resolution);
}

void WriteHeaders(CodecStream& stream, HIMAGE image, int32_t written_bits, int64_t row_bytes) {
  const int32_t width = KIMWidth(image);
  const int32_t height = KIMHeight(image);
  const int32_t offset = DataOffset(written_bits);
  int32_t x_pels = 0;
  int32_t y_pels = 0;
  ImagePelsPerMeter(image, x_pels, y_pels);
  uint8_t headers[kBmpFileHeaderSize + kBmpInfoHeaderSize] = {};
  StoreLE16(headers, kBmpSignature);
  StoreLE32(headers + 2, static_cast<uint32_t>(height * row_bytes + offset));
  StoreLE32(headers + 10, static_cast<uint32_t>(offset));
  uint8_t* info = headers + kBmpFileHeaderSize;
  StoreLE32(info, kBmpInfoHeaderSize);
  StoreLE32(info + 4, static_cast<uint32_t>(width));
  StoreLE32(info + 8, static_cast<uint32_t>(height));
  StoreLE16(info + 12, 1);
  StoreLE16(info + 14, static_cast<uint16_t>(written_bits));
  StoreLE32(info + 24, static_cast<uint32_t>(x_pels));
  StoreLE32(info + 28, static_cast<uint32_t>(y_pels));
  stream.Write(headers, sizeof headers);
}

// 1 bit: black then white whatever the image holds; 4 and 8 bits: the image's first entries.
void WritePalette(CodecStream& stream, HIMAGE image, int32_t written_bits) {
  if (written_bits > 8) return;
  const int entries = 1 << written_bits;
  std::vector<uint8_t> bytes(static_cast<size_t>(4 * entries), 0);
  if (written_bits == 1) {
    std::fill(bytes.begin() + 4, bytes.begin() + 7, 0xFF);
  } else {
    BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image);
    const RGBQUAD* table = KimColorTable(header);
    const int available = std::min<int>(entries, KIMbpp(image) <= 8 ? 1 << KIMbpp(image) : 0);
    for (int i = 0; i < available; ++i) {
      bytes[4 * i] = table[i].rgbBlue;
      bytes[4 * i + 1] = table[i].rgbGreen;
      bytes[4 * i + 2] = table[i].rgbRed;
    }
  }
  stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
}

// Turns one image row of more than 8 bits per pixel into blue, green, red bytes: 16 bits hold
// 5-6-5 bit fields (or a grey sample in plain memory), 32 bits blue, green, red, alpha, and
// 48 bits little-endian 16-bit samples, of which the high bytes are kept.
void ToBlueGreenRed(const BYTE* source, int32_t bits, bool bit_fields, int64_t width, BYTE* destination) {
  for (int64_t x = 0; x < width; ++x, destination += 3) {
    if (bits == 16) {
      const uint32_t pixel = LoadLE16(source + 2 * x);
      if (!bit_fields) {
        std::fill(destination, destination + 3, static_cast<BYTE>(pixel >> 8));
        continue;
      }
      destination[0] = static_cast<BYTE>((pixel & 0x1F) * 255 / 31);
      destination[1] = static_cast<BYTE>((pixel >> 5 & 0x3F) * 255 / 63);
      destination[2] = static_cast<BYTE>((pixel >> 11 & 0x1F) * 255 / 31);
      continue;
    }
    const int pixel_bytes = bits / 8;
    const int sample_bytes = bits == 48 ? 2 : 1;
    for (int channel = 0; channel < 3; ++channel) {
      destination[channel] = source[x * pixel_bytes + channel * sample_bytes + sample_bytes - 1];
    }
  }
}

void WriteRows(CodecStream& stream, HIMAGE image, int32_t written_bits, int64_t row_bytes,
               KimProgressCallback progress, void* user) {
  const int32_t width = KIMWidth(image);
  const int32_t height = KIMHeight(image);
  const int32_t image_bits = KIMbpp(image);
  const bool bit_fields = KIMGetBitmapInfoHeader(image)->biCompression == BI_BITFIELDS;
  const int64_t stride = KIMGetScanBytes(image);
  const BYTE* bits = KIMGetBits(image);
  std::vector<uint8_t> row(static_cast<size_t>(row_bytes), 0);
  const size_t copy = static_cast<size_t>(std::min(row_bytes, stride));
  for (int32_t y = 0; y < height; ++y) {
    if (progress) progress(y, height, user);  // writers report but are not stopped
    const BYTE* source = bits + y * stride;
    if (written_bits == 24 && image_bits != 24) ToBlueGreenRed(source, image_bits, bit_fields, width, row.data());
    else std::memcpy(row.data(), source, copy);
    stream.Write(row.data(), row_bytes);
  }
}

}  // namespace

int32_t KimSaveBMPToStream(tagSTREAMCB* stream, HIMAGE image, KimProgressCallback progress, void* user) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!stream || !KIMGetBitmapInfoHeader(image) || !KIMGetBits(image)) return kKbaBadArgument;
    CodecStream target(*stream);
    StreamPositionGuard position(target);
    const int32_t written_bits = WrittenDepth(KIMbpp(image));
    const int64_t row_bytes = BmpPaddedRowBytes(KIMWidth(image), written_bits);
    WriteHeaders(target, image, written_bits, row_bytes);
    WritePalette(target, image, written_bits);
    WriteRows(target, image, written_bits, row_bytes, progress, user);
    position.Keep();
    return kKbaOk;
  });
}
