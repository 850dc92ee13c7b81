// SPDX-License-Identifier: GPL-3.0-or-later
// The forward two-dimensional Fourier transform of a real IPL image (8-bit, 16-bit or float
// samples) into a float image in the packed real-complex layout of the image primitives, one
// transform per channel over the common region. Flags: 1 forward, 2 inverse (not provided:
// refused with -50), 16 and 32 two options that exclude each other, 128 return at once.
// Refusals are reported under "iplRealFft2D" and leave the destination unchanged.
#pragma once

#include "kba/imageops/ipl/ipl_image.h"
#include "platform/ipp/ippi_fft.h"

// A transform prepared for one size: used when its orders match the image's.
struct IplFftPrepared {
  IppiFFTSpec_R_32f* spec;
  int orderX;
  int orderY;
  int bufferSize;
};

void iplRealFft2D(IplImage* srcImage, IplImage* dstImage, int flags, IplFftPrepared* prepared);
