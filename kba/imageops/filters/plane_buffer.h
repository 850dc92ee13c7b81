// SPDX-License-Identifier: GPL-3.0-or-later
// The plane buffers a filter plug-in reads and writes: a rectangle of an image (rows from the
// top of the rectangle down) holding, per pixel, the samples of the planes asked for side by
// side in plane order (0 red, 1 green, 2 blue), one byte or one 16-bit value each, rows without
// padding. The images hold blue, green, red pixels, bottom row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "kba/kim.h"
#include "kba/kpi_filter_record.h"

// One buffer the filter asked for, with the request it was filled for. Its block is kept for
// the next request that fits in it: a filter walking an image in tiles asks for many of one size.
struct PlaneBuffer {
  KPIRect rect{};
  int16_t lo = 0, hi = 0;
  int32_t rate = 0;
  bool filled = false;
  std::unique_ptr<uint8_t[]> bytes;
  size_t capacity = 0;
  int32_t rowBytes = 0;
};

// Sample of plane p (0 red, 1 green, 2 blue) of picture pixel (x, y), y from the top.
uint8_t* PlaneAt(HIMAGE image, int x, int y, int plane, int valueBytes);

// The bytes of one row of a buffer for the request, or -1 when the request is not one a buffer
// can hold (planes outside 0 to 2, a rectangle turned over or too large).
int64_t PlaneRowBytes(const KPIRect& r, int lo, int hi, int valueBytes);

// Fills the buffer with the planes lo to hi of the rectangle `r`, read from the image from
// picture pixel (originX, originY) on; samples of pixels outside the image are 0. False when
// the request is not one a buffer can hold or memory is short.
bool FillPlaneBuffer(PlaneBuffer& buffer, HIMAGE image, const KPIRect& r, int lo, int hi, int valueBytes, int originX,
                     int originY);

// Stores the buffer's planes into the image at the buffer's rectangle, where the pixel lies
// inside the image and, when a mask (8 bits, the image's size) is given, its byte is not 0.
void WritePlaneBuffer(const PlaneBuffer& buffer, HIMAGE image, HIMAGE mask, int valueBytes);
