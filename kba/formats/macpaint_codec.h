// SPDX-License-Identifier: GPL-3.0-or-later
// The MacPaint codec (format id 70, .mac) in the older roles: information, row-by-row reading
// and writing by path. Pictures are always 576 x 720 pixels at 1 bit; the writer puts a
// MacBinary header in front.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"

WORD KimGetInfoMacPaint(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
WORD KimLoadMacPaintFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row);
// A 1-bit record; rows beyond 720 and pixels beyond 576 are cut, a smaller image is set in
// the top left corner on white.
WORD KimSaveMacPaintToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row);

// Codes one 72-byte line of row bytes (set bits white) as the file's PackBits of inverted
// bytes into `out` (room for 144 bytes); answers the bytes written.
int MacPaintEncodeLine(const uint8_t* line, uint8_t* out);
