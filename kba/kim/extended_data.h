// SPDX-License-Identifier: GPL-3.0-or-later
// The data an image carries beside its pixels: save settings, metadata, resolution, special
// data and colour profile, copied from image to image.
#pragma once

#include "kba/kim.h"

// Copies the resolution unit and both resolutions; 1 on success, 0 for null, invalid or
// identical images.
int KimTransferResolution(HIMAGE source, HIMAGE target);

// Runs each transfer whose skip switch is 0, in the order of the switches, and answers 1 when
// all of them succeeded (also when all are skipped); a failing transfer does not stop the
// later ones. 0 for null or identical images.
int KimTransferExtendedData(HIMAGE source, HIMAGE target, int skip_format = 0, int skip_metadata = 0,
                            int skip_resolution = 0, int skip_special_data = 0, int skip_profile = 0);
