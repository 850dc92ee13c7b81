// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/image_pixels.h"

#include "kba/kba_error.h"
#include "kba/kim/image_object.h"
#include "kba/runtime/last_error.h"

// Tells under a read lock whether an image carries pixels. An invalid handle makes both functions
// answer no, so neither can replace the other negated.
int KimHasImageBits(HIMAGE image) {
  const KimImageLock object(image, kKimLockRead);
  return object && (object->bitmap || object->bits) ? 1 : 0;
}

bool KimImageHasNoPixels(HIMAGE image) {
  const KimImageLock object(image, kKimLockRead);
  if (!object) {
    KbaSetLastError(kKbaFailed);
    return false;
  }
  return !object->bitmap && !object->bits;
}
