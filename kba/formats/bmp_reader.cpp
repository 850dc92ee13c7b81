// SPDX-License-Identifier: GPL-3.0-or-later
// The BMP stream reader: uncompressed rows of 1 to 32 bits, RLE4 and RLE8 run-length data and
// 16- and 32-bit bit fields, into images of 1, 4, 8 or 24 bits per pixel.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "kba/formats/bmp_codec.h"
#include "kba/formats/bmp_run_length.h"
#include "kba/formats/codec_stream.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

namespace {

// Run-length data may describe far more pixels than it holds (runs, skips, an early end), but
// not without limit: an image larger than both bounds is refused before its pixels are made.
constexpr int64_t kRunLengthPixelsPerByte = 256;
constexpr int64_t kRunLengthFreePixels = int64_t{1} << 24;

// Masks of 16-bit files without compression: 5 bits each.
constexpr uint32_t kDefaultMasks16[3] = {0x7C00, 0x03E0, 0x001F};
constexpr uint32_t kPlainMasks32[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};

}  // namespace

BmpHeaders ReadBmpHeaders(CodecStream& stream, int64_t start) {
  BmpHeaders headers;
  headers.start = start;
  uint8_t file[kBmpFileHeaderSize];
  stream.Read(file, sizeof file);
  if (LoadLE16(file) != kBmpSignature) KimFail(kKbaWrongFormat);
  headers.dataOffset = LoadLE32(file + 10);
  headers.headerSize = stream.ReadU32();
  if (headers.core()) {
    uint8_t core[8];
    stream.Read(core, sizeof core);
    headers.width = LoadLE16(core);
    headers.height = LoadLE16(core + 2);
    headers.planes = LoadLE16(core + 4);
    headers.bitsPerPixel = LoadLE16(core + 6);
    return headers;
  }
  if (headers.headerSize < kBmpInfoHeaderSize) KimFail(kKbaReadError);
  uint8_t info[kBmpInfoHeaderSize - 4];
  stream.Read(info, sizeof info);
  headers.width = static_cast<int32_t>(LoadLE32(info));
  headers.height = static_cast<int32_t>(LoadLE32(info + 4));
  headers.planes = LoadLE16(info + 8);
  headers.bitsPerPixel = LoadLE16(info + 10);
  headers.compression = LoadLE32(info + 12);
  headers.dataSize = LoadLE32(info + 16);
  headers.xPelsPerMeter = static_cast<int32_t>(LoadLE32(info + 20));
  headers.yPelsPerMeter = static_cast<int32_t>(LoadLE32(info + 24));
  int64_t extra = static_cast<int64_t>(headers.headerSize) - kBmpInfoHeaderSize;
  if (extra >= 12) {
    uint8_t masks[12];
    stream.Read(masks, sizeof masks);
    for (int i = 0; i < 3; ++i) headers.headerMasks[i] = LoadLE32(masks + 4 * i);
    extra -= 12;
  }
  stream.Skip(extra);
  return headers;
}

namespace {

uint32_t CompressionCode(uint32_t compression) {
  if (compression == BI_RGB || compression == BI_BITFIELDS) return KIM_COMPRESSION_NONE;
  if (compression == BI_RLE8 || compression == BI_RLE4) return KIM_COMPRESSION_RUN_LENGTH;
  return KIM_COMPRESSION_UNKNOWN;
}

double DotsPerInch(int32_t pels_per_meter) { return std::floor(pels_per_meter * 2.54 / 100 + 0.5); }

void ReportHeaders(const BmpHeaders& headers, tagKimLoadContext& context) {
  if (context.flags & KIMLOAD_FORMAT_INFO) {
    context.formatId = kKimFormatBMP;
    context.compression = CompressionCode(headers.compression);
    context.colourKind = headers.bitsPerPixel <= 8 ? KIM_COLOUR_INDEXED : KIM_COLOUR_RGB;
    context.formatFlags = 0;
    context.quality = 0;
  }
  if (context.flags & KIMLOAD_SIZE) {
    context.width = static_cast<int32_t>(headers.width);
    context.height = static_cast<int32_t>(headers.rows());
    context.bitsPerPixel = headers.bitsPerPixel;
    context.xResolution = 0;
    context.yResolution = 0;
    context.resolutionUnit = 0;
    if (headers.xPelsPerMeter > 0 && headers.yPelsPerMeter > 0) {
      context.xResolution = DotsPerInch(headers.xPelsPerMeter);
      context.yResolution = DotsPerInch(headers.yPelsPerMeter);
      context.resolutionUnit = 1;
    }
  }
  if (context.flags & KIMLOAD_FRAME_COUNT) context.frameCount = 1;
}

int32_t ResultDepth(int32_t bits_per_pixel) { return bits_per_pixel <= 8 ? bits_per_pixel : 24; }

// Refuses, before any pixels are made, a file too short for the data it describes and a
// run-length image far larger than its data could describe.
void CheckDataFits(CodecStream& stream, const BmpHeaders& headers) {
  const int64_t available = stream.BytesAfter(headers.start + headers.dataOffset);
  if (headers.runLength()) {
    if (headers.dataSize == 0) KimFail(kKbaNoImageData);
    if (available >= 0 && available < headers.dataSize) KimFail(kKbaReadError);
    const int64_t pixels = headers.width * headers.rows();
    if (pixels > std::max(kRunLengthFreePixels, kRunLengthPixelsPerByte * headers.dataSize)) {
      KimFail(kKbaNoImageData);
    }
    return;
  }
  const int64_t row_bytes = BmpPaddedRowBytes(headers.width, headers.bitsPerPixel);
  if (available >= 0 && headers.rows() > available / row_bytes) KimFail(kKbaReadError);
}

void ReadPalette(CodecStream& stream, const BmpHeaders& headers, HIMAGE image) {
  if (headers.bitsPerPixel > 8) return;
  const int entry_size = headers.core() ? 3 : 4;
  const int entries = 1 << headers.bitsPerPixel;
  std::vector<uint8_t> bytes(static_cast<size_t>(entries * entry_size));
  stream.Read(bytes.data(), static_cast<int64_t>(bytes.size()));
  RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image));
  for (int i = 0; i < entries; ++i) {
    const uint8_t* entry = bytes.data() + i * entry_size;
    table[i] = RGBQUAD{entry[0], entry[1], entry[2], 0};
  }
}

// The image's rows, addressed in the order the file stores them.
class RowTarget {
 public:
  RowTarget(HIMAGE image, bool top_down)
      : bits_(KIMGetBits(image)), stride_(KIMGetScanBytes(image)), rows_(KIMHeight(image)), top_down_(top_down) {}

  BYTE* Row(int64_t stored_index) const {
    const int64_t from_bottom = top_down_ ? rows_ - 1 - stored_index : stored_index;
    return bits_ + from_bottom * stride_;
  }
  int64_t stride() const { return stride_; }
  int64_t rows() const { return rows_; }

 private:
  BYTE* bits_;
  int64_t stride_;
  int64_t rows_;
  bool top_down_;
};

// Reads every stored row and hands it with its target row to `convert`, reporting progress
// after each row.
template <typename Convert>
void ReadRows(CodecStream& stream, const BmpHeaders& headers, const RowTarget& target, KimProgressCallback progress,
              void* user, Convert&& convert) {
  std::vector<uint8_t> row(static_cast<size_t>(BmpPaddedRowBytes(headers.width, headers.bitsPerPixel)));
  const int total = static_cast<int>(target.rows() - 1);
  for (int64_t i = 0; i < target.rows(); ++i) {
    stream.Read(row.data(), static_cast<int64_t>(row.size()));
    convert(row.data(), target.Row(i));
    if (KimProgressStops(progress, static_cast<int>(i), total, user)) KimFail(kKbaCancelled);
  }
}

// 32-bit pixels whose blue, green and red lie in the given bytes of each pixel.
void ReadBytePickedRows(CodecStream& stream, const BmpHeaders& headers, const RowTarget& target, const int picks[3],
                        KimProgressCallback progress, void* user) {
  const int64_t width = headers.width;
  ReadRows(stream, headers, target, progress, user, [&](const uint8_t* source, BYTE* destination) {
    for (int64_t x = 0; x < width; ++x, source += 4, destination += 3) {
      for (int channel = 0; channel < 3; ++channel) destination[channel] = source[picks[channel]];
    }
  });
}

void ReadPlainRows(CodecStream& stream, const BmpHeaders& headers, const RowTarget& target,
                   KimProgressCallback progress, void* user) {
  if (headers.bitsPerPixel == 32) {
    static constexpr int kBgr[3] = {0, 1, 2};
    ReadBytePickedRows(stream, headers, target, kBgr, progress, user);
    return;
  }
  const size_t copy = static_cast<size_t>(std::min(BmpUnpaddedRowBytes(headers.width, headers.bitsPerPixel),
                                                   target.stride()));
  ReadRows(stream, headers, target, progress, user,
           [copy](const uint8_t* source, BYTE* destination) { std::memcpy(destination, source, copy); });
}

// Which byte of a 32-bit pixel a mask selects: 0xFF shifted by whole bytes, else -1.
int MaskByte(uint32_t mask) {
  for (int byte = 0; byte < 4; ++byte) {
    if (mask == 0xFFu << (8 * byte)) return byte;
  }
  return -1;
}

void ReadBitFields32(CodecStream& stream, const BmpHeaders& headers, const RowTarget& target, const uint32_t masks[3],
                     KimProgressCallback progress, void* user) {
  const bool all_zero = masks[0] == 0 && masks[1] == 0 && masks[2] == 0;
  if (all_zero || std::equal(masks, masks + 3, kPlainMasks32)) {
    ReadPlainRows(stream, headers, target, progress, user);
    return;
  }
  // Blue, green, red: the masks come as red, green, blue.
  const int picks[3] = {MaskByte(masks[2]), MaskByte(masks[1]), MaskByte(masks[0])};
  if (std::find(picks, picks + 3, -1) != picks + 3) KimFail(kKbaUnsupported);
  ReadBytePickedRows(stream, headers, target, picks, progress, user);
}

// One channel of a 16-bit pixel: its position and width in the pixel, and how it becomes 8 bits.
struct Channel16 {
  uint32_t mask = 0;
  int shift = 0;
  int width = 0;

  explicit Channel16(uint32_t channel_mask) : mask(channel_mask) {
    if (mask == 0) return;
    while (!(mask >> shift & 1)) ++shift;
    while (shift + width < 32 && (mask >> (shift + width) & 1)) ++width;
  }

  // Shifting only: the channel moved up (or down) to fill 8 bits.
  BYTE Shifted(uint32_t pixel) const {
    const uint32_t value = (pixel & mask) >> shift;
    const int loss = 8 - width;
    return static_cast<BYTE>(loss >= 0 ? value << loss : value >> -loss);
  }
  // Scaling: the channel's full range becomes 0..255.
  BYTE Scaled(uint32_t pixel) const {
    if (width == 0) return 0;
    const double maximum = std::ldexp(1.0, width) - 1;
    const double value = std::floor(((pixel & mask) >> shift) * 255.0 / maximum + 0.5);
    return static_cast<BYTE>(std::min(value, 255.0));
  }
};

void ReadBitFields16(CodecStream& stream, const BmpHeaders& headers, const RowTarget& target, const uint32_t masks[3],
                     KimProgressCallback progress, void* user) {
  const Channel16 channels[3] = {Channel16(masks[2]), Channel16(masks[1]), Channel16(masks[0])};  // blue, green, red
  const bool shift_only = std::any_of(channels, channels + 3, [](const Channel16& c) { return c.width == 8; });
  const int64_t width = headers.width;
  ReadRows(stream, headers, target, progress, user, [&](const uint8_t* source, BYTE* destination) {
    for (int64_t x = 0; x < width; ++x, source += 2) {
      const uint32_t pixel = LoadLE16(source);
      for (const Channel16& channel : channels) *destination++ = shift_only ? channel.Shifted(pixel) : channel.Scaled(pixel);
    }
  });
}

// The red, green and blue masks of a bit-field file. Headers of 52 bytes or more carry them;
// after a 40-byte header they lie just before the pixel data, possibly followed by an alpha mask.
void ReadMasks(CodecStream& stream, const BmpHeaders& headers, uint32_t masks[3]) {
  if (headers.headerSize >= kBmpInfoHeaderSize + 12) {
    std::copy(headers.headerMasks, headers.headerMasks + 3, masks);
    return;
  }
  const int64_t data = headers.start + headers.dataOffset;
  stream.SeekTo(data - 16);
  for (int i = 0; i < 3; ++i) masks[i] = stream.ReadU32();
  const bool all_set = masks[0] && masks[1] && masks[2];
  const bool none_set = !masks[0] && !masks[1] && !masks[2];
  if (!all_set && !none_set) {
    stream.SeekTo(data - 12);
    for (int i = 0; i < 3; ++i) masks[i] = stream.ReadU32();
  }
  stream.SeekTo(data);
}

void ReadBitFields(CodecStream& stream, const BmpHeaders& headers, const RowTarget& target,
                   KimProgressCallback progress, void* user) {
  uint32_t masks[3];
  std::copy(kDefaultMasks16, kDefaultMasks16 + 3, masks);
  if (headers.compression == BI_BITFIELDS) ReadMasks(stream, headers, masks);
  if (headers.bitsPerPixel == 32) ReadBitFields32(stream, headers, target, masks, progress, user);
  else ReadBitFields16(stream, headers, target, masks, progress, user);
}

// Reads the bytes a header declares in steps, so that memory grows only with the bytes the
// stream really holds: a stream that cannot tell its size may still declare gigabytes.
std::vector<uint8_t> ReadDeclaredBytes(CodecStream& stream, uint32_t size) {
  constexpr size_t kStep = size_t{1} << 16;
  std::vector<uint8_t> data;
  while (data.size() < size) {
    const size_t at = data.size();
    data.resize(at + std::min<size_t>(kStep, size - at));
    stream.Read(data.data() + at, static_cast<int64_t>(data.size() - at));
  }
  return data;
}

void ReadRunLength(CodecStream& stream, const BmpHeaders& headers, HIMAGE image) {
  const int bits = headers.planes * headers.bitsPerPixel;
  const int expected = headers.compression == BI_RLE8 ? 8 : 4;
  // The image was made at the stored bit count, so that count must be the run-length one too.
  if (bits != expected || headers.bitsPerPixel != expected || headers.topDown()) KimFail(kKbaNoImageData);
  const std::vector<uint8_t> data = ReadDeclaredBytes(stream, headers.dataSize);
  const RunLengthTarget target{KIMGetBits(image), KIMGetScanBytes(image), KIMWidth(image), KIMHeight(image)};
  const bool decoded = headers.compression == BI_RLE8 ? DecodeRle8(data.data(), data.size(), target)
                                                      : DecodeRle4(data.data(), data.size(), target);
  if (!decoded) KimFail(kKbaNoImageData);
}

void DecodePixels(CodecStream& stream, const BmpHeaders& headers, HIMAGE image, KimProgressCallback progress,
                  void* user) {
  const RowTarget target(image, headers.topDown());
  switch (headers.compression) {
    case BI_RGB:
      if (headers.bitsPerPixel == 16) ReadBitFields(stream, headers, target, progress, user);
      else ReadPlainRows(stream, headers, target, progress, user);
      return;
    case BI_RLE8:
    case BI_RLE4:
      ReadRunLength(stream, headers, image);
      return;
    case BI_BITFIELDS:
      if (headers.bitsPerPixel != 16 && headers.bitsPerPixel != 32) KimFail(kKbaUnsupported);
      ReadBitFields(stream, headers, target, progress, user);
      return;
    default:
      KimFail(kKbaUnsupported);
  }
}

}  // namespace

HIMAGE DecodeBmpImage(CodecStream& stream, const BmpHeaders& headers, uint32_t flags, KimProgressCallback progress,
                  void* user) {
  if (BmpUnpaddedRowBytes(headers.width, headers.bitsPerPixel) == 0) KimFail(kKbaNoImageData);
  if (headers.width <= 0 || headers.rows() == 0) KimFail(kKbaNoImageData);
  if (headers.compression != BI_RGB && headers.compression != BI_BITFIELDS && !headers.runLength()) {
    KimFail(kKbaUnsupported);
  }
  CheckDataFits(stream, headers);
  const int32_t verdict =
      KimCheckImageLimit(headers.width, headers.rows(), ResultDepth(headers.bitsPerPixel), stream.BytesAfter(headers.start));
  if (verdict != kKbaOk) KimFail(verdict);
  KimImageRef image(KimCreateImageEx(static_cast<int>(headers.width), static_cast<int>(headers.rows()),
                                     ResultDepth(headers.bitsPerPixel), 0, (flags & KIMLOAD_PLAIN_MEMORY) ? 1 : 0));
  if (!image) KimFail(kKbaOutOfMemory);
  ReadPalette(stream, headers, image.Get());
  stream.SeekTo(headers.start + headers.dataOffset);
  DecodePixels(stream, headers, image.Get(), progress, user);
  KIMFillDIBColorTable(image.Get());
  return image.Detach();
}

int64_t BmpUnpaddedRowBytes(int64_t width, int32_t bits_per_pixel) {
  switch (bits_per_pixel) {
    case 1: return (width + 7) / 8;
    case 4: return (width + 1) / 2;
    case 8: return width;
    case 16: return 2 * width;
    case 24: return 3 * width;
    case 32: return 4 * width;
    default: return 0;
  }
}

int32_t KimLoadBMPFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user) {
  return KimRunStreamCodec([&]() -> int32_t {
    if (!stream || !context || context->flags == 0) return kKbaBadArgument;
    CodecStream source(*stream);
    StreamPositionGuard position(source);
    if (position.start() < 0) return kKbaReadError;
    const BmpHeaders headers = ReadBmpHeaders(source, position.start());
    ReportHeaders(headers, *context);
    if (!(context->flags & KIMLOAD_PIXELS)) return kKbaOk;
    context->image = DecodeBmpImage(source, headers, context->flags, progress, user);
    position.Keep();
    return kKbaOk;
  });
}
