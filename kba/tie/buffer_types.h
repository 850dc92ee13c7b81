// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel formats and buffer descriptors (kba/tie_buffer_types.h), and the engine's checks and
// makers of descriptors.
#pragma once

#include "kba/tie_buffer_types.h"
#include "platform/win/types.h"

// A caller's buffer that can be read or written: pixels, a positive size and a region (inclusive,
// not inverted) inside it.
bool TIEIsUsableBuffer(const STIEImageDataBufferEx* buffer);
// A descriptor of width × height pixels at `data` whose region is all of them, placed at
// `position` of an image.
STIEImageDataBufferEx TIEDescribeBuffer(void* data, int stride, int width, int height, TIEImageBufferType type,
                                        POINT position);
