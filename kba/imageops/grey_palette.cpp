// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/grey_palette.h"

#include "kba/kim_effects.h"

bool KimIsGrey8(HIMAGE image) { return KbaIsGreyPaletteImage(image, 0) != 0; }
