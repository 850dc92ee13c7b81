// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/format_data.h"

#include <algorithm>

#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/metadata/dib_layout.h"

void KIMFillDIBColorTable(HIMAGE image) {
  KimImageLock object(image, kKimLockWrite);
  if (!object || !object->bitmap || !object->header || object->header->biBitCount > 8) return;
  // Never read past the header block, whatever its header claims.
  const int entries = std::min(DibPaletteSize(object->header->biBitCount), KimColorTableRoom(*object.Get()));
  if (entries <= 0) return;
  kp::gdi::SetDibSectionColorTable(object->bitmap, 0, entries, KimColorTable(object->header));
}

int KimTransferFormatData(HIMAGE source, HIMAGE target) {
  KimTransferLock images(source, target);
  if (!images) return 0;
  images.target()->format = images.source()->format;
  return 1;
}
