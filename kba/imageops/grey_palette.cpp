// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/grey_palette.h"

#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

namespace {

bool Is(const RGBQUAD& entry, int level) {
  return entry.rgbRed == level && entry.rgbGreen == level && entry.rgbBlue == level;
}

}  // namespace

bool KimIsGrey8(const RGBQUAD* palette) {
  if (!palette) return false;
  for (int i = 0; i < 256; ++i) {
    if (!Is(palette[i], i)) return false;
  }
  return true;
}

bool KimIsGrey8(HIMAGE image) {
  const KimImageLock object(image, kKimLockRead);
  // A colour table of fewer entries cannot hold the whole ramp.
  if (!object || !object->header || object->header->biBitCount != 8 || KimColorTableRoom(*object.Get()) < 256 ||
      (object->header->biClrUsed != 0 && object->header->biClrUsed < 256)) {
    return false;
  }
  return KimIsGrey8(KimColorTable(object->header));
}

int KimIsMonochrome(HIMAGE image) {
  const KimImageLock object(image, kKimLockRead);
  if (!object || !object->header || object->header->biBitCount != 1 || KimColorTableRoom(*object.Get()) < 2) return 0;
  const RGBQUAD* table = KimColorTable(object->header);
  return (Is(table[0], 0) && Is(table[1], 255)) || (Is(table[0], 255) && Is(table[1], 0)) ? 1 : 0;
}
