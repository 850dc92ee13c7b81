// SPDX-License-Identifier: GPL-3.0-or-later
// Sharpening with a designed square kernel.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Filters the whole source into `destination` (another image of the same size and depth: 8, 24,
// 32 or 48 bits; every channel, a fourth included) with a size x size kernel, row after row:
// kernel row r weighs the scan line r - n above the pixel (n = (size - 1) / 2; rows lie
// bottom-up, so row 0 is n picture rows below), column c the pixel c - n along. Outside the
// picture each coordinate is clamped into it. Sums clamp to the channel's range and truncate.
// Progress hears (line, height) before every 32nd scan line; a negative answer leaves the lines
// from there unchanged. Missing or equal images, other sizes or depths, no kernel, size 0 or above
// 65535 are left alone.
extern "C" KBA_API void KimMatrixSharpen(HIMAGE source, HIMAGE destination, const float* kernel, unsigned size,
                                         KimProgressCallback progress, void* user);
