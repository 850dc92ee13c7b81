// SPDX-License-Identifier: GPL-3.0-or-later
// Resizing of pictures into pictures: the whole source or a rectangle of it, alpha images, and
// a resized copy that keeps its transparency.
//
// Modes: 0 nearest neighbour, 1 linear, 2 cubic, 3 supersampling (only when the picture shrinks
// both ways: the same size copies by nearest neighbour, growing uses cubic), 10 and up the
// filters' high-quality resampler, any other value linear. 16 or-ed into a mode asks for smooth
// edges. The row-step and region arguments count rows from the bottom of the picture, as the
// pixels lie in memory. Results: 1 done, 0 refused.
#pragma once

#include "kba/image_scaling.h"
#include "kba/kim.h"
#include "platform/win/types.h"

// Resamples the source's bottom-left source_width x source_height into the destination's
// bottom-left destination_width x destination_height at the scale of the whole pictures. Both
// have 8, 16, 24 or 48 bits per pixel, the same depth, and pixels; each size lies between 1
// and its picture's. `transfer` copies the source's extended data afterwards.
int IPLResize(HIMAGE source, HIMAGE destination, int destination_width, int source_width, int destination_height,
              int source_height, int mode, int transfer);
// The whole source into the destination's bottom-left width x height, for pictures and alpha
// images, and a rectangle of the source into the whole destination: kba/image_scaling.h.
// As IPLResize, for one-channel alpha images (8 or 16 bits per pixel), without transfer.
int IPLResizeAlpha(HIMAGE source, HIMAGE destination, int destination_width, int source_width,
                   int destination_height, int source_height, int mode);
// A new picture of width x height with the image's transparency resized alongside (colours
// premultiplied by the opacity while they are resampled, so no dark fringe appears); palette
// images other than grey come back in true colour. 0 on failure.
HIMAGE IPLResizeTransparent(HIMAGE image, int width, int height, int mode);
