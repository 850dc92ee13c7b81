// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/transparency.h"

#include <algorithm>
#include <cstring>

#include "kba/kim/image_object.h"

namespace {

// Gives back the link's reference and clears it.
void DropLink(HIMAGE& link) {
  const HIMAGE old = link;
  link = 0;
  if (old) KIMDeleteImage(old);
}

bool SameKeys(const tagKimImage& image, const KimColorKey* keys, int count) {
  return image.color_key_count == count && std::memcmp(image.color_keys, keys, sizeof(KimColorKey) * count) == 0;
}

}  // namespace

int KIMSetImageTransparent(HIMAGE image, const KimColorKey* keys, int count) {
  KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  DropLink(object->color_key_mask);
  if (!keys || count <= 0) {
    object->color_key_count = 0;
    return 1;
  }
  count = std::min(count, kKimMaxColorKeys);
  if (!SameKeys(*object.Get(), keys, count)) {
    std::copy(keys, keys + count, object->color_keys);
    object->color_key_count = count;
  }
  return 1;
}

int KIMSetImageTransparentEx(HIMAGE image, HIMAGE mask) {
  if (mask == image || (mask && !KimIsLiveImage(mask))) return 0;
  const int depth = KIMbpp(mask);
  if (depth != 0 && depth != 1 && depth != 8 && depth != 16) return 0;
  KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  DropLink(object->transparency_image);
  object->transparency_image = mask;
  return 1;
}

HIMAGE KIMGetImageTransparentImageEx(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object ? object->transparency_image : 0;
}
