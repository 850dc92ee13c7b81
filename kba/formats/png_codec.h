// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the PNG codec (format id 100: .png, .pns). FlattenImageTransparency,
// PngReplaceXMPChunk and PngCrc32 are exported (kba/kim_png.h).
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"

// Stream reader: 1-, 8-, 16-, 24- and 48-bit images, with a colour key or an 8- or 16-bit
// alpha mask for transparent files, flattened onto white unless KIMLOAD_KEEP_ALPHA is set.
int32_t KimLoadPNGFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);

// Stream writer: interlaced (Adam7) when `interlaced` is set; transparent palette indexes as a
// tRNS chunk when `transparency` is set; a zlib level of 1 to 9 is applied, any other value
// leaves libpng's default.
int32_t KimSavePNGToStream(tagSTREAMCB* stream, HIMAGE image, int interlaced, int transparency, int level,
                           KimProgressCallback progress, void* user);
// KimSavePNGToStream with the save settings: interlaced by bit 7 of the flags, transparency
// on, the quality truncated to an integer as the level.
int32_t KimWritePNGToStream(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo* settings,
                            KimProgressCallback progress, void* user);

// Information reader by path: 0, 1 when the file cannot be opened, 2 when libpng fails.
WORD KimGetPNGFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
// Row-by-row reader: hands the rows of the file whose information the record holds to its
// rowSink in the layout of the record's depth, alpha dropped; 0, 1 when the file cannot be
// opened, 2 when libpng fails or the file does not match the record, 8 when cancelled.
WORD KimLoadPNGFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row);
// Row-by-row writer: a palette PNG for depths up to 8 bits, else 8-bit RGB, rows from the
// record's rowSource; 0, 5 when the file or libpng's structure cannot be created, 6 when
// libpng fails, 8 when rowSource cancels.
WORD KimSavePNGFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row);

// A copy of an image that carries transparency, composed over the colour (0x00BBGGRR); the
// caller releases both images. 0 on failure.
HIMAGE KimFlattenOnColor(HIMAGE image, COLORREF colour);
// One row of `width` 8-bit pixels with alpha last (grey and alpha, or blue, green, red and
// alpha: `channels` 2 or 4) composed over the colour into 24-bit blue, green, red pixels,
// as KimFlattenOnColor composes the image the reader would have made of them.
void FlattenAlphaRowOnColor(const BYTE* in, int channels, int64_t width, COLORREF colour, BYTE* out);
