// SPDX-License-Identifier: GPL-3.0-or-later
// The entry points of the GIF codec (format id 20: .gif). Every frame of an animation becomes
// an image of its own size chained behind the first; placement, timing, disposal,
// transparency, texts and the suite's application blocks travel in the frames' CGifData.
#pragma once

#include <cstdint>

#include "kba/formats/codec_contract.h"

// Stream reader: every frame, the animation data and, with KIMLOAD_GIF_BLOCKS, the comments
// and the suite's application blocks. The progress callback is not called.
int32_t KimLoadGIFFromStream(tagSTREAMCB* stream, tagKimLoadContext* context, KimProgressCallback progress,
                             void* user);
// Information reader: description, size, depth, palette and the graphic control values of the
// record's imageIndex, frameCount; an older code.
WORD KimGetInfoGIF(tagKimFileRecord* record, const wchar_t* path, DWORD offset);
// Row-by-row reader of the frame `imageIndex` that the information reader described: rows of
// the record's depth to rowSink, top row first (interlaced files in their stored order); the
// frame's data go into a new gifData. An older code.
WORD KimLoadGIFFromFile(tagKimFileRecord* record, const char* path, DWORD offset, KimRowCallback per_row);
// Row-by-row writer: appends one image to the file (with the header for imageIndex 0 and the
// trailer when variantBits is 0). The record's gifData must be present. An older code; a file
// that could not be completed is removed.
WORD KimSaveGIFToFile(tagKimFileRecord* record, const char* path, KimRowCallback per_row);
