// SPDX-License-Identifier: GPL-3.0-or-later
// The writing side of the TIFF codec (format id 30): the stream writer, its form for the codec
// table, and the row converters and colour conversions it writes pixels with.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>

#include "kba/formats/codec_contract.h"

struct tagKbaFormatInfo;

// Colour models of the writer.
constexpr int kTiffWriteRgb = 0;
constexpr int kTiffWriteCmyk = 1;
constexpr int kTiffWriteCieLab = 2;

// Writes every page of every image of `images` (null entries and empty pages are skipped) as
// one directory each. `compression` is a KIM_COMPRESSION_* code chosen per page as the codec
// table describes (LZW for codes without a scheme of their own); `quality` is the JPEG quality;
// `colour_model` one of the models above for 24- and 48-bit pages; the first page of the first
// image carries the suite's special-data block (field 50776: a preview for images from 800 x 800 pixels and,
// with `special_data`, a reserved area of 4096 bytes for a signature). The first page of the
// first image carries its EXIF and GPS
// blocks (the image's EXIF block is updated: Orientation 1, the pixel size, a colour space and
// the components configuration when missing); every page carries its XMP and IPTC blocks,
// Software, DateTime and its resolution. Answers 0, kKbaCannotOpen when libtiff cannot be
// opened on the stream, kKbaFailed for a page without bitmap header, kKbaWriteError for any
// failure while writing; the result is also the thread's error code.
int32_t KimSaveTIFFToStream(tagSTREAMCB* stream, const HIMAGE* images, int count, int compression, int quality,
                            int colour_model, int special_data, KimProgressCallback progress, void* user);

// KimSaveTIFFToStream for one image with its arguments taken from save settings: the
// compression code (outside 1 to 20, and 19, give 1), the quality truncated (for codes 15 and
// 16 one outside 1 to 100 gives the default JPEG quality), the mode (5 CMYK, 7 CIE Lab, else
// RGB) and the special-data flag 0x1000.
int32_t KimWriteTIFFToStream(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo* settings,
                             KimProgressCallback progress, void* user);

// ---- Rows --------------------------------------------------------------------------------------
// Each converter reads `width` pixels of an image row (and of its mask row, when it takes one)
// and writes them `step` samples apart (3 without alpha, 4 with) into the output row.
void TiffRowBGRToRGB(const BYTE* row, BYTE* out, const BYTE* mask, int width, int step);
void TiffRowBGRA8ToRGBA(const BYTE* row, BYTE* out, const BYTE* mask, int width, int step);
void TiffRowBGR48ToRGB48(const BYTE* row, BYTE* out, const BYTE* mask, int width, int step);
void TiffRowBGR48A16ToRGBA64(const BYTE* row, BYTE* out, const BYTE* mask, int width, int step);

// Blue, green, red from one luma-chroma triple (Y, Cb, Cr in the first three bytes), in place.
void TiffYCbCrToBGR(BYTE* pixel);

// A row of the colour layer's Lab (8-bit: L, a + 128, b + 128; 16-bit (`bits` 48): the ICC
// version 2 encoding) as TIFF CIE L*a*b*: 8-bit L and signed a, b; 16-bit L x 65535 / 100 and
// a, b x 256 as signed 16-bit values.
void TiffRowLabToCIELab(const BYTE* lab, BYTE* out, int width, int bits);

// The DateTime text of a moment: "YYYY:MM:DD HH:MM:SS".
std::string TiffDateTimeText(const std::tm& moment);
