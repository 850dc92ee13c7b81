// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the portable anymap reader (format id 220: .pnm, .pbm, .pgm, .ppm,
// .pam): bitmaps, greymaps and pixmaps in plain and raw form, and PAM files.
#pragma once

#include "kba/formats/codec_contract.h"

// Stream reader: bitmaps into 1-bit images, greymaps into 8- or 16-bit grey images, pixmaps
// into 24-bit images (48 bits with KIMLOAD_16BIT for samples above 8 bits).
int32_t KimLoadPNMFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
// Information reader: size and depth through the stream reader.
WORD KimGetPNMFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
