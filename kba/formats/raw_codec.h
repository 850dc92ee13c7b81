// SPDX-License-Identifier: GPL-3.0-or-later
// The camera RAW and DNG readers of the format table: camera RAW files (format id 150), DNG
// (180), Canon CRW (190), Fujifilm RAF (200), decoded through LibRaw; Sigma X3F (250) through
// the dcraw program; the RWZ reader (260), whose outside library this platform never has; and
// the hand-off of TIFF-structured RAW and DNG files from the TIFF reader.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"

// Stream readers. Each recognises only its own kind of file. The information and size come
// from the file's header; a preview comes from the embedded preview (a reduced development
// when the file has none); pixels are the developed picture in sRGB, 48 bits with
// KIMLOAD_16BIT, or the largest embedded preview while KimRawGetUseLargeThumb is on.
// `reserved` is passed as 0.
int32_t KimLoadRawFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user, int reserved = 0);
int32_t KimLoadDNGFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
int32_t KimLoadCRWFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
int32_t KimLoadRAFFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
// The X3F reader hands a private copy of the file to the dcraw program: its size from the
// program's identification, its embedded preview, its development (16 bits with gamma under
// KIMLOAD_16BIT). kKbaUnsupported when the program is missing or cannot read the file (the
// newer X3F generations it does not know).
int32_t KimLoadX3FFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);

// Older information readers: fill the record's size, depth (24), file size and description;
// an older code.
WORD KimGetRawFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
WORD KimGetRawFileInfoW(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
WORD KimGetDNGFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
WORD KimGetDNGFileInfoW(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
WORD KimGetCRWFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
WORD KimGetRAFFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
WORD KimGetX3FFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset);

// The reader of a TIFF-structured file: 150 for a camera RAW file, 180 for a DNG file, another
// value (30, or 0 when the file cannot be opened) for a plain TIFF file.
UINT KimRecognizeRawInTiff(const wchar_t* path);

// Reads the RAF directory at the stream's position: its cropped-size entry (tag 0x0111) sets
// the context's height to twice its first value, its width to the second and bitsPerPixel
// to 48. A short read or a directory without the entry leaves the context as it is.
void RafReadImageSizeRecord(tagSTREAMCB* stream, tagKimLoadContext* context);
