// SPDX-License-Identifier: GPL-3.0-or-later
// The image steps of batch conversion that change a picture's size: resizing by one of twelve
// rules (fit, a side, an exact size, a pixel count, per cents, cover with a crop), a new
// canvas with the picture placed by an anchor, and the rectangle of a one-bit mask set to a
// value. Rectangles are in picture coordinates with every edge included; colours are COLORREF
// values. Statuses (also stored as the thread's error code): 0, -1 a temporary or conversion
// that failed, -3 a bad argument, -5 rule 5.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "platform/win/types.h"

// Rules of KimConvertResize: 0 and above 11 keep the size; 1 fit inside; 2 width; 3 height;
// 4 exact; 5 refused; 6 pixel count; 7 per cents; 8 shorter side, cropped; 9 width, height
// cropped; 10 height, width cropped; 11 cover, cropped.
//
// `width` and `height` go in as the request and come back as the output (the crop's size for
// the cropping rules). Without a destination only the size is computed; with one the source
// is resized into it (the destination of the source's depth for alpha; else 24 or 48 bits)
// with the interpolation code of IPLResize and the crop aligned by `alignment` (bits 0-1: 1
// top, 2 bottom, else centred; bits 2-3: 1 left, 2 right, else centred). `alpha` resizes
// pictures of 16 bits or 8 bits and less as one channel. 1 done, 0 failed.
int KimConvertResize(HIMAGE source, HIMAGE destination, uint32_t& width, uint32_t& height, uint32_t mode,
                     uint32_t interpolation, uint32_t alignment, int alpha);
// The same, the source's transparency resized alongside and attached to the destination.
int KimConvertResizeTransparent(HIMAGE source, HIMAGE destination, uint32_t& width, uint32_t& height, uint32_t mode,
                                uint32_t interpolation, uint32_t alignment, int alpha);
// The status form of KimConvertResize.
int KimConvertResizeCore(HIMAGE source, HIMAGE destination, uint32_t& width, uint32_t& height, uint32_t mode,
                         uint32_t interpolation, uint32_t alignment, int alpha);
// Resamples the whole source to width x height into the destination, cut to crop_width x
// crop_height by the alignment when both are non-zero: a status.
int KimResizeInto(HIMAGE source, HIMAGE destination, uint32_t width, uint32_t height, uint32_t crop_width,
                  uint32_t crop_height, uint32_t interpolation, uint32_t alignment, int alpha);

// A new picture of width x height of the image's depth (and palette) filled with the colour,
// the image placed by the anchor (0 centre, 1 top left, 2 top centre, 3 top right, 4 bottom
// left, 5 bottom centre, 6 bottom right, 7 middle left, 8 middle right, others top left) and
// cut where it does not fit; 0 on failure.
HIMAGE KimConvertResizeCanvas(HIMAGE image, int width, int height, uint32_t colour, uint32_t anchor);

// Sets the pixels of the rectangle of a one-bit mask to the value (0 or 1); 0 for a null mask
// or a rectangle that leaves it, else 1.
int KimFillRectMask(HIMAGE mask, RECT rectangle, int value);
