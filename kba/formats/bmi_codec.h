// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's own bitmap format (format id 110, .bmi): a header with the palette, a directory
// of typed blocks (creator text, transparent colour keys, rotation, one or two images, end),
// and images whose rows lie in zlib-compressed groups. The codec works row by row on a path,
// or with a null path on the current OLE or callback stream, where `offset` is the stream
// position of the BMI data; every offset inside the data counts from its first byte.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"

struct IStream;
struct tagKimTransparentKey;

// The signature; readers compare its first eight bytes.
constexpr char kBmiSignature[] = "KelvoBMIa";

// Positions that the saver of the first image leaves for the saver of the second (the image's
// transparency mask): where the data start, and the free directory slot and the end of the
// data, from that start.
struct BmiSlots {
  int32_t start = 0;  // stream position of the BMI data
  int32_t freeSlot = 0;
  int32_t end = 0;
};

// Information reader: description, size, depth, sizes, palette and frameCount (the number of
// images) for image `imageIndex`; the colour keys go to `keys` (room for 10) and `key_count`
// when given. An older code.
WORD KimGetInfoBMI(tagKimFileRecord* record, const wchar_t* path, DWORD offset, tagKimTransparentKey* keys,
                   int* key_count);
// Row-by-row reader of image `imageIndex`: rows top row first to the record's rowSink.
WORD KimLoadBMIFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row,
                        tagKimTransparentKey* keys, int* key_count);
// Row-by-row writer: image 0 starts a new BMI; image 1 is added to the BMI that the call for
// image 0 wrote, through the slots it left. A file that cannot be completed is removed.
WORD KimSaveBMIToFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row,
                      const tagKimTransparentKey* keys, int key_count, BmiSlots* slots);

// The forms over an OLE or a callback stream: each makes the stream current for the call and
// works from its position, which it restores on failure (the OLE information reader always).
WORD KimGetInfoBMIOle(tagKimFileRecord* record, IStream* stream, tagKimTransparentKey* keys, int* key_count);
WORD KimLoadBMIFromOle(tagKimFileRecord* record, IStream* stream, KimRowCallback per_row, tagKimTransparentKey* keys,
                       int* key_count);
WORD KimSaveBMIToOle(tagKimFileRecord* record, IStream* stream, const tagKimTransparentKey* keys, int key_count,
                     BmiSlots* slots);
WORD KimGetInfoBMICallback(tagKimFileRecord* record, tagSTREAMCB* stream, tagKimTransparentKey* keys, int* key_count);
WORD KimLoadBMIFromCallback(tagKimFileRecord* record, tagSTREAMCB* stream, KimRowCallback per_row,
                            tagKimTransparentKey* keys, int* key_count);
WORD KimSaveBMIToCallback(tagKimFileRecord* record, tagSTREAMCB* stream, const tagKimTransparentKey* keys,
                          int key_count, BmiSlots* slots);

// The entry roles of the codec table: with a null path the current stream from its position
// (which the information reader keeps); no colour keys.
WORD KimGetBMIFileInfo(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
WORD KimLoadBMIFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row);
WORD KimSaveBMIFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row);
