// SPDX-License-Identifier: GPL-3.0-or-later
// Images and the bitmaps of the system: an image over an existing DIB section, copies of DIB
// sections, device bitmaps and packed DIBs, and packed DIBs in global blocks made from images.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_depth.h"
#include "kba/kim_drawing.h"
#include "kba/kim_prepare.h"
#include "kba/metadata/dib_layout.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/objects.h"
#include "platform/win/global_memory.h"

namespace {

constexpr int kMaskWords = 3;

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};

// The colour-table entries of the first `count` that the section holds.
void CopySectionColors(HBITMAP section, HIMAGE image, int count) {
  BITMAPINFOHEADER* header = KIMGetBitmapInfoHeader(image);
  if (!header || count <= 0) return;
  kp::gdi::DibSectionColorTable(section, 0, static_cast<UINT>(count), KimColorTable(header));
}

HIMAGE AttachSection(HBITMAP bitmap) {
  DIBSECTION section{};
  if (GetObjectW(bitmap, sizeof(section), &section) != static_cast<int>(sizeof(section))) return 0;
  const BITMAPINFOHEADER& info = section.dsBmih;
  // Images keep their rows bottom-up, which a top-down section cannot give without a copy.
  if (!section.dsBm.bmBits || info.biHeight <= 0) return 0;
  const int bits = RoundToDibBitCount(static_cast<WORD>(info.biPlanes * info.biBitCount));
  const int colors = DibPaletteSize(static_cast<WORD>(bits));
  const int masks = info.biCompression == BI_BITFIELDS ? kMaskWords : 0;
  const size_t header_size = sizeof(BITMAPINFOHEADER) + 4 * static_cast<size_t>(colors + masks);
  std::unique_ptr<BITMAPINFOHEADER, FreeDeleter> header(static_cast<BITMAPINFOHEADER*>(std::calloc(1, header_size)));
  if (!header) return 0;
  *header = info;
  header->biSize = sizeof(BITMAPINFOHEADER);
  header->biSizeImage = KimPixelBytes(info);
  if (masks) std::memcpy(KimColorTable(header.get()), section.dsBitfields, sizeof(section.dsBitfields));
  tagKimImage* object = KimNewImageObject();
  if (!object) return 0;
  object->header = header.release();
  object->header_size = static_cast<int32_t>(header_size);
  object->bits = static_cast<BYTE*>(section.dsBm.bmBits);
  object->bitmap = bitmap;
  const HIMAGE image = KimHandleOf(object);
  CopySectionColors(bitmap, image, colors);
  return image;
}

HIMAGE CopyBitmap(HBITMAP bitmap) {
  DIBSECTION section{};
  if (GetObjectW(bitmap, sizeof(section), &section) == 0) return 0;
  const int depth = section.dsBm.bmPlanes * section.dsBm.bmBitsPixel;
  const int target = depth > 24 || depth == 16 ? 24 : depth;
  const int height = std::abs(section.dsBm.bmHeight);
  KimImageRef image(KIMCreateImageFast(section.dsBm.bmWidth, height, static_cast<WORD>(target), 1, nullptr));
  if (!image) return 0;
  const HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return 0;
  auto* info = reinterpret_cast<BITMAPINFO*>(KIMGetBitmapInfoHeader(image.Get()));
  const int lines = GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), KIMGetBits(image.Get()), info, DIB_RGB_COLORS);
  DeleteDC(dc);
  if (lines != height) return 0;
  if (target <= 8) {
    CopySectionColors(bitmap, image.Get(), DibPaletteSize(static_cast<WORD>(target)));
    KIMFillDIBColorTable(image.Get());
  }
  return image.Detach();
}

// Where the parts of a packed DIB lie, checked against the block's size.
// The deepest pixel a packed DIB may describe.
constexpr uint32_t kMaxPixelDepth = 64;

struct PackedLayout {
  int depth;
  int width;
  int height;        // rows, positive
  bool top_down;
  int colors;        // entries to copy
  size_t pixels;     // offset of the pixels
  DWORD pixel_bytes;
};

bool ReadLayout(BITMAPINFOHEADER& header, size_t block_size, PackedLayout& layout) {
  if (block_size < sizeof(BITMAPINFOHEADER) || header.biSize < sizeof(BITMAPINFOHEADER) ||
      header.biSize > block_size || header.biWidth <= 0 || header.biHeight == 0 ||
      header.biHeight == INT32_MIN) {
    return false;
  }
  // Planes times bits, counted unsigned: two large fields would overflow an int. No depth above
  // 64 bits per pixel describes an image.
  const uint32_t depth = uint32_t{header.biBitCount} * header.biPlanes;
  if (depth > kMaxPixelDepth) return false;
  layout.depth = static_cast<int>(depth);
  layout.width = header.biWidth;
  layout.height = std::abs(header.biHeight);
  layout.top_down = header.biHeight < 0;
  const DWORD computed = KimPixelBytes(layout.width, layout.height, layout.depth);
  if (computed == 0) return false;
  // The rows are copied whole, so the block must hold them whole: a small size field would
  // otherwise let a few bytes make an image of any size.
  header.biSizeImage = computed;
  const int entries = DibPaletteSize(static_cast<WORD>(RoundToImageBitCount(layout.depth)));
  layout.colors = header.biClrUsed != 0 && header.biClrUsed < static_cast<DWORD>(entries)
                      ? static_cast<int>(header.biClrUsed) : entries;
  size_t offset = header.biSize + 4 * static_cast<size_t>(layout.colors);
  if (header.biCompression == BI_BITFIELDS && header.biSize == sizeof(BITMAPINFOHEADER)) offset += 4 * kMaskWords;
  // A version-5 header block of this library carries its profile between table and pixels.
  const auto& v5 = reinterpret_cast<const BITMAPV5HEADER&>(header);
  if (header.biSize >= sizeof(BITMAPV5HEADER) && v5.bV5CSType == PROFILE_EMBEDDED && v5.bV5ProfileData == offset) {
    offset += v5.bV5ProfileSize;
  }
  layout.pixels = offset;
  layout.pixel_bytes = header.biSizeImage;
  return offset <= block_size && block_size - offset >= layout.pixel_bytes;
}

// Copies the rows into the new image, turning top-down rows bottom-up.
void CopyRows(HIMAGE image, const BYTE* pixels, const PackedLayout& layout) {
  BYTE* bits = KIMGetBits(image);
  const DWORD size = std::min(layout.pixel_bytes, KIMSizeImage(image));
  if (!layout.top_down) {
    std::memcpy(bits, pixels, size);
    return;
  }
  const size_t stride = static_cast<size_t>(KIMGetScanBytes(image));
  const int rows = static_cast<int>(std::min<size_t>(layout.height, size / stride));
  for (int row = 0; row < rows; ++row) {
    std::memcpy(bits + stride * (layout.height - 1 - row), pixels + stride * row, stride);
  }
}

// The image itself, or a 24-bit copy of a 16-, 32- or 48-bit one.
HIMAGE ToTrueColor(KimImageRef& image) {
  const int bits = KIMbpp(image.Get());
  if (bits != 32 && bits != 48 && bits != 16) return image.Detach();
  return KIMColorConvert(image.Get(), 24, KIM_DITHER_NONE, KIM_PALETTE_FIXED, 0, nullptr, nullptr);
}

void TakeResolution(HIMAGE image, const BITMAPINFOHEADER& header) {
  if (header.biXPelsPerMeter > 0 && header.biYPelsPerMeter > 0) {
    KimSetImageResolution(image, header.biXPelsPerMeter, header.biYPelsPerMeter, kKimResolutionMetre);
  }
}

HIMAGE CopyDirect(BITMAPINFOHEADER& header, const BYTE* block, const PackedLayout& layout) {
  const int depth = RoundToImageBitCount(layout.depth);
  KimImageRef image(KIMCreateImageFast(layout.width, layout.height, static_cast<WORD>(depth), 1, nullptr));
  if (!image) return 0;
  if (layout.colors > 0) {
    std::memcpy(KimColorTable(KIMGetBitmapInfoHeader(image.Get())), block + header.biSize,
                4 * static_cast<size_t>(layout.colors));
  }
  CopyRows(image.Get(), block + layout.pixels, layout);
  if (layout.colors > 0) KIMFillDIBColorTable(image.Get());
  KimImageRef result(ToTrueColor(image));
  if (result) TakeResolution(result.Get(), header);
  return result.Detach();
}

// Depths between 9 and 23 (16-bit pixels in their many forms) go through a DIB section, whose
// copy yields 24 bits.
HIMAGE CopyThroughSection(BITMAPINFOHEADER& header, const BYTE* block, const PackedLayout& layout) {
  void* bits = nullptr;
  const HBITMAP section = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(block), DIB_RGB_COLORS,
                                           &bits, nullptr, 0);
  if (!section) return 0;
  std::memcpy(bits, block + layout.pixels, layout.pixel_bytes);
  const HIMAGE image = CopyBitmap(section);
  DeleteObject(section);
  if (image) TakeResolution(image, header);
  return image;
}

HIMAGE CopyPacked(BYTE* block, size_t block_size) {
  auto& header = *reinterpret_cast<BITMAPINFOHEADER*>(block);
  PackedLayout layout{};
  if (!ReadLayout(header, block_size, layout)) return 0;
  if (layout.depth <= 8 || layout.depth >= 24) return CopyDirect(header, block, layout);
  return CopyThroughSection(header, block, layout);
}

// Unlocks a global block when the scope ends.
class BlockLock {
 public:
  explicit BlockLock(HGLOBAL block) : block_(block), memory_(static_cast<BYTE*>(GlobalLock(block))) {}
  ~BlockLock() {
    if (memory_) GlobalUnlock(block_);
  }
  BlockLock(const BlockLock&) = delete;
  BlockLock& operator=(const BlockLock&) = delete;

  BYTE* Get() const { return memory_; }

 private:
  HGLOBAL block_;
  BYTE* memory_;
};

HGLOBAL PackImage(HIMAGE image) {
  const KimImageLock object(image, kKimLockRead);
  if (!object || !object->header || !object->bits) return nullptr;
  const size_t header_size = static_cast<size_t>(object->header_size);
  const DWORD pixel_bytes = object->header->biSizeImage;
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, header_size + pixel_bytes);
  if (!block) return nullptr;
  const BlockLock memory(block);
  std::memcpy(memory.Get(), object->header, header_size);
  std::memcpy(memory.Get() + header_size, object->bits, pixel_bytes);
  return block;
}

}  // namespace

HIMAGE KIMCreateImageAttach(HBITMAP bitmap) {
  try {
    return AttachSection(bitmap);
  } catch (...) {
    return 0;
  }
}

HIMAGE KIMCreateImageFromBitmap(HBITMAP bitmap) {
  try {
    return CopyBitmap(bitmap);
  } catch (...) {
    return 0;
  }
}

HIMAGE KIMCreateImageFromGlobal(HGLOBAL block) {
  if (!block) return 0;
  try {
    const BlockLock memory(block);
    return memory.Get() ? CopyPacked(memory.Get(), GlobalSize(block)) : 0;
  } catch (...) {
    return 0;
  }
}

HGLOBAL KIMGetGlobalBlock(HIMAGE image) {
  try {
    return PackImage(image);
  } catch (...) {
    return nullptr;
  }
}
