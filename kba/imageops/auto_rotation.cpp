// SPDX-License-Identifier: GPL-3.0-or-later
// Turning images upright: each pixel of the upright image is taken from the stored pixel that
// the orientation value maps it to.
#include "kba/imageops/auto_rotation.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "kba/kim/extended_data.h"
#include "kba/kim/format_data.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/metadata/exif_data.h"

namespace {

// The orientation value of the image's EXIF block, 1 without one.
uint32_t OrientationOf(HIMAGE image) {
  const KimImageLock object(image, kKimLockRead);
  if (!object || !object->exif_data) return 1;
  const ExifEntry* entry = object->exif_data->FindMainTag(kExifTagOrientation);
  return entry ? entry->Number() : 1;
}

void MarkUpright(HIMAGE image) {
  const KimImageLock object(image, kKimLockWrite);
  if (!object || !object->exif_data) return;
  if (ExifEntry* entry = object->exif_data->FindMainTag(kExifTagOrientation)) entry->SetNumber(kExifTypeShort, 1);
}

struct Point {
  int x;
  int y;
};

// The stored pixel (rows from the top) shown at (x, y) of the upright image, for a stored
// image of width w and height h.
Point StoredPixel(uint32_t orientation, int x, int y, int w, int h) {
  switch (orientation) {
    case 2: return {w - 1 - x, y};          // mirrored left to right
    case 3: return {w - 1 - x, h - 1 - y};  // turned half round
    case 4: return {x, h - 1 - y};          // mirrored top to bottom
    case 5: return {y, x};                  // mirrored along the main diagonal
    case 6: return {y, h - 1 - x};          // to be turned a quarter clockwise
    case 7: return {w - 1 - y, h - 1 - x};  // mirrored along the other diagonal
    default: return {w - 1 - y, x};         // 8: to be turned a quarter anticlockwise
  }
}

void CopyPixels(HIMAGE source, HIMAGE target, uint32_t orientation) {
  const int w = KIMWidth(source);
  const int h = KIMHeight(source);
  const int width = KIMWidth(target);
  const int height = KIMHeight(target);
  const size_t bytes = static_cast<size_t>(KIMbpp(source) / 8);
  const size_t source_stride = static_cast<size_t>(KIMGetScanBytes(source));
  const size_t target_stride = static_cast<size_t>(KIMGetScanBytes(target));
  const BYTE* in = KIMGetBits(source);
  BYTE* out = KIMGetBits(target);
  for (int y = 0; y < height; ++y) {
    BYTE* row = out + static_cast<size_t>(height - 1 - y) * target_stride;
    for (int x = 0; x < width; ++x) {
      const Point from = StoredPixel(orientation, x, y, w, h);
      std::memcpy(row + x * bytes, in + static_cast<size_t>(h - 1 - from.y) * source_stride + from.x * bytes, bytes);
    }
  }
}

// Copies as much of the colour table as both header blocks hold.
void CopyColorTable(HIMAGE source, HIMAGE target) {
  {
    const KimTransferLock objects(source, target);
    if (!objects) return;
    const int entries = std::min(KimColorTableRoom(*objects.source()), KimColorTableRoom(*objects.target()));
    std::memcpy(KimColorTable(objects.target()->header), KimColorTable(objects.source()->header),
                static_cast<size_t>(std::max(entries, 0)) * sizeof(RGBQUAD));
  }
  KIMFillDIBColorTable(target);
}

}  // namespace

HIMAGE KimAutoRotateImage(HIMAGE image) {
  const uint32_t orientation = OrientationOf(image);
  const int bits = KIMbpp(image);
  if (orientation < 2 || orientation > 8 || bits % 8 != 0 || !KIMGetBits(image)) return 0;
  const bool turned = orientation >= 5;
  const int width = turned ? KIMHeight(image) : KIMWidth(image);
  const int height = turned ? KIMWidth(image) : KIMHeight(image);
  KimImageRef upright(KIMCreateImage(width, height, bits));
  if (!upright || !KIMGetBits(upright.Get())) return 0;
  if (bits <= 8) CopyColorTable(image, upright.Get());
  CopyPixels(image, upright.Get(), orientation);
  KimTransferExtendedData(image, upright.Get());
  MarkUpright(upright.Get());
  return upright.Detach();
}
