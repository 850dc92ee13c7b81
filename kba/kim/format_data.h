// SPDX-License-Identifier: GPL-3.0-or-later
// The colour table of an image's DIB section and the stored save settings of an image.
#pragma once

#include "kba/kim.h"

// Copies the colour table of an image of up to 8 bits per pixel from its header into its DIB
// section; images without a DIB section are left alone.
void KIMFillDIBColorTable(HIMAGE image);
// Copies the six stored save settings from source to target; 1 on success, 0 for null,
// invalid or identical images.
int KimTransferFormatData(HIMAGE source, HIMAGE target);
