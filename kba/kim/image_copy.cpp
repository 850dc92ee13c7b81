// SPDX-License-Identifier: GPL-3.0-or-later
// Copies of images: shared references, full copies with their linked images, copies into a
// chosen kind of storage, data-only copies and copies with every page.
#include <algorithm>
#include <iterator>
#include <new>
#include <utility>

#include "kba/imageops/transparency.h"
#include "kba/kim/extended_data.h"
#include "kba/kim/fast_memory.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/metadata/dib_layout.h"

namespace {

// How a copy stores its pixels and which linked images it copies.
enum class CopyKind {
  kAsCreated,    // the storage KIMCreateImageFast chooses; every linked image copied
  kPlainMemory,  // plain memory; the transparency image copied
  kDibSection,   // a DIB section where the depth allows one; the transparency image copied
};

// A blank image of the source's size and depth. 5-6-5 pixels keep their form, which only a
// DIB section holds.
HIMAGE CreateBlank(const BITMAPINFOHEADER& header, CopyKind kind) {
  const int depth = header.biBitCount * header.biPlanes;
  if (depth == 16 && header.biCompression == BI_BITFIELDS) {
    return KIMCreateImageFast(header.biWidth, header.biHeight, KIM_DEPTH_RGB565, 0, nullptr);
  }
  if (kind == CopyKind::kAsCreated) {
    return KIMCreateImageFast(header.biWidth, header.biHeight, static_cast<WORD>(std::min(depth, 0xFFFF)), 0,
                              nullptr);
  }
  return KimCreateImageEx(header.biWidth, header.biHeight, depth, 0, kind == CopyKind::kPlainMemory);
}

int PaletteEntries(const tagKimImage& image) {
  const BITMAPINFOHEADER& header = *image.header;
  const int entries = header.biClrUsed != 0 ? static_cast<int>(header.biClrUsed) : DibPaletteSize(header.biBitCount);
  return header.biBitCount <= 8 ? std::min(entries, KimColorTableRoom(image)) : 0;
}

void CopyPixelsAndPalette(tagKimImage& source, tagKimImage& target) {
  const int entries = std::min(PaletteEntries(source), KimColorTableRoom(target));
  if (entries > 0) {
    KimFastMemCopy(KimColorTable(target.header), KimColorTable(source.header), entries * sizeof(RGBQUAD));
  }
  if (source.bits && target.bits) {
    KimFastMemCopy(target.bits, source.bits, std::min(KimPixelBytes(*source.header), KimPixelBytes(*target.header)));
  }
}

HIMAGE CopyImage(HIMAGE image, CopyKind kind);

// Copies the linked images that a copy of this kind carries; false when one cannot be copied.
bool CopyLinks(const tagKimImage& source, tagKimImage& target, CopyKind kind) {
  const std::pair<HIMAGE, HIMAGE*> all[] = {{source.transparency_image, &target.transparency_image},
                                            {source.next_frame, &target.next_frame},
                                            {source.color_key_mask, &target.color_key_mask},
                                            {source.rotated_image, &target.rotated_image}};
  const size_t count = kind == CopyKind::kAsCreated ? std::size(all) : 1;
  for (size_t i = 0; i < count; ++i) {
    if (!all[i].first) continue;
    *all[i].second = CopyImage(all[i].first, kind);
    if (!*all[i].second) return false;
  }
  return true;
}

// The pixel part of a copy: pixels, palette, colour keys, rotation angle and linked images.
HIMAGE CopyImageContent(HIMAGE image, CopyKind kind) {
  KimImageLock source(image, kKimLockRead);
  if (!source || !source->header) return 0;
  KimImageRef copy(CreateBlank(*source->header, kind));
  KimImageLock target(copy.Get(), kKimLockWrite);
  if (!target) return 0;
  CopyPixelsAndPalette(*source.Get(), *target.Get());
  KIMFillDIBColorTable(copy.Get());
  std::copy(source->color_keys, source->color_keys + kKimMaxColorKeys, target->color_keys);
  target->color_key_count = source->color_key_count;
  target->rotation_angle = source->rotation_angle;
  if (!CopyLinks(*source.Get(), *target.Get(), kind)) return 0;
  target.Release();
  return copy.Detach();
}

HIMAGE CopyImage(HIMAGE image, CopyKind kind) {
  KimImageRef copy(CopyImageContent(image, kind));
  if (!copy || !KimTransferExtendedData(image, copy.Get())) return 0;
  return copy.Detach();
}

// One more reference on the image and on each of its linked images.
HIMAGE ShareImage(HIMAGE image) {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  InterlockedIncrement(&object->reference_count);
  for (HIMAGE link : {object->transparency_image, object->next_frame, object->color_key_mask, object->rotated_image}) {
    if (link) ShareImage(link);
  }
  return image;
}

// Gives the copy a copy of every page of the source; false when one cannot be copied (the
// pages copied so far already belong to the copy).
bool CopyPages(HIMAGE image, HIMAGE copy) {
  KimImageLock source(image, kKimLockRead);
  if (!source) return false;
  if (!source->pages || source->page_count <= 0) return true;
  KimImageLock target(copy, kKimLockWrite);
  if (!target) return false;
  target->pages = new (std::nothrow) HIMAGE[source->page_count]();
  if (!target->pages) return false;
  target->page_count = source->page_count;
  for (int32_t i = 0; i < source->page_count; ++i) {
    target->pages[i] = KIMCreateImageFrom(source->pages[i], 0);
    if (!target->pages[i]) return false;
  }
  return true;
}

}  // namespace

HIMAGE KIMCreateImageFrom(HIMAGE image, UINT share) {
  if (share & 0xFFFF) return ShareImage(image);
  return CopyImage(image, CopyKind::kAsCreated);
}

HIMAGE KimCreateImageFromEx(HIMAGE image, int plain_memory) {
  return CopyImage(image, plain_memory ? CopyKind::kPlainMemory : CopyKind::kDibSection);
}

HIMAGE KimCreateImageFrom(HIMAGE image) { return KimCreateImageFromEx(image, KIMGetBitmap(image) == nullptr); }

HIMAGE KIMDuplicateDataImage(HIMAGE image) {
  KimImageRef copy(KIMCreateEmptyImage());
  if (!copy || !KimTransferExtendedData(image, copy.Get())) return 0;
  return copy.Detach();
}

HIMAGE KimImageDuplicate(HIMAGE image) {
  KimImageRef copy(KIMCreateImageFrom(image, 0));
  if (!copy) return 0;
  KimTransferExtendedData(image, copy.Get());
  if (!CopyPages(image, copy.Get())) return 0;
  return copy.Detach();
}
