// SPDX-License-Identifier: GPL-3.0-or-later
// The luma, hue and saturation picture of clarity: a 48-bit image whose three 16-bit channels
// hold luma (0.299 R + 0.587 G + 0.114 B), hexcone hue over 6 and saturation, each of 0..1 as
// 0..65535.
#pragma once

#include "kba/kim.h"

// A 24- or 48-bit image into the luma-hue-saturation picture of its size, and back; 0 when
// either is missing, the picture is not 48 bits or the sizes differ. Rows run in parallel.
int AIPToLumaHueSat(HIMAGE image, HIMAGE lhs);
int AIPFromLumaHueSat(HIMAGE lhs, HIMAGE image);
// The colour of hue h and saturation s whose luma is y (all 0..1) as red, green, blue in 0..1;
// a luma the hue cannot reach at that saturation keeps the largest channel at 1 and gives up
// saturation.
void AIPLumaHueSatToRGB(float h, float s, float y, float rgb[3]);
