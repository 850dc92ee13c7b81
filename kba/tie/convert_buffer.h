// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion of a rectangle of pixels between two different buffer formats.
#pragma once

#include "kba/export.h"

#include "kba/tie/buffer_types.h"

// Converts width × height pixels from the source into the separate destination. Integer
// colours are blue first and float colours red first; the spare fourth float of a 0x2004
// pixel is never read nor written. Equal formats, a format outside the engine's six and an
// empty rectangle convert nothing.
KBA_API void ConvertBuffer(void* source, int sourceStride, TIEImageBufferType sourceType, void* destination,
                   int destinationStride, TIEImageBufferType destinationType, int width, int height);
