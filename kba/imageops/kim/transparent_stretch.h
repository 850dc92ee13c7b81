// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a picture scaled into a rectangle of a 24- or 48-bit bitmap given as a header and
// pixels, or into an image; both are exported (kba/transparent_blits.h, where the masks,
// weights and separations are described).
#pragma once

#include "kba/kim.h"
#include "kba/transparent_blits.h"
#include "platform/win/types.h"
