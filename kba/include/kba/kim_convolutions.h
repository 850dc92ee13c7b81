// SPDX-License-Identifier: GPL-3.0-or-later
// The integer-kernel convolutions of pictures, the Sobel edge detector and the 5 x 5 float
// kernel.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "platform/win/types.h"

// Each byte of the destination's pixels inside the rectangle (picture coordinates, y downwards,
// edges included, cut to both pictures) becomes the sum of the kernel (three rows of three,
// the first row over the row above) times the source's neighbourhood, divided by the divisor,
// rounded to nearest, plus the bias of its channel (blue, green and red bytes take blueBias,
// greenBias and redBias; 8-bit pixels redBias; a fourth byte 0), clamped to 0..255. Pixels one
// or more inside the rectangle round to nearest (ties to even), those on its edge toward zero.
// Neighbours outside the picture by the border mode: 0 wrap round, 2 black, any other the
// nearest edge pixel. 8, 24 and 32 bits per pixel; pictures with 16-bit channels and pictures
// that differ in depth are left alone. The callback hears (row, rows) before every 64th row
// and (rows, rows) at the end; a negative answer stops. Source and destination may be one.
KBA_API void KimConvolve3x3(HIMAGE source, HIMAGE destination, RECT rect, const int kernel[3][3], int redBias,
                            int greenBias, int blueBias, float divisor, int borderMode, KimProgressCallback callback,
                            void* user);
// Sobel edges over the rectangle (as KimConvolve3x3's): each byte becomes the gradient magnitude
// m (truncated) times 10 / strength, in 64-bit arithmetic, limited to 255. 8, 24 and 32 bits;
// strengths that are not positive numbers are refused. Reports (row, rows) before every 64th row.
KBA_API void Edge(HIMAGE source, HIMAGE destination, RECT rect, float strength, int borderMode,
                  KimProgressCallback callback, void* user);
// Each channel of the destination's pixels inside the rectangle (picture coordinates, edges
// included, cut to the pictures) becomes Σ kernel × source neighbourhood / scale + offset,
// rounded half away from zero and limited to the channel's range. kernel[r][c] weighs the
// pixel c - 2 columns along and r - 2 scan lines up (rows lie bottom-up in memory, so row 0 is
// two picture rows below). The rectangle stands for the whole picture: its edge lines and
// pixels repeat beyond it. 24- or 48-bit pictures of one size and depth (48 bits: the offset in
// 8-bit units, times 257); scale 0 counts as 1. The callback hears (line, lines) before every
// 32nd line and cannot stop the pass. Source and destination may be one.
KBA_API void KimConvolve5x5(HIMAGE source, HIMAGE destination, RECT rect, const float kernel[5][5], float offset,
                            float scale, KimProgressCallback progress, void* user);
