// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel decoding of TIFF directories: the strip, plane and tile readers that fill an image
// from the current directory of an open libtiff handle, the row converters that turn one
// decoded row into the bitmap core's layout (bottom-up rows, blue-green-red, palette indexes
// for 1- and 8-bit images, little-endian 16-bit samples), and libtiff's own RGBA rendering as
// the last resort.
//
// libtiff reports failures only through return values (its message handlers are silent), so
// none of these functions needs a setjmp boundary. Every reader answers 0 or a negative
// KbaError and stores it as the thread's last error.
#pragma once

#include <tiffio.h>

#include <cstdint>

#include "kba/formats/codec_contract.h"

// The directory fields the readers work from.
struct TiffDirectory {
  uint32_t width = 0;
  uint32_t height = 0;
  uint16_t bits = 0;           // BitsPerSample
  uint16_t samples = 1;        // SamplesPerPixel (0 taken as 1)
  uint16_t photometric = 0;
  uint16_t compression = 1;
  uint16_t planar = 1;
  uint16_t sampleFormat = 1;
  int64_t scanline = 0;        // libtiff's scanline size
  int pixelBytes = 0;          // scanline ÷ width (d)
  int highByte = 0;            // index of the most significant byte of a pixel's first sample (m)
};

// Reads the fields of the current directory.
TiffDirectory TiffCurrentDirectory(TIFF* tiff);

// One row for a converter.
struct TiffRow {
  const uint8_t* source;
  uint8_t* target;
  uint8_t* mask;               // null when the image has no mask
  int64_t pixels;
  int pixelBytes;              // d
  int bits;                    // b
  int64_t copyBytes;           // bytes that a plain copy moves
  int highByte;                // m
};
using TiffRowConverter = void (*)(const TiffRow& row);

// The converters.
void TiffRowToGrey8(const TiffRow& row);
void TiffRowGrey16Copy(const TiffRow& row);
void TiffRowRGBToBGR8(const TiffRow& row);
// 8-bit red, green, blue rows holding the horizontal predictor's differences, three bytes a pixel.
void TiffRowSumRgbDifferencesToBGR8(const TiffRow& row);
void TiffRowRGBToBGR16(const TiffRow& row);
void TiffRowRGBAToBGR8(const TiffRow& row);
void TiffRowRGBAToBGR16A16(const TiffRow& row);
void TiffRowRGBAToBGR16A8(const TiffRow& row);
void TiffRowFloatToBGR8(const TiffRow& row);
void TiffRowFloatToBGR16(const TiffRow& row);
void TiffRowYCbCrToBGR8(const TiffRow& row);
// Rows for the colour-managed conversion: C, M, Y, K of each pixel, 4 bytes a pixel (16-bit
// samples give their high byte); or CIE Lab triplets packed from the row's start in the colour
// layer's encoding (see TiffLabSampleForColourLayer), 3 bytes a pixel for 8-bit samples and
// 6 for 16-bit ones, in rows of 4 or 8 bytes a pixel whose last quarter is left alone.
void TiffRowCMYKToQuads(const TiffRow& row);
void TiffRowLabToTriplets(const TiffRow& row);

// One CIE Lab sample of a file (channel 0 lightness, 1 a, 2 b; `bits` 8 or 16) in the colour
// layer's encoding: 8-bit lightness as it stands and signed a, b offset by 128; 16-bit
// lightness rescaled from 100 at 0xFFFF to 100 at 0xFF00 and signed a, b (1/256 a unit) offset
// by 32768.
uint16_t TiffLabSampleForColourLayer(int channel, uint16_t value, int bits);

// sRGB of an 8-bit Lab colour (lightness 0 to 255 for 0 to 100, signed a and b) relative to
// the D65 white, into red, green, blue.
void TiffLabToSRGB(uint8_t lightness, int8_t a, int8_t b, uint8_t rgb[3]);
// Lab triplets as TiffRowLabToTriplets leaves them (bits 8 or 16, pixelBytes 3 or 6) to
// 24-bit blue, green, red through TiffLabToSRGB; 16-bit samples give their high byte.
void TiffRowLabToBGR8Formula(const TiffRow& row);

// Takes `count` fields of `bits` (1 to 7) bits from `source`, most significant first, and
// stores each as one byte every `step` bytes.
// A floating-point sample of `bits` bits (16, 24 or 32) as a float, NaN taken as 0.
float TiffFloatSample(const uint8_t* bytes, int bits);
// value × scale rounded to nearest (ties to even) and clamped to 0 … scale.
uint32_t TiffScaleFloat(float value, double scale);

void TiffUnpackSamples(const uint8_t* source, uint8_t* target, int64_t count, int bits, int step);


// The readers (arguments and results as described at the top).
int32_t TiffReadStrips(TIFF* tiff, HIMAGE image, KimProgressCallback progress, void* user);
int32_t TiffReadRGBStrips(TIFF* tiff, HIMAGE image, HIMAGE mask, KimProgressCallback progress, void* user);
int32_t TiffReadYCbCr(TIFF* tiff, HIMAGE image, KimProgressCallback progress, void* user);
int32_t TiffReadCMYKLabStrips(TIFF* tiff, HIMAGE image, KimProgressCallback progress, void* user);
// Tiles fill the mask too, and convert CMYK and Lab through the colour layer, as strips do.
int32_t TiffReadTiles(TIFF* tiff, HIMAGE image, HIMAGE mask, KimProgressCallback progress, void* user);
// libtiff's RGBA rendering into a new 24-bit image in *image (which must be empty).
int32_t TiffReadRGBAFallback(TIFF* tiff, HIMAGE* image);
// The palette of 1- and 8-bit results: grey ramps or the ColorMap.
void TiffSetupPalette(TIFF* tiff, HIMAGE image, int bits);
