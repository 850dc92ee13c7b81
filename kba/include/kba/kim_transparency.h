// SPDX-License-Identifier: GPL-3.0-or-later
// The transparency image attached to an image (a 1-bit mask or an 8- or 16-bit alpha image).
#pragma once

#include "kba/kim.h"

// Attaches a transparency image of 1, 8 or 16 bits per pixel (or none, for mask 0); the image
// takes over the caller's reference and gives back the one of its previous transparency
// image. 0 (the caller keeps the mask) for an invalid image, another depth or the image itself.
KBA_API int KIMSetImageTransparentEx(HIMAGE image, HIMAGE mask);
// The attached transparency image itself (no new reference), or 0.
KBA_API HIMAGE KIMGetImageTransparentImageEx(HIMAGE image);
