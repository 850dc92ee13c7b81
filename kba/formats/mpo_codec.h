// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the multi-picture reader (format id 270: .mpo): JPEG images one after
// another, the first carrying the index of the others in an APP2 segment.
#pragma once

#include "kba/formats/codec_contract.h"

// Stream reader: the first image through the JPEG reader with the caller's context; with
// KIMLOAD_ALL_FRAMES the further images of the index as its pages.
int32_t KimLoadMPOFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
// Information reader: size and depth of the first image through the stream reader.
WORD KimGetMPOFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
