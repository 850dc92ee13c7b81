// SPDX-License-Identifier: GPL-3.0-or-later
// The reading side of the TIFF codec (format id 30: .tif, .tiff): the stream reader and the
// pieces its source files share. The pixel readers are in tiff_decode.h, the stream binding
// in tiff_stream.h.
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "kba/formats/codec_contract.h"
#include "kba/formats/tiff_decode.h"
#include "kba/metadata/iptc_record.h"

// Stream reader: striped and tiled directories of 1 to 16 bits per sample (and floating-point
// RGB), bilevel, grey, palette, RGB with an alpha mask, YCbCr, CMYK and CIE Lab, every
// compression libtiff decodes; further directories become pages with KIMLOAD_ALL_FRAMES.
int32_t KimLoadTIFFFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                              void* user);

// The quick information reader: the header and first directory read without libtiff. Fills
// formatId 30, the size, resolution (72 x 72 without unit when the file states none), depth and
// directory count, the format settings with KIMLOAD_FORMAT_INFO, the 16-bit bit of infoBits
// with KIMLOAD_SIZE, and under their flags EXIF, IPTC, XMP, the ICC state and name and a
// preview from the suite's special-data block. With flags exactly KIMLOAD_FORMAT_INFO it only
// tests the signature. 0, or -3 without flags, -101 for a cut directory, -103 when not TIFF.
int32_t KimLoadTIFFInfoFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                                  void* user);

// The information reader by path: RAW and DNG files through their own readers, others through
// the quick information reader; the record's description names the compression and colour
// kind, its palette is the grey ramp, its size and dpi turn with the EXIF orientation when
// automatic rotation is on.
WORD KimGetTIFFFileInfoW(tagKimFileRecord* record, const wchar_t* path, DWORD offset);

// The older loader by path: the first directory's strips, converted row by row into the
// layout of the record's depth (the one its image was made from) and handed to rowSink top row
// first. 1 when the file or the TIFF cannot be opened; 2 for a layout it cannot turn into the
// record's depth (tiles, separate planes, subsampled YCbCr without JPEG, other photometrics);
// 3 for a transparency mask, a strip that cannot be read, no memory, or a stop asked by
// rowSink. Grey and palette files give the record their palette and set variantBits 0x80.
WORD KimLoadTIFFFileA(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row);

// The older saver by path: 1-, 4- and 8-bit records as palette images, records of 24 bits and
// more as RGB (CMYK with bit 0x40 of saveOption); the compression from bits 0 to 5 of
// saveOption (1 none, 2 PackBits, 8 CCITT Group 4 for 1 bit, 16 JPEG for 24 bits at
// saveQuality, else LZW), 96 dpi, Software, DateTime and the record's EXIF block. 5 when the
// file cannot be created, 6 when writing fails or the depth cannot be written, 8 when
// rowSource stops; the file is removed on failure.
WORD KimSaveTIFFFileA(tagKimFileRecord* record, const char* path, KimRowCallback per_row);

// ---- Shared by the reader's source files ------------------------------------------------------

// How one directory is decoded into an image.
struct TiffDecodeOptions {
  bool plainMemory = false;
  bool keepAlpha = false;
  bool allow16 = false;      // 16-bit grey and 48-bit results
  bool firstPage = false;    // the mask follows ExtraSamples and the unspecified-alpha preference
  int64_t fileBytes = 0;     // bytes of the file, for refusing sizes that it cannot hold
};

// The resolution fields from a directory's XResolution, YResolution and ResolutionUnit: 72 x 72
// without unit unless the unit is inch or centimetre, or is missing while a resolution is given.
void TiffReportResolution(std::optional<double> x, std::optional<double> y, std::optional<uint16_t> unit,
                          tagKimLoadContext& context);

// The IPTC record of a directory: the IPTC resource of its Photoshop resources (tag 34377)
// first, since image editors keep it current and some writers put the whole record there and
// only a stub into the IPTC tag (the other resources stay in the file, which a flush keeps);
// else the IPTC tag (33723). A block stored as LONGs of the other byte order comes out of
// libtiff with every four bytes swapped (`longs_swapped`); an IPTC-IIM block begins with the tag
// marker 0x1C, which tells. Null when neither holds a record.
std::unique_ptr<PhotoInfo> TiffIptcFromFields(const uint8_t* resources, uint32_t resources_size, const uint8_t* iptc,
                                              uint32_t iptc_size, bool longs_swapped);

// With all of KIMLOAD_METADATA or KIMLOAD_PREVIEW: the suite's special-data block, read with
// the wanted preview size in the context (it may place a preview in `image`).
void TiffTakeSpecialData(const uint8_t* block, uint32_t size, tagKimLoadContext& context, int wanted_width,
                         int wanted_height);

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
