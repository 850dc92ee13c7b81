// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the icon codec (format id 60: .ico) and the file layout that its reader
// and writer share: a 6-byte header, a directory of 16-byte entries, and entries that hold a
// bitmap (colour table, XOR rows, AND mask) or a PNG file.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"

constexpr int64_t kIcoHeaderBytes = 6;
constexpr int64_t kIcoEntryBytes = 16;

// Stream reader: one entry (the largest, or the one asked with KIMLOAD_ENTRY_INDEX) into an
// image of 1, 4, 8 or 24 bits; its AND mask or alpha is applied onto white, or kept with
// KIMLOAD_KEEP_ALPHA as a mask or alpha image. PNG entries go through the PNG reader.
int32_t KimLoadICOFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
// Stream writer: every page of the image as one entry; 24-bit pages with an alpha image as
// 32-bit entries.
int32_t KimSaveICOToStream(tagSTREAMCB* stream, const HIMAGE* images, int count);
// Information reader: the entry the stream reader would load, through it.
WORD KimGetInfoICO(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
