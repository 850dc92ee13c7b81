// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's private special-data block (TIFF field 50776, "KELVOIFD"): a small TIFF structure
// of its own whose one directory holds a JPEG preview of the image with its size, and a
// marker. Tags of the directory: 1 the preview's JPEG bytes (UNDEFINED), 2 and 3 its width and
// height (LONG), 4 the marker (LONG).
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "platform/win/types.h"

struct tagKimLoadContext;

// The longest block that is built.
constexpr uint32_t kKimSpecialDataLimit = 65536;

// Builds the block for the image into a new[] array (*data, freed by the caller with
// delete[]) of *size bytes: a preview fitted into 160 × 120 for images of at least 800 × 800
// pixels, into 256 × 256 for images of at least 1200 × 1200, and with `marker` a marker entry
// of value 1. A preview that would make the block pass 64 KiB is left out. Nonzero when a
// block was built; 0 (and *data null) when there is nothing to hold, for null arguments or
// when memory fails.
int KimSpecialDataToIFD(BYTE** data, uint32_t* size, HIMAGE image, int marker);

// Reads a block into the load context: a non-zero marker sets bit 2 of infoBits; for a
// preview request (wanted width and height in the context) with metadata previews enabled, a
// preview at least as large as wanted becomes the context's image when it has none. Nonzero
// when the block was read.
int KimSpecialDataFromIFD(const BYTE* block, uint32_t size, tagKimLoadContext* context);
