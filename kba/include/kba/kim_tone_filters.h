// SPDX-License-Identifier: GPL-3.0-or-later
// Tonal point filters: each output channel value depends only on the same channel of the same
// source pixel. The rectangle is inclusive, counted from the top and clipped to the images,
// which must have one size; the source may be its own destination. Unhandled depths and
// refused arguments leave the destination untouched.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Brightness and contrast (each -127 to 127) through per-channel tables: 8, 24 and 32 bits
// (8-bit tables, the alpha channel kept) and 48 bits (16-bit tables); source and destination
// of one depth. Contrast -127 makes every colour channel mid grey. The callback is not used.
extern "C" KBA_API void BrightnessContrast(HIMAGE source, HIMAGE destination, RECT rectangle, int brightness,
                                           int contrast, KimProgressCallback progress, void* user);
// Adds the amount to blue, green and red, clamped: 24 and 32 bits mix freely (a 32-bit
// destination keeps its alpha); on 48 bits (both images) the amount is first scaled by
// 32767 / 127 and limited to +-32767. Rows run in parallel. The callback is not used.
extern "C" KBA_API void Brightness(HIMAGE source, HIMAGE destination, RECT rectangle, int amount,
                                   KimProgressCallback progress, void* user);
// Blue, green and red replaced by 255 (v / 255)^(1 / gamma), truncated: 24 and 32 bits only,
// gamma above 0.
extern "C" KBA_API void GammaCorrection(HIMAGE source, HIMAGE destination, RECT rectangle, double gamma);
// Input levels inputBlack..inputWhite mapped to outputBlack..outputWhite through 1 / gamma
// (gamma above 0), on the channels the mask selects (4 blue, 2 green, 1 red). 24 and 32 bits
// mix freely; a 48-bit source needs a 48-bit destination, and there an output black above the
// output white gives the output white between the input levels.
extern "C" KBA_API void AdjustLevels(HIMAGE source, HIMAGE destination, RECT rectangle, int inputBlack, double gamma,
                                     int inputWhite, int outputBlack, int outputWhite, BYTE channelMask);
// An entry point kept for its callers: it writes nothing.
extern "C" KBA_API void KimFilterEngine(HIMAGE source, HIMAGE destination, RECT rectangle, double value);
