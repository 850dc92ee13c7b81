// SPDX-License-Identifier: GPL-3.0-or-later
// Multiplication of IPL images scaled by the full sample value (255 or 65535 acts as 1.0).
#pragma once

#include "kba/imageops/ipl/ipl_image.h"

// dst = src x value / full scale, value clamped to the depth's range; src and dst may be one
// header. Refusals are reported; images with a mask are left alone without a report.
void iplMultiplySScale(IplImage* source, IplImage* destination, int value);
// dst = a x b / full scale, pixel by pixel.
void iplMultiplyScale(IplImage* first, IplImage* second, IplImage* destination);
