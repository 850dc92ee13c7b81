// SPDX-License-Identifier: GPL-3.0-or-later
// The functions of CharLS that the JPEG-LS decoder calls, loaded on first use.
#pragma once

#include <charls/charls.h>

#include "platform/win/library_functions.h"

#define KBA_CHARLS_FUNCTIONS(X)                                                                              \
  X(charls_jpegls_decoder_create) X(charls_jpegls_decoder_decode_to_buffer) X(charls_jpegls_decoder_destroy)  \
  X(charls_jpegls_decoder_get_destination_size) X(charls_jpegls_decoder_get_frame_info)                       \
  X(charls_jpegls_decoder_get_interleave_mode) X(charls_jpegls_decoder_read_header)                           \
  X(charls_jpegls_decoder_set_source_buffer)

struct CharlsFunctions {
  KBA_CHARLS_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Null when CharLS is not present.
const CharlsFunctions* Charls();
