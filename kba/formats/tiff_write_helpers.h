// SPDX-License-Identifier: GPL-3.0-or-later
// Opening and closing libtiff handles for writing: the first open in the process installs the
// tag extender that gives every handle the suite's private field definitions.
#pragma once

#include <tiffio.h>

struct tagSTREAMCB;

// The libtiff tag extender: merges the private field definitions (kTiffPrivateFields) into the
// handle, then calls the extender that was installed before it. 513 and 514 are left to
// libtiff's old-style JPEG codec, which defines them itself; definitions libtiff already has
// (34665, 34853, 37724) stay libtiff's.
void KimTIFFTagExtender(TIFF* handle);

// A handle writing through `stream` with `mode` ("w+u"), or null. The first call in the
// process installs KimTIFFTagExtender.
TIFF* KimTIFFOpenForWriting(tagSTREAMCB* stream, const char* mode);

// Closes a handle from KimTIFFOpenForWriting (null is allowed); the stream stays open.
void KimTIFFClose(TIFF* handle);
