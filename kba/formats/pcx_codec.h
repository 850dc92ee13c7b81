// SPDX-License-Identifier: GPL-3.0-or-later
// The PCX codec (format id 10, .pcx): a 128-byte header, run-length coded lines of one or
// more planes, and for 256-colour files a palette block after the lines. Read into 1-, 4-, 8-
// or 24-bit images; written from images of those depths.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"

// Stream reader; a preview request decodes the whole image.
int32_t KimLoadPCXFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
// Stream writer of 1-, 4-, 8- and 24-bit images; other depths give kKbaUnsupported.
int32_t KimSavePCXToStream(tagSTREAMCB* stream, HIMAGE image, KimProgressCallback progress, void* user);

// The older forms: information, row-by-row reading and writing by path.
WORD KimGetInfoPCX(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
WORD KimLoadPCXFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row);
WORD KimSavePCXToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row);
