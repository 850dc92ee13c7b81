// SPDX-License-Identifier: GPL-3.0-or-later
// The data an image carries beside its pixels: save settings, metadata, resolution, special
// data and colour profile, copied from image to image.
#pragma once

#include "kba/kim.h"
#include "kba/kim_prepare.h"

// Copies the resolution unit and both resolutions; 1 on success, 0 for null, invalid or
// identical images.
int KimTransferResolution(HIMAGE source, HIMAGE target);

// The exported transfer (kba/kim_prepare.h); inside the library the skip switches default to
// copying everything.
int KimTransferExtendedData(HIMAGE source, HIMAGE target, int skip_format = 0, int skip_metadata = 0,
                            int skip_resolution = 0, int skip_special_data = 0, int skip_profile = 0);
