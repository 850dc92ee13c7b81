// SPDX-License-Identifier: GPL-3.0-or-later
// Exposure corrections of 24- and 48-bit images in place, with curves taken from the image's own
// histogram, limited to highlights, shadows or both and blended with the identity by a strength
// in percent. darkFraction in 0..1 leaves 24-bit pixels whose luminance is at or below that
// fraction of 256 alone (else 0.06).
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Luminance curves: mode 1 the histogram stretched between the black and white points, mode 7 a
// logarithmic lift, other modes the stretch pulled back towards the identity where it would move
// a level far. 1 done; 0 when both flags are 0, the image is refused, its black and white points
// lie closer than 16 levels (nothing to stretch), the progress answered negative (rows done stay
// changed), or for mode 6 (the automatic tone pass is not part of this build yet).
extern "C" KBA_API int KimAIPEnhanceExposure(HIMAGE image, int highlights, int shadows, int strength,
                                             double darkFraction, int mode, KimProgressCallback progress, void* user);
// One curve per colour channel from its own histogram (black pixels left out): type 1 stretched,
// other types pulled back towards the identity. 1 done; 0 refused or stopped.
extern "C" KBA_API int KimAIPEnhanceExposureRGB(HIMAGE image, int highlights, int shadows, int strength,
                                                double darkFraction, int type, KimProgressCallback progress,
                                                void* user);
