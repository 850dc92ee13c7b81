// SPDX-License-Identifier: GPL-3.0-or-later
// The functions of libpng's simplified interface that the icon and cursor resources read their
// PNG pictures with, forwarded to libpng, which loads with the first such picture instead of
// being linked: a process that never reads a PNG icon never maps it. The forwarders are hidden,
// so they serve only this library.
//
// Without libpng no picture begins to read (the first call answers 0), so a PNG icon reads as a
// picture libpng cannot take: ERROR_INVALID_DATA.
#include <png.h>

#include "platform/win/library_functions.h"

namespace {

#define KP_PNG_IMAGE_FUNCTIONS(X) X(png_image_begin_read_from_memory) X(png_image_finish_read) X(png_image_free)

struct PngImageFunctions {
  KP_PNG_IMAGE_FUNCTIONS(KP_FUNCTION_SLOT)
};

KP_FUNCTION_TABLE(PngImageFunctions, PngImage, KP_PNG_IMAGE_FUNCTIONS, L"" KP_PNG_FILE)

#define KP_PNG_IMAGE_CALL(name, ...) kp::CallOrZero<PngImage, &PngImageFunctions::name>(__VA_ARGS__)

}  // namespace

int png_image_begin_read_from_memory(png_imagep a, png_const_voidp b, size_t c) {
  return KP_PNG_IMAGE_CALL(png_image_begin_read_from_memory, a, b, c);
}
int png_image_finish_read(png_imagep a, png_const_colorp b, void* c, png_int_32 d, void* e) {
  return KP_PNG_IMAGE_CALL(png_image_finish_read, a, b, c, d, e);
}
void png_image_free(png_imagep a) { return KP_PNG_IMAGE_CALL(png_image_free, a); }
