// SPDX-License-Identifier: GPL-3.0-or-later
// The embedded preview block that the TIFF writer stores in its private field 50776: a
// little-endian directory of one or two entries (tag 2: a reduced JPEG copy of the image;
// tag 3: a reserved area of zero bytes that a signature fills later), with data offsets
// counted from the start of the block, and no next directory.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/kim_streams.h"

struct tagKimLoadContext;

// The longest block that is built.
constexpr int kKimPreviewBlockLimit = 65536;
// The longest JPEG preview.
constexpr int kKimPreviewJpegLimit = 32768;

// Writes the block for the image (or only the reserved area without an image) into an open
// stream; `length` receives the bytes written. 1 on success; 0 with length 0 when there is
// nothing to write or a write failed (bytes already written are then to be ignored).
int KimWritePreviewBlock(tagSTREAMCB* stream, unsigned& length, HIMAGE image, int reserved);

// The block in a new[] buffer of 65536 bytes that the caller releases with delete[], and its
// length. 1 on success; 0 (and a null buffer) when there is nothing to write or the block would
// not fit.
int KimBuildPreviewBlock(BYTE** block, int& length, HIMAGE image, unsigned reserved);

// Reads a block into a load context: for a reduced-image request (KIMLOAD_PREVIEW, wanted size
// in the context) with embedded previews enabled, a preview at least as large as wanted in one
// dimension becomes the context's image when it has none; a reserved area whose first four
// bytes are not zero sets the value 4 in the context's infoBits. 1 when every entry was read.
int KimReadPreviewBlock(const BYTE* bytes, int length, tagKimLoadContext* context);
