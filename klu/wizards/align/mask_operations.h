// SPDX-License-Identifier: GPL-3.0-or-later
// The pixel operations that the multi-image wizards build their previews and masks with, on
// 24-bit images of equal size. A mask is read from the first byte of each pixel (blue, the
// first stored channel); the masks made here are grey, all three bytes equal.
#pragma once

#include "kba/kim.h"

// A new grey image of a's size whose value is |dB| + |dG| + |dR| of the two images, capped at 255;
// 0 when it cannot be made.
HIMAGE DifferenceImage(HIMAGE a, HIMAGE b);

// Each pixel white when its first byte is at least the threshold, else black.
void ThresholdMask(HIMAGE image, int threshold);

// Each pixel v (first byte) becomes grey 255 - T[255 - v], T[0] = 0 and
// T[k] = int(255 (k / 255)^(1 / x) + 0.5): below 1 the mask grows and its edges harden.
void SoftenMask(HIMAGE image, double x);

// Every channel of the destination becomes (source a + destination (255 - a)) / 255 in integers,
// with a = level without a mask, else (m level) / 255 of the mask's first byte m, or level minus
// that when inverted. Walks the destination's rows and columns.
void BlendImagesByMask(HIMAGE destination, HIMAGE source, HIMAGE mask, int level, bool invert);

// The support library's plain blur of the radius from one image into another of its size.
bool BlurImage(HIMAGE source, HIMAGE destination, double radius);

// The photo as a 24-bit image of the size: the photo itself when it already is one; else a new
// image, the photo deleted. 0 when a step fails (the photo deleted too).
HIMAGE Fitted24Bits(HIMAGE photo, int width, int height);
