// SPDX-License-Identifier: GPL-3.0-or-later
// Linear ProPhoto RGB to and from a 16-bit Lab encoding for work that treats luminance and
// colour apart: L = L* x 512, a = a* x 128 + 32768, b = b* x 128 + 32768, relative to a white of
// X = Y = Z = full scale (so ProPhoto white has a* near -6 and b* near +12.4; the way back undoes
// it). Both take two 48-bit images of one size (the same image converts in place); anything else
// does nothing.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"

extern "C" KBA_API void KimAIPLinearProPhotoRGB2LAB(HIMAGE source, HIMAGE destination);
extern "C" KBA_API void KimAIPLAB2LinearProPhotoRGB(HIMAGE source, HIMAGE destination);
