// SPDX-License-Identifier: GPL-3.0-or-later
// The TGA codec (format id 80, .tga) in the older roles only: information, row-by-row reading
// and writing by path. Colour-mapped and grey files give 8-bit (or 1-bit) rows, all others
// 24-bit rows; alpha is not kept.
#pragma once

#include "kba/formats/codec_contract.h"

WORD KimGetInfoTGA(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
WORD KimLoadTGAFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row);
WORD KimSaveTGAToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row);
