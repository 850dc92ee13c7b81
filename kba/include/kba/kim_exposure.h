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
// logarithmic lift, mode 6 the tone pass of the automatic enhancement (24 bits only; an image
// under 24 x 24 pixels is left as it is, answering 1), other modes the stretch pulled back
// towards the identity where it would move a level far. 1 done; 0 when both flags are 0, the
// image is refused, its black and white points lie closer than 16 levels (nothing to stretch),
// or the progress answered negative (rows done stay changed; mode 6 is never stopped).
extern "C" KBA_API int KimAIPEnhanceExposure(HIMAGE image, int highlights, int shadows, int strength,
                                             double darkFraction, int mode, KimProgressCallback progress, void* user);
// One curve per colour channel from its own histogram (black pixels left out): type 1 stretched,
// other types pulled back towards the identity. 1 done; 0 refused or stopped.
extern "C" KBA_API int KimAIPEnhanceExposureRGB(HIMAGE image, int highlights, int shadows, int strength,
                                                double darkFraction, int type, KimProgressCallback progress,
                                                void* user);

// The one-click enhancement of a 24- or 48-bit image in place: an analysis of its tones and of
// the colour cast of its bright pixels, then (with correctColour) a colour matrix chosen by the
// cast found, and a tone curve chosen by how the tones spread. Strength 100, every tone. 1 done;
// 0 for a null or refused image or one under 24 x 24 pixels. Progress hears one phase per pass;
// its answers never stop the passes.
extern "C" KBA_API int KimAIPAutoEnhance(HIMAGE image, int correctColour, KimProgressCallback progress, void* user);
// The same with the strength in percent, the tones limited to highlights, shadows or both, and
// type -1 (the tone curve the analysis chose) or 0 to 3 (one of the four curves forced); 0 also
// when both tone flags are 0.
extern "C" KBA_API int KimAIPEnhanceExposureEx(HIMAGE image, int highlights, int shadows, int correctColour,
                                               int strength, int type, KimProgressCallback progress, void* user);
