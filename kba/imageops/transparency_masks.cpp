// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/transparency_masks.h"

#include <span>

#include "kba/imageops/kim/image_rotation.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

namespace {

COLORREF ColorOf(BYTE red, BYTE green, BYTE blue) { return red | (green << 8) | (blue << 16); }

// The palette index of pixel x of a row at 1 to 8 bits per pixel.
uint32_t IndexAt(const BYTE* row, int x, int depth) {
  const int bit = x * depth;
  return (row[bit / 8] >> (8 - depth - bit % 8)) & ((1u << depth) - 1);
}

bool Matches(const BITMAPINFOHEADER& header, const BYTE* row, int x, std::span<const KimColorKey> keys) {
  const int depth = header.biBitCount;
  for (const KimColorKey& key : keys) {
    if (depth <= 8) {
      const uint32_t index = IndexAt(row, x, depth);
      const RGBQUAD& entry = KimColorTable(const_cast<BITMAPINFOHEADER*>(&header))[index];
      if (key.kind == 1 ? index == key.palette_index : ColorOf(entry.rgbRed, entry.rgbGreen, entry.rgbBlue) == key.color) {
        return true;
      }
    } else if (depth == 24 || depth == 32) {
      const BYTE* pixel = row + x * (depth / 8);
      if (key.kind != 1 && ColorOf(pixel[2], pixel[1], pixel[0]) == key.color) return true;
    }
  }
  return false;
}

}  // namespace

int KIMIsImageTransparent(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object && (object->color_key_count > 0 || object->color_key_mask || object->transparency_image ||
                    object->rotation_angle != 0);
}

HIMAGE KIMCreateMaskImageFrom(HIMAGE image, const KimColorKey* keys, int count) {
  if (!keys || count <= 0) return 0;
  KimImageLock source(image, kKimLockRead);
  if (!source || !source->header || !source->bits) return 0;
  const BITMAPINFOHEADER& header = *source->header;
  const int width = header.biWidth;
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  KimImageRef mask(KIMCreateImage(width, height, 1));
  BYTE* mask_bits = KIMGetBits(mask.Get());
  if (!mask_bits) return 0;
  const int64_t stride = CalcDibScanBytes(width, header.biBitCount);
  const int64_t mask_stride = CalcDibScanBytes(width, 1);
  const std::span<const KimColorKey> key_span(keys, static_cast<size_t>(count));
  for (int y = 0; y < height; ++y) {
    const BYTE* row = source->bits + y * stride;
    BYTE* mask_row = mask_bits + y * mask_stride;
    for (int x = 0; x < width; ++x) {
      if (Matches(header, row, x, key_span)) mask_row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    }
  }
  return mask.Detach();
}

HIMAGE KIMGetImageTransparentImage(HIMAGE image) {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  if (!object->color_key_mask && object->color_key_count > 0) {
    object->color_key_mask = KIMCreateMaskImageFrom(image, object->color_keys, object->color_key_count);
  }
  if (const int angle = object->rotation_angle) {
    return KIMCreateMaskCombine(KIMGetImageRotateImageMask(object->color_key_mask, angle),
                                KIMGetImageRotateImageMask(object->transparency_image, angle),
                                KIMGetImageRotateImageMask(image, angle));
  }
  return KIMCreateMaskCombine(object->color_key_mask, object->transparency_image, 0);
}
