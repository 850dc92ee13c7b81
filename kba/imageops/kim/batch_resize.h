// SPDX-License-Identifier: GPL-3.0-or-later
// The image steps of batch conversion that change a picture's size: resizing by one of twelve
// rules (fit, a side, an exact size, a pixel count, per cents, cover with a crop), a new
// canvas with the picture placed by an anchor (both exported, kba/kim_batch_steps.h), and the
// rectangle of a one-bit mask set to a value. Rectangles are in picture coordinates with every edge included; colours are COLORREF
// values. Statuses (also stored as the thread's error code): 0, -1 a temporary or conversion
// that failed, -3 a bad argument, -5 rule 5.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_batch_steps.h"
#include "platform/win/types.h"

// The status form of KimConvertResize.
int KimConvertResizeCore(HIMAGE source, HIMAGE destination, uint32_t& width, uint32_t& height, uint32_t mode,
                         uint32_t interpolation, uint32_t alignment, int alpha);
// Resamples the whole source to width x height into the destination, cut to crop_width x
// crop_height by the alignment when both are non-zero: a status.
int KimResizeInto(HIMAGE source, HIMAGE destination, uint32_t width, uint32_t height, uint32_t crop_width,
                  uint32_t crop_height, uint32_t interpolation, uint32_t alignment, int alpha);

// Sets the pixels of the rectangle of a one-bit mask to the value (0 or 1); 0 for a null mask
// or a rectangle that leaves it, else 1.
int KimFillRectMask(HIMAGE mask, RECT rectangle, int value);
