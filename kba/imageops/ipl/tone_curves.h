// SPDX-License-Identifier: GPL-3.0-or-later
// Tone curves and the colour transform of pictures, in place: one curve (black point, scale,
// power, optionally restricted to the shadows or the highlights) with a gain per channel
// applied as lookup tables, and fading towards white or black, inversion and the grey plate
// of one printing ink. The layer's contrast stretch looks each channel up in its own table.
#pragma once

#include <cstdint>

#include "kba/imageops/ipl/ipl_image.h"
#include "kba/kim.h"

// The lookup table of one channel: a sample v with key[k] <= v < key[k + 1] becomes value[k].
struct IplLUT {
  int32_t num;            // keys, at least 2
  int32_t* key;           // num ascending keys from 0 up to 256 (8 bits) or 65536 (16 bits)
  int32_t* value;         // num - 1 values
  int32_t* factor;        // num - 1 entries, carried only
  int32_t interpolation;  // carried only
};

// Looks each channel up in its table (lut[channel], blue first in memory order); refusals are
// reported under "iplContrastStretch" and change nothing.
void iplContrastStretch(IplImage* srcImage, IplImage* dstImage, IplLUT** lut);

// 24- or 48-bit pictures: level i becomes h = c w + (1 - w) i with the curve
// c = full x ((i - blackPoint) x scale)^power (0 at or below the black point) and the weight w
// (1 with both flags, the squared distance from the middle on the chosen side otherwise),
// then h x the channel's gain, clamped. At least one flag must be set. 1 done; 0 for another
// depth, no flag or no memory; -1 for a null picture.
int IPLColorsGammaContrast(HIMAGE image, double redGain, double greenGain, double blueGain, double power,
                           int blackPoint, double scale, int highlights, int shadows);
// 24-bit pictures: amount -1..1 fades towards black (negative) or white (positive), invert
// makes a negative, mode 2, 3, 4 or any other but 1 gives the grey plate of cyan, magenta,
// yellow or black. 1 done, 0 refused or failed.
int IPLTransformColor(HIMAGE image, float amount, int invert, int mode);
