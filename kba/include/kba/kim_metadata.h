// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata records of images as other modules reach them: the EXIF block and IPTC record
// of an image, its special-data section (raw marker blocks carried from load to save), the
// EXIF orientation and block of a JPEG stream, and streams over blocks of memory.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/win/types.h"

struct tagSTREAMCB;
class CExifData;
class PhotoInfo;

// The kind (see kim_streams.h) of a stream over memory.
constexpr uint32_t kKimStreamMemory = 5;

// Opens a stream over `count` bytes at `bytes`, which stay the caller's; reads, writes, seeks
// and tells work within the block. When a write (or seek) of a growable stream passes the end
// of the block, the stream moves to a copy of its own, which grows (KimMemoryStreamData
// answers its bytes; the block keeps what was written before); a fixed stream writes no
// further than its block.
// Seeking before the start fails; a fixed stream cannot seek past its end. `bytes` may be
// null with a count of 0. 1 on success; 0 with the last error kKbaBadArgument for a null
// record or null bytes with a count, kKbaOutOfMemory when memory fails.
extern "C" KBA_API int KimOpenMemoryStream(BYTE* bytes, uint32_t count, tagSTREAMCB* stream, int growable);
// Frees the state of a memory stream and clears the record; other records are left alone.
extern "C" KBA_API void KimCloseMemoryStream(tagSTREAMCB* stream);
// The bytes a memory stream holds now and their count (up to the furthest byte written or
// the block's end); 0 for a record that is not an open memory stream.
extern "C" KBA_API int KimMemoryStreamData(const tagSTREAMCB* stream, const BYTE** bytes, uint32_t* count);

// The image's EXIF block or IPTC record (owned by the image), or null.
extern "C" KBA_API CExifData* KbaExifGetDataPtr(HIMAGE image);
extern "C" KBA_API PhotoInfo* KbaIPTCGetDataPtr(HIMAGE image);

// Reads the EXIF orientation (1 to 8 as stored) from a stream over an EXIF block (with or
// without the "Exif" prefix), a TIFF structure or a JPEG file, from its position (which is
// put back). 0 with *orientation set; a negative KbaError code otherwise.
extern "C" KBA_API int KimExifReadOrientation(tagSTREAMCB* stream, int* orientation);
// Reads the first EXIF APP1 segment of the JPEG stream (from its position, which is put back)
// into a new block in *exif (null when there is none); *has_thumbnail becomes 1 when its
// thumbnail directory has non-zero tags 513 and 514. 0 when the stream was a JPEG stream, a
// negative KbaError code otherwise. The caller deletes the block.
extern "C" KBA_API int KimReadJpegExif(tagSTREAMCB* stream, CExifData** exif, int* has_thumbnail);

// One block of special data as callers hand it over or get it back.
struct KimSpecialDataRecord {
  uint32_t marker;    // for JPEG files the marker code, 0xE0 to 0xEF or 0xFE
  uint32_t length;
  const BYTE* data;
};

// Creates (replacing any earlier one) the image's special-data section for a format.
// Nonzero on success.
extern "C" KBA_API int KimCreateSpecialDataSection(HIMAGE image, uint32_t format_id);
// Appends a copy of the block to the image's section. Nonzero when the image took the data;
// 0 without a section, for a null record or data with a length, or when memory fails.
extern "C" KBA_API int KimAddSpecialData(HIMAGE image, const KimSpecialDataRecord* block);
// The format id of the image's section, or 0.
extern "C" KBA_API uint32_t KimGetSpecialDataFormat(HIMAGE image);
// Iteration in stored order: positions are nonzero, 0 means no (further) block.
extern "C" KBA_API uint32_t KimGetSpecialDataPosFirst(HIMAGE image);
extern "C" KBA_API uint32_t KimGetSpecialDataPosNext(HIMAGE image, uint32_t position);
// The block at a position; its data stay the image's and live until the section changes.
// Nonzero when there is a block there.
extern "C" KBA_API int KimGetSpecialDataAt(HIMAGE image, uint32_t position, KimSpecialDataRecord* block);
// Removes the block at a position (later blocks move up one). Nonzero when there was one.
extern "C" KBA_API int KimDeleteSpecialDataAt(HIMAGE image, uint32_t position);
// 1 when APP2 data longer than 12 bytes begin with "FPXR", 0, 0, 2, 0, 4, 0, 0, else 0.
extern "C" KBA_API int KimJpegIsFlashPixSegment(const BYTE* data, uint32_t length);
