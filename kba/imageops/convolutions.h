// SPDX-License-Identifier: GPL-3.0-or-later
// The 3 x 3 integer convolution of pictures over a rectangle.
#pragma once

#include "kba/kim_codecs.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// Each byte of the destination's pixels inside the rectangle (picture coordinates, y downwards,
// edges included, cut to both pictures) becomes the sum of the kernel (three rows of three,
// the first row over the row above) times the source's neighbourhood, divided by the divisor,
// rounded to nearest, plus the bias of its channel (blue, green and red bytes take blueBias,
// greenBias and redBias; 8-bit pixels redBias; a fourth byte 0), clamped to 0..255.
// Neighbours outside the picture by the border mode: 0 wrap round, 2 black, any other the
// nearest edge pixel. 8, 24 and 32 bits per pixel; pictures with 16-bit channels and pictures
// that differ in depth are left alone. The callback hears (row, rows) before every 64th row
// and (rows, rows) at the end; a negative answer stops. Source and destination may be one.
void KimConvolve3x3(HIMAGE source, HIMAGE destination, RECT rect, const int kernel[3][3], int redBias, int greenBias,
                    int blueBias, float divisor, int borderMode, KimProgressCallback callback, void* user);
