// SPDX-License-Identifier: GPL-3.0-or-later
// Two 3 x 3 median filters of the develop post-processing, for three-channel images of 8 or
// 16 bits per channel (24 or 48 bits per pixel) holding lightness in channel 0 and the two
// colour axes in channels 1 and 2. Both work in place from copies of three rows, so every
// output comes from unfiltered values; the outer columns never change and the first and last
// rows stand in for their missing neighbour rows.
#pragma once

#include "kba/kim.h"

namespace kdrk {

// Smooths lightness noise without flattening edges: channel 0 takes the median of its 3 x 3
// neighbourhood when the median lies on the same side of the neighbourhood's mean as the
// pixel itself. Nothing for other depths or an image narrower or lower than 3 pixels.
void SoftMedian3x3(HIMAGE image);

// A plain 3 x 3 median of channels 1 and 2, which removes coloured speckles and demosaicing
// artifacts. 16-bit images are split into at most four bands of rows, each filtered on a
// thread of its own; the rows just outside a band are read as they were before any band
// started.
void RemoveArtifacts(HIMAGE image);

// The same for rows first_row .. first_row + rows - 1 (cut at the image's bottom) on the
// calling thread. Nothing for other depths, an image below 3 x 3, a first row outside the
// image or a row count below 0 or above the height.
void RemoveArtifactsBand(HIMAGE image, int first_row, int rows);

}  // namespace kdrk
