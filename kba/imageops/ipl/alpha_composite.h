// SPDX-License-Identifier: GPL-3.0-or-later
// Porter-Duff compositing of IPL images: srcA composited with srcB into dst by one of six
// operators (0 over, 1 in, 2 out, 3 atop, 4 xor, 5 plus), with constant alphas or with the
// alphas of alpha images or of the images' own alpha channels. Mask regions of the images
// limit the pixels written. The divide mode divides the composite by its resulting alpha, so
// that a premultiplied result becomes plain colour again. dst may be the same header as srcB.
//
// Refusals are reported through the layer's error path with the function's name and the
// failed condition; nothing is written then. Images whose channel layouts cannot be
// composited (and failed work allocations) leave the destination unchanged without a report.
#pragma once

#include "kba/imageops/ipl/ipl_image.h"

// Constant alphas aA and aB on the 8-bit scale (widened for 16-bit images).
void iplAlphaCompositeC(IplImage* srcA, IplImage* srcB, IplImage* dst, int compositeType, int aA, int aB,
                        int premulAlpha, int divideMode);
// Per-pixel alphas: A's from alphaSrcA or srcA's alpha channel, B's from alphaSrcB, srcB's alpha
// channel (only when alphaSrcA is not given) or else 1 minus A's; the resulting alpha goes to
// alphaDst or dst's own alpha channel when there is one.
void iplAlphaComposite(IplImage* srcA, IplImage* srcB, IplImage* dst, int compositeType, IplImage* alphaSrcA,
                       IplImage* alphaSrcB, IplImage* alphaDst, int premulAlpha, int divideMode);

// The primitives' alpha type (0 to 11) of an operator and premultiplication; 0 for others.
int ownAlphaType(int compositeType, int premulAlpha);
// The resulting alpha (0 to 1) of constant alphas on the scale m into all four values; 1 when
// both alphas are 0.
void ownResultAlphaC(float result[4], int aA, int aB, int alphaType, float m);
// A new 8-bit copy of a 1-bit mask (set bits 255, the leftmost pixel in the high bit), or null;
// free it with iplDeallocate(IPL_IMAGE_ALL).
IplImage* ownMask1uTo8u(const IplImage* mask);
