// SPDX-License-Identifier: GPL-3.0-or-later
// The engine's conversions between 24-bit images and float pictures (four floats a pixel, rows
// from the top; B, G, R or BT.601 studio-range Y, Cb, Cr in the first three, the fourth left
// alone), and the copies and resizes of a rectangle of one 24-bit image into another.
// Rectangles here have inclusive right and bottom edges.
#pragma once

#include <kba/kim.h>

#include "platform/com/hresult.h"
#include "platform/win/types.h"

// The image must be 24-bit and the buffer must hold its width x height pixels; float = byte /
// scale. Each answers 0.
int KmoConvertHIMAGEToRGBFloat(HIMAGE image, float* buffer, float scale);
int KmoConvertHIMAGEToYUVFloat(HIMAGE image, float* buffer, float scale);
// Into the existing image: byte = float x scale, cut towards zero and saturated to 0..255.
int KmoConvertRGBFloatToHIMAGE(HIMAGE image, const float* buffer, float scale);
int KmoConvertYUVFloatToHIMAGE(HIMAGE image, const float* buffer, float scale);

// Row count rows of length bytes; after each row both pointers move by their steps. 0.
int CopyRows(const BYTE* source, int source_step, BYTE* destination, int destination_step, int length, int count);
// Cuts both rectangles to their pictures, moving the matching edges of the other, so that the
// two keep equal sizes and their pixels stay in correspondence. 0.
int ClipRectPair(int source_width, int source_height, RECT& source, int destination_width, int destination_height,
                 RECT& destination);
// Copies the source rectangle of one 24-bit bottom-up pixel buffer into the destination
// rectangle of another, clipped to both: E_INVALIDARG for a missing buffer or rectangles of
// different sizes, else 0.
HRESULT CopyImageRectBits(const BYTE* source, int source_width, int source_height, const RECT& source_rect,
                          BYTE* destination, int destination_width, int destination_height,
                          const RECT& destination_rect);
// The same between two 24-bit images: E_INVALIDARG for a missing image or another depth.
HRESULT CopyImageRect(HIMAGE source, const RECT& source_rect, HIMAGE destination, const RECT& destination_rect);
// A new 24-bit image holding the rectangle of the image; 0 when it cannot be made.
HIMAGE CreateImageFromRect(HIMAGE image, const RECT& rect);
// Scales the source rectangle into the destination rectangle with the resampler's
// interpolation code: E_INVALIDARG unless both are 24-bit images and each rectangle lies in
// its image, E_OUTOFMEMORY when a working image cannot be made, E_FAIL when the resampler
// refuses; else 0.
HRESULT ResizeImageRect_OLD(HIMAGE source, const RECT* source_rect, HIMAGE destination, const RECT* destination_rect,
                            int interpolation);
HRESULT ResizeImageRect(HIMAGE source, RECT source_rect, HIMAGE destination, RECT destination_rect,
                        int interpolation);
