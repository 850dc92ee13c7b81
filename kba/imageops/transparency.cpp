// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/transparency.h"

#include <algorithm>
#include <cstring>

#include "kba/imageops/transparency_masks.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_settings.h"

namespace {

// Gives back the link's reference and clears it.
void DropLink(HIMAGE& link) {
  const HIMAGE old = link;
  // The field is cleared before the delete, so it never holds a handle whose reference is already
  // given back.
  link = 0;
  if (old) KIMDeleteImage(old);
}

}  // namespace

// Null keys or a count of 0 clear the whole table, while a negative count with keys is refused
// before anything changes.
int KIMSetImageTransparent(HIMAGE image, const tagKimTransparentKey* keys, int count) {
  KimImageLock object(image, kKimLockWrite);
  if (!object || (keys && count < 0)) return 0;
  // The mask goes with the old keys, whichever branch follows.
  DropLink(object->color_key_mask);
  if (!keys || count == 0) {
    object->color_key_count = 0;
    std::fill(object->color_keys, object->color_keys + kKimMaxColorKeys, tagKimTransparentKey{});
    return 1;
  }
  // Surplus keys are cut off and the call still answers 1. Slots past the new count keep their old
  // entries, so readers must go by color_key_count.
  count = std::min(count, kKimMaxColorKeys);
  std::copy(keys, keys + count, object->color_keys);
  object->color_key_count = count;
  return 1;
}

// On success the image takes over the caller's reference to the mask, since the handle is stored
// as it is and DropLink later gives it back. After a refusal the mask still belongs to the caller.
int KIMSetImageTransparentEx(HIMAGE image, HIMAGE mask) {
  if (mask == image || (mask && !KimIsLiveImage(mask))) return 0;
  KimImageLock object(image, kKimLockWrite);
  if (!object) return 0;
  // The previous mask goes even when the new one is refused.
  DropLink(object->transparency_image);
  const int depth = KIMbpp(mask);
  if (depth != 0 && depth != 1 && depth != 8 && depth != 16) return 0;
  object->transparency_image = mask;
  return 1;
}

// Hands out the stored handle without adding a reference, so the caller must not delete it.
HIMAGE KIMGetImageTransparentImageEx(HIMAGE image) {
  KimImageLock object(image, kKimLockRead);
  return object ? object->transparency_image : 0;
}

// The result points into the image's own table, so a later KIMSetImageTransparent changes what it
// shows.
const tagKimTransparentKey* KIMGetImageTransparentData(HIMAGE image, int* count) {
  KimImageLock object(image, kKimLockRead);
  const int keys = object ? object->color_key_count : 0;
  if (count) *count = keys;
  return keys > 0 ? object->color_keys : nullptr;
}

HIMAGE KimMaskToAlpha(HIMAGE mask) {
  if (KIMbpp(mask) != 1) return 0;
  const int width = KIMWidth(mask);
  const int height = KIMHeight(mask);
  KimImageRef alpha(KIMCreateImage(width, height, 8));
  if (!alpha) return 0;
  KimInitAlphaPalette(alpha.Get());
  const int source_stride = KIMGetScanBytes(mask);
  const int target_stride = KIMGetScanBytes(alpha.Get());
  const BYTE* const source_bits = KIMGetBits(mask);
  BYTE* const target_bits = KIMGetBits(alpha.Get());
  for (int row = 0; row < height; ++row) {
    const BYTE* in = source_bits + static_cast<size_t>(row) * source_stride;
    BYTE* out = target_bits + static_cast<size_t>(row) * target_stride;
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 with 0x80 >> 2 = 0x20. A set bit
    // becomes alpha 0, a clear one 255.
    for (int x = 0; x < width; ++x) out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
  }
  return alpha.Detach();
}

// The caller deletes the result only when owned is set to 1; otherwise it is the image's own
// attached mask.
HIMAGE KimGetTransparencyAsAlpha(HIMAGE image, int keep_16_bits, int* owned) {
  if (owned) *owned = 0;
  const int width = KIMWidth(image);
  const int height = KIMHeight(image);
  const HIMAGE attached = KIMGetImageTransparentImageEx(image);
  const int depth = KIMbpp(attached);
  const auto fits = [&](HIMAGE other) { return KIMWidth(other) == width && KIMHeight(other) == height; };
  if (attached && depth != 1) {
    if (!fits(attached)) return 0;
    // An attached 16-bit mask is passed on unreduced only if keep_16_bits is set.
    if (depth == 8 || keep_16_bits) return attached;
    KimImageRef reduced(KIMCreateImage(width, height, 8));
    if (!reduced || !KimConvertAlpha(attached, reduced.Get())) return 0;
    if (owned) *owned = 1;
    return reduced.Detach();
  }
  // A 1-bit transparency image, or else the colour-key mask.
  const KimImageRef mask(attached ? KIMCreateImageFrom(attached, 1) : KIMGetImageTransparentImage(image));
  if (!mask || !fits(mask.Get())) return 0;
  const HIMAGE alpha = KimMaskToAlpha(mask.Get());
  if (alpha && owned) *owned = 1;
  return alpha;
}
