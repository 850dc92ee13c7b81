// SPDX-License-Identifier: GPL-3.0-or-later
// Masks of transparent images: the 1-bit mask of an image's colour keys and the combined mask
// that callers inspect or draw with.
#pragma once

#include "kba/imageops/kim/fills.h"
#include "kba/imageops/transparency.h"
#include "kba/kim.h"

// Nonzero when the image carries transparency: colour keys, a colour-key mask, a
// transparency image or a display rotation.
int KIMIsImageTransparent(HIMAGE image);
// A new 1-bit image of the image's size whose bit is 1 for each pixel matching one of the
// keys: palette-index keys (kind 1) by index, other keys by the colour 0x00BBGGRR in their
// first word (compared at 1 to 8, 24 and 32 bits per pixel). 0 for no keys, an invalid
// image or no memory.
HIMAGE KIMCreateMaskImageFrom(HIMAGE image, const KimColorKey* keys, int count);
// A new reference to the image's mask: its colour-key mask (made from the keys on demand and
// kept on the image), else its transparency image; 0 when it has neither. For an image with a
// display rotation: the first of its turned colour-key mask, its turned transparency image and
// the coverage mask of its turned copy. The caller deletes it.
HIMAGE KIMGetImageTransparentImage(HIMAGE image);
