// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/grey_palette.h"

#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"

bool KimIsGrey8(const RGBQUAD* palette) {
  if (!palette) return false;
  for (int i = 0; i < 256; ++i) {
    if (palette[i].rgbRed != i || palette[i].rgbGreen != i || palette[i].rgbBlue != i) return false;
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
