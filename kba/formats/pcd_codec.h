// SPDX-License-Identifier: GPL-3.0-or-later
// The Photo CD codec (format id 120, .pcd; no writer): the information reader and the older
// loader by path, the stream reader (which opens the pack by the stream's file name), and the
// options dialog with which a caller lets the user choose the resolution level and depth. All
// of them work through the access engine (pcd_engine.h).
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"

// resolutionSelection of the information reader: Base, the lowest level, or every level.
constexpr int16_t kPcdSelectBase = -1;
constexpr int16_t kPcdSelectLowest = -2;
constexpr int16_t kPcdSelectAll = -3;

// variantBits of an 8-bit record that asks for the grey form; the options dialog's depth answer
// for it.
constexpr int16_t kPcdVariantGrey = 0x40;
constexpr int kPcdDepthGrey = 9;

// Fills the record: 24 bits, "Photo YCC format", the size of level 3 (or the lowest level for
// kPcdSelectLowest) in the pack's orientation, and resolutionSelection as a level set. 1 when
// the file or the pack cannot be opened, 2 when the pack information or a setting fails.
WORD KimGetInfoPCD(tagKimFileRecord* record, const wchar_t* path, DWORD offset);

// Decodes the lowest level of the record's resolutionSelection (level 3 when none of bits 0 to
// 6 is set) as 24-bit colour, or with bitsPerPixel 8 as dithered colour (variantBits 0x40:
// grey) with its palette in the record and variantBits 0x80, and hands the rows to rowSink. 2
// for any failure, a stop asked by rowSink, or a level whose size is not the record's.
WORD KimLoadPCDFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row);

// Stream reader: the highest level of the pack named by the stream, as a 24-bit image. -3
// without stream, context or stream name; -101 when the pack cannot be opened; -1 when a
// setting or the decoding fails; -2 when the image cannot be made.
int32_t KimLoadPCDFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);

// The options dialog (template 1460 of the library's resource module): with OK the level set
// becomes the chosen level's bit and width and height (those of level 3 on input) are scaled to
// it; with Cancel the highest level and 24 bits are taken and the size is that level's.
// `depth` gets 24, 8 (colours) or 9 (grey). Answers 0.
int KimPhotoCdOptions(HWND parent, uint32_t* levels, int* depth, int* width, int* height);
