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

// The largest half-size the design takes: its system of (2a + 1)^2 unknowns keeps its element
// count within 32 bits.
constexpr unsigned kLargestSharpenHalfSize = 107;

// Designs a (2a + 1) x (2a + 1) sharpening kernel (a = halfSize, 0 as 1) that undoes a Gaussian
// (falling to one half at gaussRadius, scaled to sum gaussAmount, 1 when not positive) combined
// with a disc of discRadius or, with `motion`, a streak at `angle` degrees (scaled to sum
// discAmount, 1 when 0): the least-squares inverse of the blur, weighted by correlation^distance,
// with `noise` added to the normal equations' diagonal. The kernel sums to 1; the caller frees it
// with KimDelete. Progress hears (1..7, 7). Null when the system is singular, the half-size exceeds
// kLargestSharpenHalfSize or memory runs out.
extern "C" KBA_API float* KimComputeSharpenMatrix(unsigned halfSize, float gaussRadius, float gaussAmount,
                                                  float discRadius, float discAmount, int motion, float angle,
                                                  float correlation, float noise, KimProgressCallback progress,
                                                  void* user);
