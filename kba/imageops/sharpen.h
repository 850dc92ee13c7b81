// SPDX-License-Identifier: GPL-3.0-or-later
// Sharpening of the automatic adjustments with a 3 x 3 kernel.
#pragma once

#include "kba/formats/codec_contract.h"
#include "kba/kim.h"

// Sharpens an 8-, 24- or 32-bit image in place: every sample moves away from the mean of its
// eight neighbours by `strength` times the difference (edges repeat the border pixels). Mode,
// threshold and progress are not used by this kernel. 0 for a strength of 0 (nothing done),
// an invalid image or another depth; 1 when sharpened.
int KimAIPSharpen(HIMAGE image, double strength, int mode, double threshold, KimProgressCallback progress,
                  void* user);
