// SPDX-License-Identifier: GPL-3.0-or-later
// The reading side of the JPEG codec (format id 90: .jpg, .jpeg, .jpe, .thm, .jps): the stream
// reader, the information reader and the older row-by-row path loader, and the pieces of the
// reader that its source files share. The writer declares its entry points in jpeg_writer.h.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/formats/jpeg_library.h"

// Stream reader: baseline, progressive and arithmetic-coded 8-bit files in grey, YCbCr, RGB,
// CMYK and YCCK, with their information-only, preview (scaled decoding or the EXIF thumbnail)
// and metadata modes.
int32_t KimLoadJPEGFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                              void* user);
// Information reader: size, depth, resolution and description of the file at `offset`;
// KIM_OLD_OK, or KIM_OLD_CANNOT_OPEN when the file cannot be opened or its header read.
WORD KimGetInfoJPEG(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
// Older path loader: decodes the file at full size and hands its rows, top row first, to the
// record's rowSink, calling `per_row` before each; KIM_OLD_CANCELLED when the sink stops, else
// KIM_OLD_OK (a library failure keeps the rows delivered so far), KIM_OLD_CANNOT_OPEN when the
// file cannot be opened.
WORD KimLoadJPEGFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row);
// The older forms for a preview of the wanted size: as above, with the file decoded at the scale
// the stream reader takes for such a preview and the record reporting the decoded size; a
// wanted width of 0 decodes at full size, as the forms above do.
WORD KimGetInfoJPEGForSize(tagKimFileRecord* record, const wchar_t* path, DWORD offset, int wanted_width,
                           int wanted_height);
WORD KimLoadJPEGFromFileForSize(tagKimFileRecord* record, const char* path, DWORD offset, int wanted_width,
                                int wanted_height, KimRowCallback per_row);

// ---- Shared by the reader's source files ------------------------------------------------------

// A marker segment that the library saved while reading the header.
struct JpegSegment {
  int marker;                 // JPEG_APP0 + n or JPEG_COM
  const uint8_t* data;        // after the length field
  uint32_t length;
};

// The decoding scale's denominator for a preview of the wanted size: 8 when the image is more
// than 8 times that size in both directions, 4 beyond 4 times, 2 beyond twice, else 1.
unsigned JpegPreviewDenominator(JDIMENSION width, JDIMENSION height, int wanted_width, int wanted_height);

// The saved segments in file order (they live as long as the decompressor).
std::vector<JpegSegment> JpegSavedSegments(const jpeg_decompress_struct& info);

// What the saved segments mean to the reader.
enum class JpegSegmentKind {
  kOther,
  kJfif,
  kExif,
  kXmp,
  kIcc,
  kFlashPix,
  kPhotoshop,
  kAdobe,
  kOwnMarker,
};
JpegSegmentKind ClassifyJpegSegment(const JpegSegment& segment);

// The bytes after the signature of an EXIF or XMP APP1 segment.
constexpr uint32_t kJpegExifDataOffset = 6;
constexpr uint32_t kJpegXmpDataOffset = 29;

// An ICC profile joined from its APP2 chunks: empty unless every chunk was present and the
// joined bytes are at least as long as the profile's header says. `seen` tells whether any
// ICC chunk was there at all.
struct JpegIccProfile {
  std::vector<uint8_t> bytes;
  bool seen = false;
};
JpegIccProfile AssembleJpegIccProfile(const std::vector<JpegSegment>& segments);

// The profile length stated in an ICC header (big-endian 32-bit length at its start); 0 for
// fewer than 4 bytes.
uint32_t JpegIccHeaderSize(const std::vector<uint8_t>& profile);

// Sets up what the decompressor saves of the header's markers for the load flags.
void SaveJpegMarkers(jpeg_decompress_struct& info, uint32_t flags);

// Converts rows of CMYK samples as the library outputs them (Adobe's inverted convention) to
// blue, green, red: each channel max(0, colour + black - 255). Output pixels lie `step` bytes
// apart (3, or 4 for rows of 32-bit pixels, whose fourth byte is left alone). The stream
// reader converts through colour management instead (JpegCmykToImage).
void JpegCmykToBgr(const uint8_t* cmyk, uint8_t* bgr, int64_t pixels, int step);

// Converts the decoded CMYK rows (inverted, bottom row first, 4 bytes a pixel) into the 24-bit
// image through the image's CMYK profile, else the CMYK input profile, else the formula
// above (which the colour layer's plain conversion equals for inverted samples).
void JpegCmykToImage(std::vector<uint8_t>& cmyk, HIMAGE image);

// ---- Steps of the stream reader ---------------------------------------------------------------

// The metadata of the header on its way from the saved segments to the context and the image.
struct JpegMetadata {
  JpegIccProfile icc;
  std::vector<uint8_t> profile;  // the file's profile, else the one its EXIF data describe
  bool xmpTaken = false;   // an XMP segment became the context's packet
  bool iptcTaken = false;  // a Photoshop segment became the context's IPTC record
};

// Reads what the load flags ask of the saved segments into the context: the ICC state, the
// FlashPix and own-marker bits, the EXIF block (with the file's resolution), the IPTC record
// and the XMP packet. A block that does not parse is left out.
JpegMetadata ReadJpegMetadata(const std::vector<JpegSegment>& segments, tagKimLoadContext& context);
// After decoding: names the profile for a full metadata request and attaches it to the image
// (none for a preview taken from the thumbnail). The image keeps the profile also while
// colour management is off: its pixels are then left as they are, and the profile still
// describes them when the image is saved again.
void FinishJpegMetadata(JpegMetadata& metadata, tagKimLoadContext& context, HIMAGE image);
// Copies every saved segment that did not become a record into the image's special-data
// section of format 90, in file order.
void StoreJpegSpecialData(const std::vector<JpegSegment>& segments, const JpegMetadata& metadata, HIMAGE image);
// For a preview request that may use it: the thumbnail of the first EXIF segment becomes the
// context's image when it is at least the wanted size in one direction and has the main
// image's orientation. True when it was taken.
bool TakeJpegExifThumbnail(const std::vector<JpegSegment>& segments, const jpeg_decompress_struct& info,
                           int wanted_width, int wanted_height, tagKimLoadContext& context);
