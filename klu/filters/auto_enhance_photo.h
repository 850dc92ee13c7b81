// SPDX-License-Identifier: GPL-3.0-or-later
// The one-step automatic enhancement of a photo: the automatic correction's sequence (local
// contrast, levels from the histogram's clip points, a slight saturation boost, noise reduction
// and sharpening, each switched by the photo's metadata) with the correction on and no progress.
#pragma once

#include "kba/kim.h"

// Writes the enhanced picture of `source` into `destination`, an image of the source's size and
// depth; a destination of another size or depth is left as it is. Answers 0.
int AutoEnhancePhoto(HIMAGE source, HIMAGE destination);
