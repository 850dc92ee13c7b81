// SPDX-License-Identifier: GPL-3.0-or-later
// The difference of two images by their colour distributions, as the similarity search of
// the folder filter uses it.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"

// 0 (alike) to 1: 1 when either image is not 24 bits per pixel. Both images are sampled at
// the smaller width and height (each at most 256); for each quadrant the per-channel
// histograms of 32 levels give (sum of absolute bin differences / sum of all bins) squared,
// and the result is the mean of the four, clamped to 0..1.
extern "C" KBA_API float CompareImages(HIMAGE first, HIMAGE second);
