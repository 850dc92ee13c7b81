// SPDX-License-Identifier: GPL-3.0-or-later
// The healing solve: fits cloned pixels to the colour and light of the place they are cloned
// to. The ratio destination / source is relaxed inside the stroke mask until it is harmonic
// (each value the mean of its four neighbours) with the values outside held fixed, and the
// source is multiplied by it: inside the stroke the source's texture stays, at its edge it
// meets the destination.
#pragma once

#include "kba/tie/buffer_types.h"

// All buffers are whole buffers of the same width and height (their regions are not looked at;
// buffers of other sizes are not healed). The destination (0x801, 0x803, 0x1001 or 0x1003) is
// used as working memory; its alpha (0x801) may be absent (null or no pixels); the source has
// the destination's type; the mask is 0x801 (inside where not 0). The output, of the
// destination's type, may be the source buffer. Other types are not healed.
void TIEHeal(STIEImageDataBufferEx* output, STIEImageDataBufferEx* destination,
             const STIEImageDataBufferEx* destinationAlpha, const STIEImageDataBufferEx* source,
             const STIEImageDataBufferEx* mask);
