// SPDX-License-Identifier: GPL-3.0-or-later
// The Photo CD access engine: a pack reader opened on an image pack keeps its level, output
// format, orientation and palette, and delivers a rectangle of the image as a packed bitmap
// (header, colour table, bottom-up rows) in a movable memory block. Every operation answers 0
// or one of the engine's codes (pcd_layout.h).
#pragma once

#include <cstdint>

#include "kba/formats/pcd_layout.h"
#include "platform/win/types.h"

struct PcdPackReader;
struct PcdPalette;

// Output formats.
constexpr int kPcdFormatGrey = 10;
constexpr int kPcdFormatRgb = 11;
constexpr int kPcdFormatYcc = 12;
constexpr int kPcdFormatPalette = 13;

// A rectangle of the oriented image: bottom and right exclusive.
struct PcdRect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
};

uint16_t PcdOpen(const char* path, PcdPackReader** reader);
uint16_t PcdClose(PcdPackReader* reader);
uint16_t PcdSetFormat(PcdPackReader* reader, int format);
uint16_t PcdSetResolution(PcdPackReader* reader, int level);
uint16_t PcdSetTransform(PcdPackReader* reader, int orientation);
uint16_t PcdGetTransform(PcdPackReader* reader, int* orientation);
uint16_t PcdGetResolutions(PcdPackReader* reader, uint32_t* mask, int* count);
// The levels of the pack whose data its files hold, whole for the stored images: a damaged or
// cut pack offers and decodes no more than that.
uint16_t PcdGetHeldLevels(PcdPackReader* reader, uint32_t* mask);
uint16_t PcdGetExtensionInfo(PcdPackReader* reader, uint32_t* mask, int* count);
uint16_t PcdGetImageRect(PcdPackReader* reader, PcdRect* rect);
uint16_t PcdGetPackInfo(PcdPackReader* reader, PcdPackInfo* info);
// Delivers the rectangle (the whole image when null) as a movable block.
uint16_t PcdLoadImage(PcdPackReader* reader, const PcdRect* rect, HGLOBAL* bitmap);
uint16_t PcdFreeDib(HGLOBAL bitmap);

// The palette object: a 3-3-2 colour cube (the only split the engine makes) with conversion
// and error diffusion switches; reference counted.
uint16_t PcdCreatePalette(const void* colours, int count, int red_bits, int green_bits, int blue_bits, bool convert,
                          bool diffusion, PcdPalette** palette);
uint16_t PcdSetPalette(PcdPackReader* reader, PcdPalette* palette);
uint16_t PcdFreePalette(PcdPalette* palette);
