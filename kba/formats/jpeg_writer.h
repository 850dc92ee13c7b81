// SPDX-License-Identifier: GPL-3.0-or-later
// The writing side of the JPEG codec (format id 90): the stream writer, its form for the codec
// table, the ICC chunk writer that the lossless rewrites share and the older path saver.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"
#include "kba/formats/jpeg_library.h"

struct tagKbaFormatInfo;

// Chroma subsampling codes of the writer.
constexpr int kKimJpegSubsampling420 = 0;  // the library's default, 2 x 2
constexpr int kKimJpegSubsampling422 = 1;  // 2 x 1
constexpr int kKimJpegSubsampling440 = 2;  // 1 x 2
constexpr int kKimJpegSubsampling444 = 3;  // 1 x 1

// Writes the image as a JPEG file at the stream's position: the metadata segments of the image
// (EXIF, or else the JFIF header; ICC profile, IPTC, XMP and the segments kept as special data)
// and the frame. `quality` of 1 or less counts as 2, above 100 as 100; `greyscale` writes one
// component for images of up to 16 bits per pixel; `optimise` asks for optimised Huffman
// tables, `progressive` for the simple progression; `subsampling` is one of the codes above
// (low two bits). Answers 0 or a negative KbaError (any library failure, a short write
// included, gives kKbaNoImageData), which also becomes the thread's error code; on failure
// the stream is left where the writing stopped.
int32_t KimSaveJPEGToStream(tagSTREAMCB* stream, HIMAGE image, int quality, int greyscale, int optimise,
                            int progressive, int subsampling, KimProgressCallback progress, void* user);

// KimSaveJPEGToStream with its arguments taken from save settings: quality (truncated), grey
// for colour kinds 1 and 2, optimised tables for flag 0x400, progressive for flag 0x800, the
// subsampling field's low two bits.
int32_t KimSaveJPEGWithSettings(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo* settings,
                                KimProgressCallback progress, void* user);

// Writes the profile's APP2 chunks (a size of 0 is taken from the profile's header) into a
// compressor that has started. Must run inside KimJpegGuarded.
void KimWriteJpegICCProfile(j_compress_ptr cinfo, const BYTE* profile, uint32_t size);

// The older path saver: a JPEG file of the record's size whose rows come from its rowSource,
// grey for saveOption 1, at saveQuality (1 or less counts as 2, above 100 as 100), with the
// library's JFIF header and the record's EXIF block. A file that could not be completed is
// removed; a finished one is reported to the folder change journal. An older code.
WORD KimSaveJPEGToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row);
