// SPDX-License-Identifier: GPL-3.0-or-later
// The Gaussian blur of wide kernels in the frequency domain: every row, then every column, is
// convolved with the truncated kernel as a circular convolution of a power-of-two length whose
// margins repeat the edge pixels, so the kept samples equal the direct passes' up to rounding.
#pragma once

#include "kba/imageops/filters/gaussian_blur.h"

// Whether `job` (its images accepted by Init) is blurred in the frequency domain: both sides
// longer than 256 pixels and a sigma above 5 at 8 and 24 bits or above 3 at 16 and 48 bits.
bool GaussianUsesFft(const CGaussianBlur& job);

// The smallest power of two at least `length`.
int FftLength(int length);

// Both passes of `job` (its kernel made) on the calling thread, reporting (line, width + height)
// before every 32nd row and column; a negative answer ends that pass. False when a line, a
// spectrum or a transform could not be had (the destination then holds what was written).
bool AIPGaussianFFT8(CGaussianBlur& job, KimProgressCallback progress, void* user);
bool AIPGaussianFFT16(CGaussianBlur& job, KimProgressCallback progress, void* user);
