// SPDX-License-Identifier: GPL-3.0-or-later
// Colour depth conversion of images and palette utilities: conversion into another depth with a
// palette of a chosen size, fixed entries and dithering; the nearest palette entry of a colour;
// palettes copied between images and translated between colour tables; and three small pixel
// operations (an aligned region copy, the product of two grey images, grey in 24 bits).
#pragma once

#include <cstdint>

#include "kba/imageops/kim/quantizer.h"
#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "platform/win/types.h"

// The conversion into an existing destination, `KimConvertColors`, its options and the depth
// codes are public: "kba/kim_depth.h".

// A new image of the depth (8 bits for 35), or 0.
HIMAGE KimConvertColors(HIMAGE source, HIMAGE third, unsigned long depth, KimConvertProgressCallback progress,
                        uint64_t user_data);
// 0, -1 or -3, also stored as the thread's error code.
int KimConvertColorsCore(HIMAGE source, HIMAGE destination, HIMAGE third, unsigned long depth, unsigned long flags,
                         const tagKimConvertColorsStruct* options, KimConvertProgressCallback progress,
                         uint64_t user_data);

// The lowest palette index holding the colour at the finest precision both share (low bits are
// dropped red, green, blue in turn); 0 for images above 8 bits or invalid ones.
int KIMGetNearestColorIndex(HIMAGE image, COLORREF color);
// Copies the first entries of the source's colour table (as many as the smaller palette holds):
// 1, or 0 when either has no palette.
int KIMSetNewColorPaletteFrom(HIMAGE destination, HIMAGE source);
// table[source index] = the target index of the same colour at the finest precision both
// share; each header is followed by its colour table. 1, or 0 when either has no palette.
int KIMConvertPaletteTable(BITMAPINFOHEADER* target, BITMAPINFOHEADER* source, int table[256]);
// Copies a width x height region of the first image, placed by the alignment (bits 0-1: 1 top,
// 2 bottom, else centred; bits 2-3: 1 left, 2 right, else centred), into the top-left corner of
// the second; 0 means the second's width or height. 0, -3 (bad arguments) or -5 (1 bit per pixel).
int KimPasteImageAligned(HIMAGE first, HIMAGE second, unsigned alignment, unsigned width, unsigned height);
// image = (factor x image) >> 8, pixel by pixel: 0 or -3.
int KimMultiplyGrey8(HIMAGE image, HIMAGE factor);
// Grey in 24 bits, `KIMRGB2GrayScaleRGB`, is public: "kba/kim_depth.h".
