// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and closing libtiff handles for writing: the first open in the process installs the
// tag extender that gives every handle the suite's private field definitions.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <functional>
#include <memory>

#include "kba/metadata/exif_data.h"

struct tagSTREAMCB;

// The libtiff tag extender: merges the private field definitions (kTiffPrivateFields) into the
// handle, then calls the extender that was installed before it. 513 and 514 are left to
// libtiff's old-style JPEG codec, which defines them itself; definitions libtiff already has
// (34665, 34853, 37724) stay libtiff's.
void KimTIFFTagExtender(TIFF* handle);

// A handle writing through `stream` with `mode` ("w+u"), or null. The first call in the
// process installs KimTIFFTagExtender.
TIFF* KimTIFFOpenForWriting(tagSTREAMCB* stream, const char* mode);

// Closes a handle from KimTIFFOpenForWriting (null is allowed); the stream stays open.
void KimTIFFClose(TIFF* handle);

// Sets DateTime to the local time now.
void TiffSetDateTime(TIFF* handle);

// Updates an EXIF block for the file it goes into (it stays updated with its image):
// Orientation 1, the pixel size when the pixels are compressed, an uncalibrated colour space
// when none is stated and, with `components`, the components configuration of compressed data
// when missing.
void TiffPrepareExif(CExifData& exif, uint32_t width, uint32_t height, bool compressed, bool components);

// The EXIF and GPS sub-directories of a first directory, written as pre-built byte arrays
// while libtiff writes the file and turned into real sub-directories after it is closed.
struct TiffExifTrees {
  std::unique_ptr<CVirtualIFD> exif;
  std::unique_ptr<CVirtualIFD> gps;
};

// Sets the block's EXIF and GPS sub-directories (those it has) on the directory being written
// and keeps their trees for the patch.
void TiffSetExifSubDirectories(TIFF* handle, const CExifData& exif, TiffExifTrees& trees);

// After the handle was closed: gives the first directory's sub-directory entries their real
// tags and pointers and writes the trees. 0, or kKbaReadError or kKbaWriteError.
int32_t TiffPatchExifSubDirectories(tagSTREAMCB* stream, TiffExifTrees& trees);

// Reads the entries of the first directory of the file written to the stream, lets `change`
// alter each (12 bytes, in the file's byte order, `big` for big-endian) and writes them back.
// 0, or kKbaReadError or kKbaWriteError.
int32_t TiffRewriteFirstDirectory(tagSTREAMCB* stream, const std::function<void(BYTE* entry, bool big)>& change);
