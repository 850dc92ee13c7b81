// SPDX-License-Identifier: GPL-3.0-or-later
// A histogram record drawn as a small picture: translucent filled areas with anti-aliased
// outlines on a logarithmic scale over a background colour, with an overexposure sign.
#pragma once

#include "kba/kim.h"
#include "klu/utils/histogram.h"
#include "platform/win/types.h"

// Which histograms DrawHistogramPicture draws: 0 luminance, 1 all four, 2 the three colours,
// 3 red, 4 green, 5 blue; any other value none. A grey record draws luminance alone.
BOOL DrawHistogramPicture(const SHistogramData& data, HIMAGE picture, int displayType, COLORREF background,
                          BOOL exposureWarning);
// Counts the image (and mask) and draws it with the exposure warning on.
BOOL DrawImageHistogram(HIMAGE image, HIMAGE mask, HIMAGE picture, int displayType, COLORREF background);
