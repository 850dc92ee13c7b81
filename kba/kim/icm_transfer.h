// SPDX-License-Identifier: GPL-3.0-or-later
// Copying the colour-space code and the ICC profile of one image onto another.
#pragma once

// The destination gets the source's colour-space code and a copy of its profile (none when
// the source has none). 1 on success; 0 for null, invalid or identical images, or when the
// profile cannot be copied (the destination is then left without one).
#include "kba/kim_icm.h"
