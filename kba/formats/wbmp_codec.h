// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the wireless bitmap reader (format id 230: .wbmp, .wbm): type 0, one
// bit per pixel without compression.
#pragma once

#include "kba/formats/codec_contract.h"

// Stream reader: a 1-bit image whose clear bits are black and set bits white.
int32_t KimLoadWBMPFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                              void* user);
// Information reader: size and depth through the stream reader.
WORD KimGetWBMPFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
