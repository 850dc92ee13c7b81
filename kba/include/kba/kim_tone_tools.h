// SPDX-License-Identifier: GPL-3.0-or-later
// Tools on 24-bit pixels (48-bit where said): deinterlacing video frames, lookup-table tone
// curves, YIQ and the transfer of luminosity from one picture to another, and film grain.
// Progress goes to the second callback form: (1, 0, range) and (0, 0, range) at the start, one
// (0, step, range) per step and (range, 0, 0) at the end.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_fills.h"

// A new 24-bit picture with one field kept and the other rebuilt by `method`: 0 adaptive (only
// pixels that comb against both neighbours, by more than threshold squared, become their
// average; by luma with `useLuma`), 1 blend of both fields' interpolations, 2 interpolate,
// 3 double the kept lines, 4 half size, 5 swap line pairs; other methods give black.
// `preserveOdd` keeps the first, third, fifth... line. Other depths are converted to 24 bits
// first. 0 when the result cannot be made.
KBA_API HIMAGE KIMDeinterlace(HIMAGE source, int method, int preserveOdd, int threshold, int useLuma,
                              KimProgressCallbackEx progress, void* user);
// Red, green and blue through their tables and then all three through the master table (each
// 256 entries, or 65536 for 48-bit images, and each may be null) into a destination of the
// source's depth and size; with no table at all the pixels are copied.
KBA_API void KIMModifyImageUsingTables(HIMAGE source, HIMAGE destination, BYTE* master, BYTE* red, BYTE* green,
                                       BYTE* blue, KimProgressCallbackEx progress, void* user);
KBA_API void KIMModifyImageUsingTables(HIMAGE source, HIMAGE destination, WORD* master, WORD* red, WORD* green,
                                       WORD* blue, KimProgressCallbackEx progress, void* user);
// A new 24-bit picture through the tables, or a full copy when none is given; 0 for a source of
// another depth with tables.
KBA_API HIMAGE KIMModifyImageUsingTables(HIMAGE source, BYTE* master, BYTE* red, BYTE* green, BYTE* blue,
                                         KimProgressCallbackEx progress, void* user);
// YIQ of red, green and blue in the caller's scale, and back.
KBA_API void RGB2YIQ(double& r, double& g, double& b, double& y, double& i, double& q);
KBA_API void YIQ2RGB(double& y, double& i, double& q, double& r, double& g, double& b);
// The target keeps its I and Q and takes Y from the luminosity source: both 24 or both 48 bits
// of one size. 1 changed, 0 refused.
extern "C" KBA_API int TransferLuminosity(HIMAGE luminositySource, HIMAGE target);
// A new 24-bit picture with film grain of `cell`-pixel squares, interpolated between the
// squares' corners, of at most amount x 127 / 100 levels, one grain for all channels or one
// each (`colour`). The same input gives the same grain. Amount 0 answers a full copy; a cell
// below 1 or a missing source answers 0; other depths are converted to 24 bits first. A
// negative progress answer leaves the rows after it black.
KBA_API HIMAGE KIMAddGrain(HIMAGE source, int cell, int amount, int colour, KimProgressCallbackEx progress, void* user);
