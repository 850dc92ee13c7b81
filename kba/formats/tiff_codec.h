// SPDX-License-Identifier: GPL-3.0-or-later
// The reading side of the TIFF codec (format id 30: .tif, .tiff): the stream reader and the
// pieces its source files share. The pixel readers are in tiff_decode.h, the stream binding
// in tiff_stream.h.
#pragma once

#include <tiffio.h>

#include <cstdint>

#include "kba/formats/codec_contract.h"
#include "kba/formats/tiff_decode.h"

// Stream reader: striped and tiled directories of 1 to 16 bits per sample (and floating-point
// RGB), bilevel, grey, palette, RGB with an alpha mask, YCbCr, CMYK and CIE Lab, every
// compression libtiff decodes; further directories become pages with KIMLOAD_ALL_FRAMES.
int32_t KimLoadTIFFFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                              void* user);

// ---- Shared by the reader's source files ------------------------------------------------------

// How one directory is decoded into an image.
struct TiffDecodeOptions {
  bool plainMemory = false;
  bool keepAlpha = false;
  bool allow16 = false;      // 16-bit grey and 48-bit results
  bool firstPage = false;    // the mask follows ExtraSamples and the unspecified-alpha preference
  int64_t fileBytes = 0;     // bytes of the file, for refusing sizes that it cannot hold
};

// Bits per pixel that the reader reports for a directory.
int TiffReportedBitsPerPixel(TIFF* tiff, const TiffDirectory& directory);

// Decodes the current directory into a new image (flattened onto white unless keepAlpha);
// raises the reader's codes through KimFail. *dropProfile is set when the pixels went through
// a colour conversion, so that the file's profile does not describe them.
HIMAGE TiffDecodeDirectory(TIFF* tiff, const TiffDecodeOptions& options, KimProgressCallback progress, void* user,
                           bool* dropProfile);

// Decodes directories 1 to n − 1 into `pages` (null where a directory is skipped). 0 when no
// page failed, -1 when any did and -4 on an unexpected exception (all pages are then deleted),
// -3 without a handle.
int32_t TiffLoadExtraPages(TIFF* tiff, HIMAGE* pages, int count, const TiffDecodeOptions& options,
                           KimProgressCallback progress, void* user);

// When the option asks for square pixels and the context's resolutions differ: stretches every
// page of the context's image along one axis so that both resolutions are the horizontal one
// (8-bit grey pages for grey files and bilevel pages), and updates the size, the resolution and
// the EXIF block. The image stays as it is when any stretched page would pass the readers' size
// limit for a file of `file_bytes`. Raises kKbaOutOfMemory when a page cannot be made.
void TiffSquarePixels(tagKimLoadContext& context, bool grey_file, int64_t file_bytes);

// The thumbnail of a Photoshop image-resource block (resources 1036 or 1033 holding a JPEG) when
// it is at least the wanted size in one direction (160 × 160 when a side is 0), or 0.
HIMAGE TiffLoadPhotoshopThumbnail(const uint8_t* block, uint32_t size, int wanted_width, int wanted_height);
