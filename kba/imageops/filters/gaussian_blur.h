// SPDX-License-Identifier: GPL-3.0-or-later
// The Gaussian blur: a truncated Gaussian run as two separable passes over 8-, 16-, 24- and
// 48-bit images.
#pragma once

#include <cmath>
#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_blur.h"
#include "kba/kim_codecs.h"

// A filtered value rounded to the nearest sample, ties to even, saturated; not-a-number gives 0.
// Between 0 and the top, adding and taking away 2^23 rounds as nearbyint does (floats from 2^23
// on are whole numbers), without a library call, so that the loops calling it vectorise.
template <typename Sample>
Sample RoundedSample(float value) {
  constexpr float kTop = static_cast<float>(static_cast<Sample>(~Sample{0}));
  constexpr float kWhole = 8388608.0f;
  static_assert(kTop < kWhole);
  if (!(value > 0)) return 0;
  if (value >= kTop) return static_cast<Sample>(kTop);
  return static_cast<Sample>((value + kWhole) - kWhole);
}

// The job of one blur. The half kernel: weights[0] is the centre, weights[i] the weight at
// distance i; `taps` entries are used, so the full kernel has 2 x taps - 1 taps.
struct CGaussianBlur {
  HIMAGE source = 0;
  HIMAGE destination = 0;
  double sigma = 0;
  int32_t width = 0, height = 0;
  uint32_t bytesPerPixel = 0;
  float weights[129] = {};
  uint32_t taps = 0;

  // 1 when both images exist and agree in size and depth, at 8, 16, 24 or 48 bits; else 0.
  int Init(HIMAGE sourceImage, HIMAGE destinationImage, double sigmaValue);
  // The normalised half kernel, cut where a weight beyond distance 2 falls below 0.2 and at 128
  // taps. A sigma of 0 keeps only the centre, so the blur copies.
  void MakeKernel();
  // Both passes: horizontal from the source into the destination, then vertical in place.
  // Edges repeat the border pixels. False when a buffer could not be had (the destination then
  // holds what was written).
  // Wide kernels on large images run in the frequency domain (gaussian_fft.h), the rest directly.
  bool Run(KimProgressCallback progress, void* user);
  // The direct passes with the kernel made, on all threads.
  bool RunDirect(KimProgressCallback progress, void* user);
};

// KimGaussianBlur, which runs such a job, is declared in kba/kim_blur.h.
