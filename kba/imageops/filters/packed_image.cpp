// SPDX-License-Identifier: GPL-3.0-or-later
// Packing an image into one block and back.
#include <cstring>
#include <new>

#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_icm.h"
#include "kba/kim_packed_image.h"

namespace {

// A block is one run without gaps: the header, three bytes per palette entry, the pixel bytes,
// then the colour profile. Packing and unpacking both step through it in this order.
constexpr uint32_t kHeaderSize = sizeof(BINHIMAGE);

// Indexed depths have a full palette: 1 bit gives 2 entries, 4 bits 16, 8 bits 256; deeper images
// have none.
uint16_t PaletteEntries(int bits) { return bits <= 8 ? static_cast<uint16_t>(1u << bits) : 0; }

BYTE* Body(BINHIMAGE* block) { return reinterpret_cast<BYTE*>(block) + kHeaderSize; }
const BYTE* Body(const BINHIMAGE* block) { return reinterpret_cast<const BYTE*>(block) + kHeaderSize; }

}  // namespace

BINHIMAGE* HIMAGE2BINHIMAGE(HIMAGE image) {
  const int bits = KIMbpp(image);
  const int width = KIMWidth(image), height = KIMHeight(image);
  BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image);
  // The block keeps width and height in 16 bits each, so larger images are refused rather than cut
  // short.
  if (!bits || !header || !KIMGetBits(image) || width <= 0 || height <= 0 || width > 65535 || height > 65535) {
    return nullptr;
  }
  int profileSize = 0;
  const BYTE* profile = KimICMGetImageICCProfile(image, profileSize);
  // A missing profile must count as 0 bytes, since this size enters both the total and the last
  // copy.
  if (!profile || profileSize < 0) profileSize = 0;
  const uint16_t entries = PaletteEntries(bits);
  // The 64-bit first term keeps the sum from wrapping before it is compared with the 32-bit limit
  // of totalSize.
  const uint64_t total =
      uint64_t{kHeaderSize} + 3u * entries + KIMSizeImage(image) + static_cast<uint32_t>(profileSize);
  if (total > UINT32_MAX) return nullptr;
  BYTE* bytes = new (std::nothrow) BYTE[total];
  if (!bytes) return nullptr;
  auto* block = reinterpret_cast<BINHIMAGE*>(bytes);
  *block = {static_cast<uint32_t>(total), KIMSizeImage(image), static_cast<uint16_t>(width),
            static_cast<uint16_t>(height), static_cast<int16_t>(bits), entries, KimICMGetImageColorspace(image),
            static_cast<uint32_t>(profileSize), 0};
  BYTE* out = Body(block);
  const RGBQUAD* table = KimColorTable(header);
  for (uint16_t i = 0; i < entries; ++i, out += 3) {
    out[0] = table[i].rgbBlue, out[1] = table[i].rgbGreen, out[2] = table[i].rgbRed;
  }
  // The palette loop has left `out` on the first pixel byte.
  std::memcpy(out, KIMGetBits(image), block->pixelSize);
  if (profileSize) std::memcpy(out + block->pixelSize, profile, static_cast<size_t>(profileSize));
  return block;
}

HIMAGE BINHIMAGE2HIMAGE(const BINHIMAGE* block) {
  // PaletteEntries shifts by the depth, so it must be positive.
  if (!block || block->bitsPerPixel <= 0) return 0;
  const int bits = block->bitsPerPixel;
  const uint64_t expected =
      uint64_t{kHeaderSize} + 3u * uint64_t{block->paletteEntries} + block->pixelSize + block->profileSize;
  // The parts must add up to totalSize and the palette must suit the depth: an 8-bit block needs
  // 256 entries, 768 bytes.
  if (block->totalSize != expected || block->paletteEntries != PaletteEntries(bits)) return 0;
  KimImageRef image(KIMCreateImageFast(block->width, block->height, static_cast<WORD>(bits), 0, nullptr));
  // The pixels are copied in one run, so the new image must take exactly pixelSize bytes.
  if (!image || KIMbpp(image.Get()) != bits || KIMSizeImage(image.Get()) != block->pixelSize) return 0;
  const BYTE* in = Body(block);
  if (block->paletteEntries) {
    RGBQUAD* table = KimColorTable(KIMGetBitmapInfoHeader(image.Get()));
    for (uint16_t i = 0; i < block->paletteEntries; ++i, in += 3) table[i] = {in[0], in[1], in[2], 0};
    KIMFillDIBColorTable(image.Get());
  }
  std::memcpy(KIMGetBits(image.Get()), in, block->pixelSize);
  if (block->profileSize) {
    BYTE* profile = const_cast<BYTE*>(in + block->pixelSize);
    if (!KimICMSetImageICCProfile(image.Get(), block->colourSpace, profile, static_cast<int>(block->profileSize), 1)) {
      return 0;
    }
  } else {
    KimICMSetImageICCProfile(image.Get(), block->colourSpace, nullptr, 0, 0);
  }
  return image.Detach();
}

// The block was allocated as a BYTE array and must be released as one.
void Delete(BINHIMAGE* block) { delete[] reinterpret_cast<BYTE*>(block); }
