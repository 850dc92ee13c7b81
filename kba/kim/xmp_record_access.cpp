// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/xmp_record_access.h"

#include "kba/kim/image_object.h"

// The lock covers only the pointer's lookup, not the caller's later use.
KimXMPData* KimGetImageXMPData(HIMAGE image) {
  const KimImageLock object(image, kKimLockRead);
  return object ? object->xmp_data : nullptr;
}
