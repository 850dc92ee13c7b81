// SPDX-License-Identifier: GPL-3.0-or-later
// The functions of libdeflate that unpack whole zlib streams, loaded on first use.
#pragma once

#include <libdeflate.h>

#include "platform/win/library_functions.h"

#define KBA_DEFLATE_FUNCTIONS(X) \
  X(libdeflate_alloc_decompressor) X(libdeflate_free_decompressor) X(libdeflate_zlib_decompress)

struct DeflateFunctions {
  KBA_DEFLATE_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Null when libdeflate is not present.
const DeflateFunctions* Deflate();
