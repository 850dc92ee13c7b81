// SPDX-License-Identifier: GPL-3.0-or-later
// The WPG codec (format id 50, .wpg, first version) in the older roles: information,
// row-by-row reading and writing by path of 1-, 2- to 4- and 8-bit bitmaps.
#pragma once

#include <cstdint>
#include <vector>

#include "kba/formats/codec_contract.h"

WORD KimGetInfoWPG(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
WORD KimLoadWPGFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row);
// Records of 1 to 8 bits and sides up to 32767.
WORD KimSaveWPGToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row);

// Codes one line: runs of up to 126 equal bytes (0x80 | count, the byte), literals in groups
// of up to 125 (count, the bytes).
void WpgEncodeLine(const uint8_t* line, int64_t length, std::vector<uint8_t>& out);
