// SPDX-License-Identifier: GPL-3.0-or-later
// The unsharp mask: its soft-threshold table and the 48-bit path (the 24-bit path is
// CAIPWorkImage::Unsharp).
#pragma once

#include <vector>

#include "kba/kim.h"
#include "kba/kim_codecs.h"

// The change for every difference d = sample - blurred in -levels..levels-1, at index
// d + levels: trunc(amount / 100 x d x (1 - exp(-(d / t)^2 / 2)) + 0.5), weight 1 when t is 0.
std::vector<int> MakeUnsharpTable(double amount, int threshold, int levels);

// The unsharp mask of a 48-bit image; the thresholds are 8-bit levels widened as t | t << 8.
// Callback answers are not looked at. 1 done, 0 refused or a working image or blur that failed.
int AIPUnsharp48(HIMAGE image, double amount, double radius, int threshold, int luminance, int gaussian,
                 KimProgressCallback progress, void* user);
