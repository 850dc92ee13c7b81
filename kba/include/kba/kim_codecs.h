// SPDX-License-Identifier: GPL-3.0-or-later
// What the callers of the loaders and writers share with the codecs: the format ids, the load
// flags, the codes that readers report into the format settings and the progress callback.
#pragma once

#include <cstdint>

#include "kba/kba_error.h"
#include "kba/kim_format_ids.h"

// ---- Load flags -----------------------------------------------------------------------------
constexpr uint32_t KIMLOAD_FORMAT_INFO = 0x1;         // fill formatId and the format settings
constexpr uint32_t KIMLOAD_SIZE = 0x2;                // fill size, resolution and depth of the file
constexpr uint32_t KIMLOAD_FRAME_COUNT = 0x4;         // fill frameCount
constexpr uint32_t KIMLOAD_PIXELS = 0x8;              // decode the pixels into `image`
constexpr uint32_t KIMLOAD_EXIF = 0x10;               // parse EXIF (and maker notes)
constexpr uint32_t KIMLOAD_GIF_BLOCKS = 0x20;         // GIF comments and application blocks
constexpr uint32_t KIMLOAD_ALL_FRAMES = 0x40;         // append further frames as pages
constexpr uint32_t KIMLOAD_IPTC = 0x80;               // parse IPTC
constexpr uint32_t KIMLOAD_XMP = 0x100;               // parse XMP
constexpr uint32_t KIMLOAD_ALL_MARKERS = 0x400;       // JPEG: keep every APPn and comment segment
constexpr uint32_t KIMLOAD_REDUCED = 0x2000;          // set by a reader: decoded further reduced
constexpr uint32_t KIMLOAD_INFO_EXTRA = 0x100000;     // part of KIMLOAD_METADATA only
constexpr uint32_t KIMLOAD_METADATA = 0x100193;       // all of it: also iccState, iccProfileName, infoBits
constexpr uint32_t KIMLOAD_16BIT = 0x200000;          // 48-bit results allowed
constexpr uint32_t KIMLOAD_NO_ICM = 0x1000000;        // no conversion into the working colour space
constexpr uint32_t KIMLOAD_PLAIN_MEMORY = 0x2000000;  // create the result in plain memory
constexpr uint32_t KIMLOAD_SCREEN_PREVIEW = 0x4000000;
constexpr uint32_t KIMLOAD_VGA_PREVIEW = 0x8000000;
constexpr uint32_t KIMLOAD_NO_EXIF_THUMB = 0x10000000;
constexpr uint32_t KIMLOAD_KEEP_ALPHA = 0x20000000;
constexpr uint32_t KIMLOAD_ENTRY_INDEX = 0x40000000;  // load the entry given in entryIndex
constexpr uint32_t KIMLOAD_PREVIEW = 0x80000000;      // width and height hold the wanted size

// True when every flag of `mask` is set in `flags` (KIMLOAD_METADATA counts only whole).
constexpr bool KimHasAllFlags(uint32_t flags, uint32_t mask) { return (flags & mask) == mask; }

// ---- Codes that readers report into the format settings ------------------------------------
// Compression (tagKbaFormatInfo's second field).
constexpr uint32_t KIM_COMPRESSION_UNKNOWN = 0;
constexpr uint32_t KIM_COMPRESSION_NONE = 1;
constexpr uint32_t KIM_COMPRESSION_RUN_LENGTH = 2;
constexpr uint32_t KIM_COMPRESSION_GIF_INTERLACED = 3;
constexpr uint32_t KIM_COMPRESSION_LZW = 4;
constexpr uint32_t KIM_COMPRESSION_ZLIB = 5;
constexpr uint32_t KIM_COMPRESSION_DEFLATE = 6;
constexpr uint32_t KIM_COMPRESSION_PCX_RUN_LENGTH = 7;
constexpr uint32_t KIM_COMPRESSION_CCITT_RLEW = 8;
constexpr uint32_t KIM_COMPRESSION_NEXT = 9;
constexpr uint32_t KIM_COMPRESSION_CCITT_HUFFMAN = 12;
constexpr uint32_t KIM_COMPRESSION_CCITT_G3 = 13;
constexpr uint32_t KIM_COMPRESSION_CCITT_G4 = 14;
constexpr uint32_t KIM_COMPRESSION_OLD_JPEG = 15;
constexpr uint32_t KIM_COMPRESSION_JPEG = 16;
constexpr uint32_t KIM_COMPRESSION_PACKBITS = 17;
constexpr uint32_t KIM_COMPRESSION_THUNDERSCAN = 18;
constexpr uint32_t KIM_COMPRESSION_PHOTOCD = 24;

// Colour kind (tagKbaFormatInfo's fourth field).
constexpr int32_t KIM_COLOUR_UNKNOWN = 0;
constexpr int32_t KIM_COLOUR_GREY_WHITE_ZERO = 1;
constexpr int32_t KIM_COLOUR_GREY_BLACK_ZERO = 2;
constexpr int32_t KIM_COLOUR_INDEXED = 3;
constexpr int32_t KIM_COLOUR_RGB = 4;
constexpr int32_t KIM_COLOUR_CMYK = 5;
constexpr int32_t KIM_COLOUR_YCBCR = 6;
constexpr int32_t KIM_COLOUR_CIE_LAB = 7;
constexpr int32_t KIM_COLOUR_ITU_LAB = 8;
constexpr int32_t KIM_COLOUR_LOGL = 9;
constexpr int32_t KIM_COLOUR_LOGLUV = 10;
// Whether a file's colour kind is none that is shown as read (grey, palette, RGB or YCbCr):
// CMYK, the Lab kinds and the others are converted for display.
constexpr bool KimIsNonRgbColourKind(int32_t kind) { return kind > KIM_COLOUR_RGB && kind != KIM_COLOUR_YCBCR; }

// Format flags (tagKbaFormatInfo's fifth field); their meaning depends on the format.
constexpr uint32_t KIM_FORMATFLAG_MERGE_SETTINGS = 0x1;  // callers only: merge with the image's settings
constexpr uint32_t KIM_FORMATFLAG_INTERLACED_PNG = 0x80;
constexpr uint32_t KIM_FORMATFLAG_GIF_ICO_PNG_ALPHA = 0x100;
constexpr uint32_t KIM_FORMATFLAG_MULTI_FRAME = 0x200;
constexpr uint32_t KIM_FORMATFLAG_PROGRESSIVE_JPEG = 0x800;
constexpr uint32_t KIM_FORMATFLAG_TIFF_LAYERS = 0x4000;

// ---- Progress ---------------------------------------------------------------------------------
// Rows done, rows in total and the caller's pointer; a negative answer asks a reader to stop
// (it then fails with kKbaCancelled). Writers report but are not stopped.
using KimProgressCallback = int (*)(int done, int total, void* user);
