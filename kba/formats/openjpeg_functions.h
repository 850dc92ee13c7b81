// SPDX-License-Identifier: GPL-3.0-or-later
// The functions of OpenJPEG that the JPEG 2000 reader calls, loaded on first use.
#pragma once

#include <openjpeg.h>

#include "platform/win/library_functions.h"

#define KBA_OPENJPEG_FUNCTIONS(X)                                                                        \
  X(opj_codec_set_threads) X(opj_create_decompress) X(opj_decode) X(opj_destroy_codec)                     \
  X(opj_destroy_cstr_info) X(opj_end_decompress) X(opj_get_cstr_info) X(opj_image_destroy) X(opj_read_header) \
  X(opj_set_decoded_resolution_factor) X(opj_set_default_decoder_parameters) X(opj_set_error_handler)       \
  X(opj_set_info_handler) X(opj_set_warning_handler) X(opj_setup_decoder) X(opj_stream_create)              \
  X(opj_stream_destroy) X(opj_stream_set_read_function) X(opj_stream_set_seek_function)                     \
  X(opj_stream_set_skip_function) X(opj_stream_set_user_data) X(opj_stream_set_user_data_length)

struct OpenJpegFunctions {
  KBA_OPENJPEG_FUNCTIONS(KP_FUNCTION_SLOT)
};

// Null when OpenJPEG is not present.
const OpenJpegFunctions* OpenJpeg();
