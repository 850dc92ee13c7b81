// SPDX-License-Identifier: GPL-3.0-or-later
// Creation of images: pixels in a DIB section, in aligned plain memory or in a caller's
// buffer, and the moves of pixels between the first two kinds of storage.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kba/kim/aligned_memory.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim/palettes.h"
#include "kba/metadata/dib_layout.h"
#include "platform/gdi/objects.h"

namespace {

constexpr DWORD kMask565[3] = {0xF800, 0x07E0, 0x001F};

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};
using HeaderBlock = std::unique_ptr<BITMAPINFOHEADER, FreeDeleter>;

// What a new header block describes.
struct HeaderLayout {
  int width = 0;
  int height = 0;
  WORD bits_per_pixel = 0;
  DWORD compression = BI_RGB;
  int colors = 0;      // colour-table entries
  int mask_words = 0;  // 3 for 5-6-5 pixels
  const KimColorSpaceRecord* color_space = nullptr;
};

bool HasProfile(const KimColorSpaceRecord* record) {
  return record && record->profile && record->profile_size > 0;
}

void FillColorSpace(BITMAPV5HEADER& header, const KimColorSpaceRecord& record, DWORD profile_offset) {
  header.bV5CSType = record.cs_type;
  header.bV5Intent = record.intent;
  header.bV5Endpoints = record.endpoints;
  header.bV5GammaRed = record.gamma_red;
  header.bV5GammaGreen = record.gamma_green;
  header.bV5GammaBlue = record.gamma_blue;
  if (!HasProfile(&record)) return;
  header.bV5ProfileData = profile_offset;
  header.bV5ProfileSize = record.profile_size;
  std::memcpy(reinterpret_cast<BYTE*>(&header) + profile_offset, record.profile, record.profile_size);
}

// A zeroed header block: the header (40 bytes, or 124 with a colour-space record), the mask
// words and colour table, and the record's profile. Null when memory fails.
HeaderBlock NewHeaderBlock(const HeaderLayout& layout, DWORD pixel_bytes, int32_t& block_size) {
  const DWORD header_size = layout.color_space ? sizeof(BITMAPV5HEADER) : sizeof(BITMAPINFOHEADER);
  const DWORD table_size = 4 * (layout.colors + layout.mask_words);
  const DWORD profile_size = HasProfile(layout.color_space) ? layout.color_space->profile_size : 0;
  if (profile_size > static_cast<DWORD>(INT32_MAX) - header_size - table_size) return nullptr;
  block_size = static_cast<int32_t>(header_size + table_size + profile_size);
  HeaderBlock header(static_cast<BITMAPINFOHEADER*>(std::calloc(1, block_size)));
  if (!header) return nullptr;
  header->biSize = header_size;
  header->biWidth = layout.width;
  header->biHeight = layout.height;
  header->biPlanes = 1;
  header->biBitCount = layout.bits_per_pixel;
  header->biCompression = layout.compression;
  header->biSizeImage = pixel_bytes;
  header->biClrUsed = layout.colors;
  if (layout.mask_words > 0) std::memcpy(KimColorTable(header.get()), kMask565, sizeof(kMask565));
  if (layout.color_space) {
    auto& v5 = *reinterpret_cast<BITMAPV5HEADER*>(header.get());
    if (layout.mask_words > 0) {
      v5.bV5RedMask = kMask565[0];
      v5.bV5GreenMask = kMask565[1];
      v5.bV5BlueMask = kMask565[2];
    }
    FillColorSpace(v5, *layout.color_space, header_size + table_size);
  }
  return header;
}

// The DIB-section layout of a depth code: 5-6-5 for KIM_DEPTH_RGB565, else a rounded depth.
HeaderLayout DibLayout(int width, int height, WORD depth_code, const KimColorSpaceRecord* color_space) {
  HeaderLayout layout{width, height, 16, BI_BITFIELDS, 0, 3, color_space};
  if (depth_code != KIM_DEPTH_RGB565) {
    layout.bits_per_pixel = RoundToDibBitCount(depth_code);
    layout.compression = BI_RGB;
    layout.colors = DibPaletteSize(layout.bits_per_pixel);
    layout.mask_words = 0;
  }
  return layout;
}

// The plain-memory layout: 16 bits stay 16 (grey), other depths are rounded.
HeaderLayout PlainLayout(int width, int height, int bits_per_pixel) {
  const WORD bits = static_cast<WORD>(bits_per_pixel == 16 ? 16 : RoundToImageBitCount(bits_per_pixel));
  return HeaderLayout{width, height, bits, BI_RGB, DibPaletteSize(bits), 0, nullptr};
}

// A new object holding the header block and pixels; frees the pixels itself when no object can be made.
HIMAGE StoreNewImage(HeaderBlock header, int32_t header_size, HBITMAP bitmap, BYTE* bits) {
  tagKimImage* object = KimNewImageObject();
  if (!object) {
    if (bitmap) DeleteObject(bitmap);
    else KimAlignedFree(bits);
    return 0;
  }
  object->bitmap = bitmap;
  object->header_size = header_size;
  object->header = header.release();
  object->bits = bits;
  return KimHandleOf(object);
}

HBITMAP NewDibSection(const BITMAPINFOHEADER* header, BYTE*& bits) {
  void* pixels = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(header), DIB_RGB_COLORS, &pixels,
                                    nullptr, 0);
  bits = static_cast<BYTE*>(pixels);
  return bitmap;
}

// New pixels are zero in both kinds of storage: DIB sections come zeroed and plain memory is
// zeroed when allocated, so a cleared image only needs its default palette.
HIMAGE CreateImage(const HeaderLayout& layout, int clear, bool plain_memory) {
  const DWORD pixel_bytes = KimPixelBytes(layout.width, layout.height, layout.bits_per_pixel);
  if (pixel_bytes == 0) return 0;
  int32_t header_size = 0;
  HeaderBlock header = NewHeaderBlock(layout, pixel_bytes, header_size);
  if (!header) return 0;
  if (clear) KimWriteDefaultPalette(KimColorTable(header.get()), layout.colors);
  BYTE* bits = nullptr;
  HBITMAP bitmap = nullptr;
  if (plain_memory) {
    bits = static_cast<BYTE*>(KimAlignedAlloc(pixel_bytes));
  } else {
    bitmap = NewDibSection(header.get(), bits);
  }
  if (!bits) return 0;
  const HIMAGE image = StoreNewImage(std::move(header), header_size, bitmap, bits);
  if (image && clear) KIMFillDIBColorTable(image);
  return image;
}

bool IsAttachableDepth(int channels, int bits_per_channel) {
  return (channels == 1 || channels == 3) && (bits_per_channel == 8 || bits_per_channel == 16);
}

// Copies the pixels of a plain-memory image into a new DIB section. A caller's buffer stays
// the caller's; owned plain memory is freed.
bool MoveToDibSection(tagKimImage& object) {
  if (object.header->biBitCount == 48) return false;
  BYTE* bits = nullptr;
  HBITMAP bitmap = NewDibSection(object.header, bits);
  if (!bitmap) return false;
  std::memcpy(bits, object.bits, KimPixelBytes(*object.header));
  if (!object.pixels_not_owned) KimAlignedFree(object.aligned_base ? object.aligned_base : object.bits);
  object.pixels_not_owned = 0;
  object.aligned_base = nullptr;
  object.bits = bits;
  object.bitmap = bitmap;
  return true;
}

bool MoveToPlainMemory(tagKimImage& object) {
  const DWORD pixel_bytes = KimPixelBytes(*object.header);
  auto* bits = static_cast<BYTE*>(KimAlignedAlloc(pixel_bytes));
  if (!bits) return false;
  std::memcpy(bits, object.bits, pixel_bytes);
  DeleteObject(object.bitmap);
  object.bitmap = nullptr;
  object.bits = bits;
  object.aligned_base = nullptr;
  return true;
}

}  // namespace

HIMAGE KIMCreateImage(int width, int height, int bits_per_pixel) {
  return KIMCreateImageFast(width, height, static_cast<WORD>(std::clamp(bits_per_pixel, 0, 0xFFFF)), 1, nullptr);
}

HIMAGE KIMCreateImageFast(int width, int height, WORD depth_code, int clear, const KimColorSpaceRecord* color_space) {
  if (depth_code == 48 || depth_code == 16) return KimCreateImageEx(width, height, depth_code, clear, 1);
  return CreateImage(DibLayout(width, height, depth_code, color_space), clear, false);
}

HIMAGE KimCreateImageEx(int width, int height, int bits_per_pixel, int clear, int plain_memory) {
  if (width <= 0 || height <= 0 || bits_per_pixel <= 0) return 0;
  if (bits_per_pixel != 48 && !plain_memory) {
    return KIMCreateImageFast(width, height, static_cast<WORD>(std::min(bits_per_pixel, 0xFFFF)), clear, nullptr);
  }
  return CreateImage(PlainLayout(width, height, bits_per_pixel), clear, true);
}

HIMAGE KIMCreateEmptyImage() { return KimHandleOf(KimNewImageObject()); }

HIMAGE KIMCreateGrayScaleImage(int width, int height) {
  const HIMAGE image = KIMCreateImageFast(width, height, 8, 1, nullptr);
  KimInitAlphaPalette(image);
  return image;
}

HIMAGE KimCreateImageAttachBuffer(int width, int height, int channels, int bits_per_channel, void* buffer,
                                  int stride) {
  if (!buffer || !IsAttachableDepth(channels, bits_per_channel)) return 0;
  const HeaderLayout layout = PlainLayout(width, height, channels * bits_per_channel);
  const DWORD pixel_bytes = KimPixelBytes(width, height, layout.bits_per_pixel);
  if (pixel_bytes == 0) return 0;
  if (stride != 0 && stride != CalcDibScanBytes(width, layout.bits_per_pixel)) return 0;
  int32_t header_size = 0;
  HeaderBlock header = NewHeaderBlock(layout, pixel_bytes, header_size);
  if (!header) return 0;
  KimWriteGreyRamp(KimColorTable(header.get()), layout.colors);
  tagKimImage* object = KimNewImageObject();
  if (!object) return 0;
  object->header_size = header_size;
  object->header = header.release();
  object->bits = static_cast<BYTE*>(buffer);
  object->pixels_not_owned = 1;
  return KimHandleOf(object);
}

int KimChangeBitmapType(HIMAGE image, int plain_memory) {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  if (!object->bitmap && !object->bits) return 1;
  if (!object->bitmap && !plain_memory) return MoveToDibSection(*object.Get()) ? 1 : 0;
  if (object->bitmap && plain_memory) return MoveToPlainMemory(*object.Get()) ? 1 : 0;
  return 1;
}
