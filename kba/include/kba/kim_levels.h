// SPDX-License-Identifier: GPL-3.0-or-later
// The levels balance of 24- and 48-bit images, changed in place: the black point maps to black,
// the white point to white, the tones between are raised to 1 / gamma and the channels scaled
// by gains (0.5 to 1.5), optionally only in the highlights or the shadows. The points are found
// from the luminance histogram (autoLevels) or given.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// mode nonzero keeps each pixel's hue (the tones change by luminance); mode 0 maps each channel
// through its own table. darkFraction in 0..1 leaves luminances at or below that fraction alone
// (else 0.06). givenBlack and givenWhite (levels 0..255, both above 0) replace the found points
// when autoLevels is set. 1 done; 0 when there is nothing to do (gamma 1, gains 1, no
// autoLevels), for a refused image or argument, or when the progress answered negative (the
// rows done stay changed).
extern "C" KBA_API int KimAIPBalanceImageM(HIMAGE image, double gainR, double gainG, double gainB, double gamma,
                                           int autoLevels, int givenWhite, int givenBlack, int highlights,
                                           int shadows, double darkFraction, int mode, KimProgressCallback progress,
                                           void* user);
// The same with the points always found.
extern "C" KBA_API int KimAIPBalanceImage(HIMAGE image, double gainR, double gainG, double gainB, double gamma,
                                          int autoLevels, int highlights, int shadows, double darkFraction, int mode,
                                          KimProgressCallback progress, void* user);
// The black and white points of a 24-bit image (0 and 255 first); 1 accepted, 0 refused. Either
// pointer may be null.
extern "C" KBA_API int KimAIPGetBlackAndWhite(HIMAGE image, int* black, int* white);
// The 16-bit black and white levels of a 48-bit image (0 and 65535 when they cannot be found).
extern "C" KBA_API void KimAIPFindBlackWhite16(HIMAGE image, int* black, int* white);
