// SPDX-License-Identifier: GPL-3.0-or-later
// Transparency of images: the transparent-colour key record and the transparency image
// attached to an image (a 1-bit mask or an 8- or 16-bit alpha image).
#pragma once

#include <cstdint>

#include "kba/kim.h"

// One transparent-colour key, 28 bytes as stored in files and passed by callers. Only the low
// byte of red, green, blue and tolerance takes part in a comparison.
struct tagKimTransparentKey {
  int32_t red;
  int32_t green;
  int32_t blue;       // kind 1: the pixel value or palette index
  int32_t tolerance;  // largest difference per channel that still matches
  uint8_t kind;       // 0 colour within tolerance, 1 exact pixel value or index, 2 region around the seed
  int32_t seed_x;     // kind 2: the seed pixel, rows counted from the top
  int32_t seed_y;
};
static_assert(sizeof(tagKimTransparentKey) == 28);

// Sets up to 10 colour keys (more are cut to 10); a count of 0 or no keys clears them. The mask
// built from the previous keys is dropped. 1 on success, 0 (nothing changed) for an invalid
// image or a negative count with keys.
KBA_API int KIMSetImageTransparent(HIMAGE image, const tagKimTransparentKey* keys, int count);
// Attaches a transparency image of 1, 8 or 16 bits per pixel (or none, for mask 0); the image
// takes over the caller's reference and gives back the one of its previous transparency
// image. A mask of another depth is refused (0, the caller keeps it) after the previous one
// is gone; an invalid image or the image itself as its mask changes nothing and answers 0.
KBA_API int KIMSetImageTransparentEx(HIMAGE image, HIMAGE mask);
// The attached transparency image itself (no new reference), or 0.
KBA_API HIMAGE KIMGetImageTransparentImageEx(HIMAGE image);
// A new reference to the image's mask: its colour-key mask (made from the keys on demand and
// kept on the image), else its transparency image; 0 when it has neither. For an image with a
// display rotation: the first of its turned colour-key mask, its turned transparency image and
// the coverage mask of its turned copy. The caller deletes it.
KBA_API HIMAGE KIMGetImageTransparentImage(HIMAGE image);
// Nonzero when the image carries transparency: colour keys, a colour-key mask, a
// transparency image or a display rotation.
KBA_API int KIMIsImageTransparent(HIMAGE image);
// The image's transparency as opacity of the image's size (0 transparent): an 8- or 16-bit
// transparency image itself (*owned 0; a 16-bit one as a new 8-bit copy, *owned 1, unless
// keep_16_bits); a 1-bit mask (the transparency image, else the colour-key mask) as a new
// 8-bit image with the grey ramp (*owned 1). Null without transparency or for another size.
KBA_API HIMAGE KimGetTransparencyAsAlpha(HIMAGE image, int keep_16_bits, int* owned);

