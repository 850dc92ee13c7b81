// SPDX-License-Identifier: GPL-3.0-or-later
// The suite's private special-data block (TIFF field 50776, "KELVOIFD"): the embedded preview
// block (kba/kim/icm/preview_block.h) under the names the TIFF codec calls.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "platform/win/types.h"

struct tagKimLoadContext;

// The reserved area that the marker flag asks for: room for a signature.
constexpr unsigned kKimSpecialDataReserved = 4096;

// Builds the block for the image into a new[] array (*data, freed by the caller with
// delete[]) of *size bytes: a preview for images of at least 800 x 800 pixels and, with
// `marker`, a reserved area of 4096 zero bytes. Nonzero when a block was built; 0 (and *data
// null) when there is nothing to hold, for null arguments or when memory fails.
int KimSpecialDataToIFD(BYTE** data, uint32_t* size, HIMAGE image, int marker);

// Reads a block into the load context (see KimReadPreviewBlock). Nonzero when it was read.
int KimSpecialDataFromIFD(const BYTE* block, uint32_t size, tagKimLoadContext* context);
