// SPDX-License-Identifier: GPL-3.0-or-later
// Correction (or addition) of barrel and pincushion distortion by one radial coefficient.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_fills.h"

// A new image (the caller deletes it) in which each pixel at offset d from the centre
// (width / 2, height / 2 in stored rows) is drawn from the source at d x (k (r / half-diagonal)^2
// + 1 - k): k > 0 magnifies the middle, k < 0 shrinks it, corners stay. Quality 0 takes the
// nearest pixel, 1 interpolates bilinearly, others bicubically on all cores. Pixels drawn from
// outside the source are 254 per 8-bit channel (65278 per 16-bit one); `autoCrop` cuts them
// off with one more pixel on each side. 8-, 16-, 24- and 48-bit sources; others give a uniform
// image of 0xFE bytes. k = 0 gives a copy. Progress (1, 0, steps) at the start, (0, 0, 0)
// every tenth row (a negative answer stops: the rows not done keep the fill), (steps, 0, 0) at
// the end. 0 when the result cannot be made or k is not a number.
extern "C" KBA_API HIMAGE KIMBarrelDistortion(HIMAGE source, double k, int quality, int autoCrop,
                                              KimProgressCallbackEx progress, void* user);
