// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/transparency_masks.h"

#include <cstdlib>

#include "kba/imageops/kim/image_rotation.h"
#include "kba/kim/depth_conversion.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

namespace {

struct Rgb {
  int red;
  int green;
  int blue;
};

// Only the low byte of a key's colour and tolerance takes part in a comparison.
bool WithinTolerance(const Rgb& pixel, const tagKimTransparentKey& key) {
  const int tolerance = key.tolerance & 0xFF;
  return std::abs(pixel.red - (key.red & 0xFF)) <= tolerance &&
         std::abs(pixel.green - (key.green & 0xFF)) <= tolerance &&
         std::abs(pixel.blue - (key.blue & 0xFF)) <= tolerance;
}

// The colour of pixel x of a row above 8 bits per pixel, 8 bits a channel: 24 and 32 bits as
// stored (blue first), 48 bits by the high byte of each channel, 16-bit grey by its high byte.
Rgb DirectColour(const BYTE* row, int x, int depth) {
  switch (depth) {
    case 16: {
      const int grey = row[2 * x + 1];
      return {grey, grey, grey};
    }
    case 32:
      return {row[4 * x + 2], row[4 * x + 1], row[4 * x]};
    case 48:
      return {row[6 * x + 5], row[6 * x + 3], row[6 * x + 1]};
    default:
      return {row[3 * x + 2], row[3 * x + 1], row[3 * x]};
  }
}

// Whether pixel x of a row matches a key of kind 0 or 1.
class RowMatcher {
 public:
  RowMatcher(const tagKimImage& source, const tagKimTransparentKey& key)
      : key_(key),
        depth_(source.header->biBitCount),
        table_(KimColorTable(source.header)),
        entries_(KimColorTableRoom(source)) {}

  bool operator()(const BYTE* row, int x) const {
    if (depth_ > 8) return key_.kind == 0 && WithinTolerance(DirectColour(row, x, depth_), key_);
    const int index = KimPixelIndex(row, x, depth_);
    if (key_.kind == 1) return depth_ == 1 ? index == ((key_.blue & 0xFF) != 0) : index == (key_.blue & 0xFF);
    if (index >= entries_) return false;
    const RGBQUAD& entry = table_[index];
    return WithinTolerance({entry.rgbRed, entry.rgbGreen, entry.rgbBlue}, key_);
  }

 private:
  const tagKimTransparentKey& key_;
  int depth_;
  const RGBQUAD* table_;
  int entries_;
};

bool KnownDepth(int depth) {
  return depth == 1 || depth == 4 || depth == 8 || depth == 16 || depth == 24 || depth == 32 || depth == 48;
}

// Sets the mask bit of every pixel that the key of kind 0 or 1 selects.
void MarkMatches(const tagKimImage& source, const tagKimTransparentKey& key, BYTE* mask, int64_t mask_stride) {
  const BITMAPINFOHEADER& header = *source.header;
  const int width = header.biWidth;
  const int height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
  const int64_t stride = CalcDibScanBytes(width, header.biBitCount);
  const RowMatcher matches(source, key);
  for (int64_t y = 0; y < height; ++y) {
    const BYTE* row = source.bits + y * stride;
    BYTE* mask_row = mask + y * mask_stride;
    for (int x = 0; x < width; ++x) {
      if (matches(row, x)) mask_row[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
    }
  }
}

// ORs the region connected to the key's seed into the mask; a seed that selects nothing adds
// nothing.
void MarkRegion(HIMAGE image, const tagKimTransparentKey& key, BYTE* mask, int64_t bytes) {
  const KimImageRef region(KIMFloodFillMask(image, &key));
  const BYTE* region_bits = KIMGetBits(region.Get());
  if (!region_bits) return;
  for (int64_t i = 0; i < bytes; ++i) mask[i] |= region_bits[i];
}

}  // namespace

int KIMIsImageTransparent(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object && (object->color_key_count > 0 || object->color_key_mask || object->transparency_image ||
                    object->rotation_angle != 0);
}

HIMAGE KIMCreateMaskImageFrom(HIMAGE image, const tagKimTransparentKey* keys, int count) {
  if (!keys || count <= 0) return 0;
  KimImageLock source(image, kKimLockRead);
  if (!source || !source->header || !source->bits || !KnownDepth(source->header->biBitCount)) return 0;
  const int width = source->header->biWidth;
  const int height = source->header->biHeight < 0 ? -source->header->biHeight : source->header->biHeight;
  KimImageRef mask(KIMCreateImage(width, height, 1));
  BYTE* mask_bits = KIMGetBits(mask.Get());
  if (!mask_bits) return 0;
  const int64_t mask_stride = CalcDibScanBytes(width, 1);
  for (int i = 0; i < count; ++i) {
    const tagKimTransparentKey& key = keys[i];
    if (key.kind == 0 || key.kind == 1) MarkMatches(*source.Get(), key, mask_bits, mask_stride);
    if (key.kind == 2) MarkRegion(image, key, mask_bits, mask_stride * height);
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
