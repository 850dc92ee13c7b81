// SPDX-License-Identifier: GPL-3.0-or-later
// Local contrast: the contrast mask, which compresses the tonal range against an inverted and
// blurred grey mask of the image, and clarity, which raises contrast where a pixel differs from
// its wide surroundings. Both keep hue and saturation.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// The contrast mask of a 24- or 48-bit image in place. The mask is made of maskType's value
// of every pixel, inverted (0 lightness, 1 luminance, 2 red, 3 green, 4 blue; others give an
// all-white mask) and blurred by a Gaussian of sigma `blur` when above 0. Each pixel's luminance
// moves towards its overlay with the mask by a weight running from `shadow` percent at black
// to `highlight` percent at white, then through an S-curve of `midTone` percent (negative
// flattens, 0 none). Black pixels stay. Progress hears the mask, blur and apply phases over
// the rows. 1 done; 0 for no image, another depth, a blur or mid-tone that is not a finite
// number, or a working image, table or blur that failed (image unchanged). At 48 bits a
// negative progress answer while masking answers 0 unchanged, one while applying stops there
// (rows done stay changed) and answers 1; at 24 bits the answers are not looked at. A negative
// answer during the blur leaves the image unchanged and answers 1 at both depths.
extern "C" KBA_API int KimAIPContrastMask(HIMAGE image, int shadow, int highlight, int maskType, double blur,
                                          double midTone, KimProgressCallback progress, void* user);

// Clarity of a 24- or 48-bit source into a destination of the same size and depth (may be the
// same image): every pixel's luma moves along an S-curve of `strength` (1 the full curve, 0
// none, negative flattens) by how far it differs from the mean of the 61 x 61 box around it, so
// flat areas keep their luma; hue and saturation stay. Progress is not reported and the call
// cannot be stopped. 1 done; 0 for missing or mismatched images, another depth, a strength that
// is not a finite number or a working picture that cannot be made (the destination is then
// unchanged, or, when only the blurred luma was missing, the source passed through the luma,
// hue and saturation picture).
extern "C" KBA_API int KimClarify(HIMAGE source, HIMAGE destination, double strength, KimProgressCallback progress,
                                  void* user);
