// SPDX-License-Identifier: GPL-3.0-or-later
// The Paint Shop Pro document reader (format id 160: .psp and .pspimage). It reads the
// document's composite image, raw channels or a JPEG stream, and falls back to the first
// raster layer when no composite can be read. There is no writer.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"

// Stream reader of format 160: documents of three or more channels into 24-bit images (48
// bits with KIMLOAD_16BIT for 48-bit documents), one or two channels into 8-bit palette
// images (16-bit grey with KIMLOAD_16BIT for 16-bit documents, else 8-bit grey). The progress
// callback is called before each channel; its answer is not used.
int32_t KimLoadPSPFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
// Information reader: size, bit depth, a grey-ramp palette.
WORD KimGetInfoPSP(tagKimFileRecord* record, const wchar_t* path, DWORD offset);

// One channel's data into `out`, whose logical size is `out_size`; bytes past `capacity` are
// dropped and bytes not produced stay zero. Compression 0 copies, 1 is the run-length form
// (a count c above 128 repeats the next byte c - 128 times, else copies c bytes), 2 is zlib.
// Answers 0, kKbaFailed for runs past either buffer, a zlib failure or the JPEG kind (3), or
// kKbaUnsupported for other kinds.
int32_t PspDecompress(uint16_t compression, const uint8_t* source, int64_t source_size, uint8_t* out,
                      int64_t out_size, int64_t capacity);
