// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the layered-document reader (format id 130: .psd and .psb; format id
// 280: .cs1, the same layout). It reads the merged image that follows the layer section, the
// IPTC record, XMP packet and ICC profile of the image resources, and answers previews from
// the embedded JPEG thumbnail. There is no writer.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"

// Stream readers of format 130 and 280: grey, indexed and bitmap documents into 1- or 8-bit
// images (16 bits for one 16-bit grey channel with KIMLOAD_16BIT), RGB, CMYK and Lab
// documents into 24-bit images (48 bits for 16- and 32-bit RGB and 16-bit Lab with
// KIMLOAD_16BIT). The progress callback is never called.
int32_t KimLoadPSDFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
int32_t KimLoadCS1FromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
// Information readers: size, channels x depth, a grey-ramp palette, and the text of the
// compression (none or run-length).
WORD KimGetInfoPSD(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
WORD KimGetInfoCS1(tagKimFileRecord* record, const wchar_t* path, DWORD offset);

// PackBits, one row: header bytes 0 to 127 copy the next h + 1 bytes, -127 to -1 repeat the
// next byte 1 - h times, -128 does nothing. Writes `count` samples at most, `step` bytes
// apart from `out`, and reads `packed_size` bytes at most; answers the samples written.
int64_t PsdUnpackBitsRow(const uint8_t* packed, int64_t packed_size, uint8_t* out, int64_t count, int step);
