// SPDX-License-Identifier: GPL-3.0-or-later
// The integer-kernel convolutions of pictures and the Sobel edge detector.
#pragma once

#include "kba/kim_codecs.h"
#include "kba/kim.h"
#include "kba/kim_convolutions.h"
#include "platform/win/types.h"

// As KimConvolve3x3 with a 7 x 7 kernel, every pixel rounded toward zero; the callback hears
// (row, rows) before every row, with no closing report.
void KimConvolve7x7(HIMAGE source, HIMAGE destination, RECT rect, const int kernel[7][7], int redBias, int greenBias,
                    int blueBias, float divisor, int borderMode, KimProgressCallback callback, void* user);

// The whole-picture 3 x 3 convolution of 24-bit pictures of one size, top row first: edge pixels
// repeat beyond the picture, the sum is divided in integers (toward zero) and the bias added,
// clamped to 0..255. The first form adds one bias to every channel and reports (row, height)
// before every row (a negative answer stops); the second takes a bias per channel. Other depths,
// sizes that differ and divisor 0 are left alone.
void KimConvolve3x3Ver2(HIMAGE source, HIMAGE destination, const int kernel[3][3], int bias, int divisor,
                        KimProgressCallback callback, void* user);
void KimConvolve3x3Ver2(HIMAGE source, HIMAGE destination, const int kernel[3][3], int redBias, int greenBias,
                        int blueBias, int divisor);

