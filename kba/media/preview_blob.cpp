// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/preview_blob.h"

#include <cstring>
#include <vector>

#include "kba/kim/format_data.h"
#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/kim_streams.h"
#include "kba/kim_transparency.h"
#include "kba/media_streams.h"
#include "platform/win/global_memory.h"

namespace {

// Fields of the raw payload before the palette.
constexpr size_t kRawFieldBytes = 9;
constexpr UINT kPreviewLoadFlags = 0x2000FFFF;

// Copied to and from the block as it lies in memory, so the order and width of these fields are
// the stored format itself. payloadLength counts the payload alone, without this header or the
// opacity that may follow.
struct PreviewHeader {
  uint32_t magic;
  uint32_t payloadLength;
  uint32_t form;
};
static_assert(sizeof(PreviewHeader) == kKdaPreviewHeaderBytes);

// Sizes the palette for writing and reading alike: 1 bit gives 2 entries, 8 bits give 256 and 24
// bits none. The callers first check that the depth is above zero.
size_t PaletteEntries(int bitsPerPixel) { return bitsPerPixel <= 8 ? size_t{1} << bitsPerPixel : 0; }

// A short write counts as a failure.
bool WriteAll(tagSTREAMCB& stream, const void* bytes, size_t count) {
  return stream.write(&stream, bytes, static_cast<int32_t>(count)) == static_cast<int32_t>(count);
}

// Lays out width and height (2 bytes each), the pixel byte count (4), the depth (1), the palette
// and the rows, as ReadRawPayload expects them. An 8-bit image of 100 by 50 with 100-byte rows
// takes 9 + 768 + 5000 = 5777 bytes.
bool WriteRawPayload(tagSTREAMCB& stream, HIMAGE image) {
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
  const int bpp = KIMbpp(image);
  // A larger size or depth would be cut silently by the casts to the fields below.
  if (width <= 0 || height <= 0 || width > 0xFFFF || height > 0xFFFF || bpp <= 0 || bpp > 255) return false;
  BYTE fields[kRawFieldBytes];
  const uint16_t w = static_cast<uint16_t>(width);
  const uint16_t h = static_cast<uint16_t>(height);
  const uint32_t pixelBytes = KIMSizeImage(image);
  std::memcpy(fields, &w, 2);
  std::memcpy(fields + 2, &h, 2);
  std::memcpy(fields + 4, &pixelBytes, 4);
  fields[8] = static_cast<BYTE>(bpp);
  std::vector<BYTE> palette(PaletteEntries(bpp) * 3);
  for (size_t i = 0; i < PaletteEntries(bpp); ++i) {
    const COLORREF color = KIMGetColorFromPalette(image, static_cast<WORD>(i));
    palette[i * 3] = GetRValue(color);
    palette[i * 3 + 1] = GetGValue(color);
    palette[i * 3 + 2] = GetBValue(color);
  }
  return WriteAll(stream, fields, sizeof(fields)) && WriteAll(stream, palette.data(), palette.size()) &&
         WriteAll(stream, KIMGetBits(image), pixelBytes);
}

bool WriteJpegPayload(tagSTREAMCB& stream, HIMAGE image, int quality) {
  const tagKbaFormatInfo format{kKdaPreviewJpeg, 16, static_cast<double>(quality), 4, 0, 0, 0};
  return KimSaveImageToStream(&stream, image, &format, nullptr, nullptr, nullptr) != 0;
}

// The image's opacity (always 8 bits) as a trailer after the payload; nothing for an image
// without transparency.
bool WriteAlphaTrailer(tagSTREAMCB& stream, HIMAGE image) {
  if (!KIMIsImageTransparent(image)) return true;
  int owned = 0;
  const HIMAGE alpha = KimGetTransparencyAsAlpha(image, 0, &owned);
  if (!alpha) return true;
  const uint32_t fields[2] = {kKdaPreviewAlphaMagic, static_cast<uint32_t>(KIMSizeImage(alpha))};
  const bool written = WriteAll(stream, fields, sizeof(fields)) && WriteAll(stream, KIMGetBits(alpha), fields[1]);
  // Without the owned mark the alpha image is not this function's to delete.
  if (owned) KIMDeleteImage(alpha);
  return written;
}

// Attaches the opacity of a trailer that fits the image; a block without one leaves it opaque.
void ReadAlphaTrailer(HIMAGE image, const BYTE* trailer, size_t length) {
  uint32_t fields[2] = {};
  if (!image || length < sizeof(fields)) return;
  std::memcpy(fields, trailer, sizeof(fields));
  const uint64_t rowBytes = static_cast<uint64_t>(KIMCalcScanBytes(KIMWidth(image), 8));
  // The count must match the image's own 8-bit rows, and all of them must be there. The length
  // check above keeps the subtraction from wrapping, and the 64-bit product keeps a huge size from
  // wrapping into a match.
  if (fields[0] != kKdaPreviewAlphaMagic || fields[1] != rowBytes * KIMHeight(image) ||
      length - sizeof(fields) < fields[1]) {
    return;
  }
  KimImageRef alpha(KIMCreateImage(KIMWidth(image), KIMHeight(image), 8));
  if (!alpha || KIMSizeImage(alpha.Get()) != fields[1]) return;
  KimInitAlphaPalette(alpha.Get());
  std::memcpy(KIMGetBits(alpha.Get()), trailer + sizeof(fields), fields[1]);
  // Once attached, the opacity belongs to the image, so the reference lets go of it; otherwise the
  // reference still frees it.
  if (KIMSetImageTransparentEx(image, alpha.Get())) alpha.Detach();
}

HIMAGE ReadRawPayload(const BYTE* payload, size_t length) {
  if (length < kRawFieldBytes) return 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint32_t pixelBytes = 0;
  std::memcpy(&width, payload, 2);
  std::memcpy(&height, payload + 2, 2);
  std::memcpy(&pixelBytes, payload + 4, 4);
  const int bpp = payload[8];
  if (width == 0 || height == 0 || bpp == 0 || bpp > 64) return 0;
  const size_t paletteBytes = PaletteEntries(bpp) * 3;
  // Subtracting in steps avoids a sum that could overflow, and the palette test must come first so
  // that the second subtraction cannot wrap. With 800 bytes at 8 bits, 791 follow the fields and
  // 23 are left for pixels after the 768 of palette.
  if (length - kRawFieldBytes < paletteBytes || length - kRawFieldBytes - paletteBytes < pixelBytes) return 0;
  // The stored byte count must be the image's own, so the copy fills it exactly.
  if (static_cast<uint64_t>(KIMCalcScanBytes(width, bpp)) * height != pixelBytes) return 0;
  KimImageRef image(KIMCreateImage(width, height, bpp));
  if (!image || KIMSizeImage(image.Get()) != pixelBytes) return 0;
  const BYTE* palette = payload + kRawFieldBytes;
  for (size_t i = 0; i < PaletteEntries(bpp); ++i) {
    KIMSetColorToPalette(image.Get(), static_cast<WORD>(i), RGB(palette[i * 3], palette[i * 3 + 1], palette[i * 3 + 2]));
  }
  if (bpp <= 8) KIMFillDIBColorTable(image.Get());
  std::memcpy(KIMGetBits(image.Get()), palette + paletteBytes, pixelBytes);
  return image.Detach();
}

HIMAGE ReadStreamPayload(const BYTE* payload, size_t length, uint32_t form) {
  tagSTREAMCB stream{};
  if (KdaOpenStreamOnMemory(&stream, payload, length) != S_OK) return 0;
  const HIMAGE image = KimLoadImageFromStream(&stream, form, kPreviewLoadFlags, nullptr, nullptr, nullptr);
  KdaGetHGlobalInStream(&stream, nullptr, nullptr);
  return image;
}

}  // namespace

// The header goes out twice: first with a zero length to hold its place, then again at the start
// once the payload has been measured. For the 5777-byte payload above, the block is 5789 bytes;
// opacity adds 8 + 5000, while payloadLength stays 5777. The caller owns the returned block.
HGLOBAL KdaSavePreviewBlob(uint32_t form, int quality, HIMAGE image, size_t* length) {
  if (length) *length = 0;
  if (!image || (form != kKdaPreviewRaw && form != kKdaPreviewJpeg)) return nullptr;
  tagSTREAMCB stream{};
  if (KdaOpenStreamOnHGlobal(&stream, nullptr) != S_OK) return nullptr;
  PreviewHeader header{kKdaPreviewMagic, 0, form};
  bool written = WriteAll(stream, &header, sizeof(header)) &&
                 (form == kKdaPreviewRaw ? WriteRawPayload(stream, image) : WriteJpegPayload(stream, image, quality));
  // Measured before the opacity is written, so that the trailer stays outside the payload. After a
  // failed write the value is not used.
  header.payloadLength = stream.tell(&stream) - static_cast<uint32_t>(sizeof(header));
  written = written && WriteAlphaTrailer(stream, image);
  // Read before the seek back to the start, which moves the position.
  const uint32_t total = stream.tell(&stream);
  written = written && total != UINT32_MAX && stream.seek(&stream, 0, 0) == 0 && WriteAll(stream, &header, sizeof(header));
  HGLOBAL block = nullptr;
  // Also called after a failure, to finish with the stream; no block is asked for then.
  KdaGetHGlobalInStream(&stream, written ? &block : nullptr, nullptr);
  if (written && length) *length = total;
  return block;
}

HIMAGE KdaLoadPreviewBlob(const BYTE* block, size_t length) {
  if (!block || length < sizeof(PreviewHeader)) return 0;
  PreviewHeader header{};
  std::memcpy(&header, block, sizeof(header));
  // The size check above keeps this subtraction from wrapping.
  if (header.magic != kKdaPreviewMagic || header.payloadLength > length - sizeof(header)) return 0;
  const BYTE* payload = block + sizeof(header);
  const HIMAGE image = header.form == kKdaPreviewRaw ? ReadRawPayload(payload, header.payloadLength)
                                                     : ReadStreamPayload(payload, header.payloadLength, header.form);
  const size_t stored = sizeof(header) + header.payloadLength;
  // An image that failed to load, or a block that ends with its payload, passes through here
  // unchanged.
  ReadAlphaTrailer(image, block + stored, length - stored);
  return image;
}
