// SPDX-License-Identifier: GPL-3.0-or-later
// Per-pixel arithmetic of the IPL layer: sums and differences of two images, a constant
// added, subtracted, and-ed or xor-ed, bitwise NOT, the two-level threshold and the 3 x 3
// erosion. Each operation checks its headers and reports a refusal through the layer's error
// path, leaving the destination untouched; images with a mask image are passed over. Sums and
// differences saturate to the sample range (16-bit images as unsigned samples).
#pragma once

#include "kba/imageops/ipl/ipl_image.h"

// dst = a + b (8 and 16 bits).
void iplAdd(IplImage* srcImageA, IplImage* srcImageB, IplImage* dstImage);
// dst = a - b, at least 0 (8 bits).
void iplSubtract(IplImage* srcImageA, IplImage* srcImageB, IplImage* dstImage);
// dst = a AND b (1, 8 and 16 bits).
void iplAnd(IplImage* srcImageA, IplImage* srcImageB, IplImage* dstImage);
// dst = src + value: 8 bits with the value cut to -255..255, 16 bits to -65535..65535.
void iplAddS(IplImage* srcImage, IplImage* dstImage, int value);
// dst = src - value, or value - src when fromValue is non-zero (8 bits).
void iplSubtractS(IplImage* srcImage, IplImage* dstImage, int value, int fromValue);
// dst = src AND the value's low byte (8 bits) or low 16 bits (16 bits).
void iplAndS(IplImage* srcImage, IplImage* dstImage, int value);
// dst = src XOR the value's low byte or 16 bits; one-bit rows are processed as whole bytes.
void iplXorS(IplImage* srcImage, IplImage* dstImage, int value);
// dst = NOT src.
void ownNot(IplImage* srcImage, IplImage* dstImage);
// 8-bit source: below the level the destination's lowest value, at or above it its highest
// (0 and 255; signed 8 bits -128 and 127; 16 bits 0 and 65535; signed 16 and 32 bits their
// limits); level 0 gives the highest everywhere.
void iplThreshold(IplImage* srcImage, IplImage* dstImage, int Threshold);
// Each sample becomes the least of its 3 x 3 neighbourhood (edges repeated), `iterations`
// times; one-bit images erode their set pixels.
void iplErode(IplImage* srcImage, IplImage* dstImage, int iterations);
