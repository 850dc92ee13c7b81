// SPDX-License-Identifier: GPL-3.0-or-later
// Translation of TIFF's Compression and PhotometricInterpretation values into the library's
// compression and colour kind codes, and the bits per pixel of a libtiff directory. The quick
// TIFF information reader, which parses directories without libtiff, reports through the same
// tables.
#pragma once

#include <tiffio.h>

#include <cstdint>

// TIFF Compression value -> KIM_COMPRESSION_* code; 0 for a scheme without a code.
uint32_t TiffCompressionToCode(uint32_t compression);

// TIFF PhotometricInterpretation value -> KIM_COLOUR_* code; 0 for an interpretation without
// a code (transparency mask, colour filter array, ...).
int32_t TiffPhotometricToColourKind(uint32_t photometric);

// Bits per pixel of the current directory as the page reader uses it: BitsPerSample times
// SamplesPerPixel (SamplesPerPixel derived from the row length when missing); grey and bilevel
// directories report at most 8, palette directories at most 8, CMYK directories 32.
int TiffBitsPerPixel(TIFF* handle);
