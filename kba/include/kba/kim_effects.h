// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel kernels of the bitmap effects (per-colour adjustments, a 5x5 convolution, a mosaic)
// and the preview images of the bitmap core: reduction to a preview size, the preview
// loader and the trial saves that show how an image reads back in a format.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_depth.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "platform/win/types.h"

// The kernel of KimApplyKernel5x5. Weight row 0 applies to memory row y - 2 (rows counted
// from the bottom scan line) and row 4 to y + 2; column 0 to x - 2 and column 4 to x + 2.
struct KimEffectKernel {
  int16_t weights[25];
  uint8_t divisor;       // never 0
  uint8_t red_offset;    // added after the division
  uint8_t green_offset;
  uint8_t blue_offset;
  uint8_t grey;          // 1: every channel takes the mean of the three weighted sums
};

// ---- Per-colour operations on the channels of one colour, changed in place ----

// v becomes ((v - 128) x (contrast + 128)) / 128 + brightness + 128, clipped to 0..255.
extern "C" KBA_API void KimAdjustBrightnessContrast(BYTE* red, BYTE* green, BYTE* blue, int contrast,
                                                   int brightness);
// Rotates the hue by `hue` degrees (120 turns red into green's place), scales the distance
// of each channel from the grey mean by the saturation and adds the brightness.
extern "C" KBA_API void KimAdjustHueSaturation(BYTE* red, BYTE* green, BYTE* blue, int hue, int saturation,
                                              int brightness);

// ---- Image kernels: 24-bit images changed in place, one tick per row; other images are left alone ----

extern "C" KBA_API void KimApplyKernel5x5(HIMAGE image, const KimEffectKernel* kernel, KimTickCallback tick);
// Replaces every block of n x n pixels (aligned to the top-left corner) by its mean colour;
// n below 2 does nothing.
extern "C" KBA_API void KimMosaic(HIMAGE image, int n, KimTickCallback tick);

// ---- Previews ----

// True for an 8-bit image whose 256 palette entries are the grey ramp (i, i, i) in order, or
// with `also_inverted` the descending ramp.
extern "C" KBA_API int KbaIsGreyPaletteImage(HIMAGE image, int also_inverted);
// Reduces an image to fit within width x height, keeping its proportions. With `take_over`
// the caller hands the image over and gets it back when it fits, else a new image (and the
// passed one is released). Without it the caller keeps its image and gets a new one, or 0
// when the image already fits.
extern "C" KBA_API HIMAGE KbaNormalizePreviewSize(HIMAGE image, int width, int height, int take_over);
// A preview of the file within width x height: the format reader's embedded or reduced
// preview where the format has one, else the reduced full image; 0 on failure.
extern "C" KBA_API HIMAGE KIMLoadImagePreviewOffsetW(HWND parent, LPCWSTR path, int32_t offset, int width,
                                                    int height, int metadata,
                                                    KimOldProgressFunction progress);
// The same preview with the transparency of the image kept (attached, not flattened onto
// white), for pictures drawn over their own background such as thumbnails.
extern "C" KBA_API HIMAGE KimLoadImagePreviewKeepingAlphaW(LPCWSTR path, int32_t offset, int width, int height,
                                                          int metadata);
// The image as it reads back after a JPEG save with quality 1 to 100, or 0; `file_size`
// receives the size of the JPEG file.
extern "C" KBA_API HIMAGE KimGetJPGQualityPreview(HIMAGE image, int quality, DWORD* file_size);
// Saves the image with the settings into a trial file and, with `reload`, answers it as it
// reads back (0 otherwise and on failure); `file_size` receives the size of the trial file.
extern "C" KBA_API HIMAGE KimGetFormatPreview(HIMAGE image, const tagKbaFormatInfo* settings, DWORD* file_size,
                                             int reload, KimProgressCallback callback, void* data);
