// SPDX-License-Identifier: GPL-3.0-or-later
// The image API of the bitmap core: the image handle HIMAGE, creation, copies and shared
// references, release, the basic queries and the plain pixel view QIMAGE.
//
// Images keep their rows bottom-up, each row padded to a multiple of 4 bytes; pixels are
// blue, green, red (and alpha at 32 bits); colour tables follow the header as blue, green,
// red, 0. No function lets an exception out; failures answer 0, null or a zeroed view.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/gdi/bitmap.h"
#include "platform/win/types.h"

// The handle of an image: the address of its object, 0 for no image. A handle stays valid
// until the release that gives back its last reference.
using HIMAGE = uintptr_t;

// The colour-space description that KIMCreateImageFast puts into a version-5 header; a
// profile given with a nonzero size is copied into the header block after the colour table.
struct KimColorSpaceRecord {
  DWORD cs_type;
  DWORD intent;
  const BYTE* profile;
  DWORD profile_size;
  CIEXYZTRIPLE endpoints;
  DWORD gamma_red;
  DWORD gamma_green;
  DWORD gamma_blue;
};

// A plain view of an image's pixels; it owns nothing.
struct QIMAGE {
  int32_t width;
  int32_t height;
  int32_t stride;           // bytes per row of the whole image
  int32_t row_gap;          // bytes at the end of each viewed row beyond its pixels
  BYTE* bits;               // first byte of the view in memory (its bottom row)
  RGBQUAD* palette;         // colour table for 8 bits per pixel and less, else null
  int32_t bits_per_pixel;
  HIMAGE source;
  RECT rect;                // the viewed rectangle, right and bottom included; zero for the whole image
};

// Depth code of KIMCreateImageFast for 16 bits per pixel in 5-6-5 form in a DIB section.
constexpr WORD KIM_DEPTH_RGB565 = 16000;

// ---- Creation: a new image with one reference, or 0 ----

// A cleared image in a DIB section (16 and 48 bits per pixel go to plain memory), with the
// default palette of its depth.
extern "C" KBA_API HIMAGE KIMCreateImage(int width, int height, int bits_per_pixel);
// depth_code: a depth rounded up to 1, 4, 8, 24 or 32 bits, KIM_DEPTH_RGB565, or 16 / 48 for
// plain memory. Without `clear` the colour table and the pixels are zero. A colour-space
// record gives the image a version-5 header.
extern "C" KBA_API HIMAGE KIMCreateImageFast(int width, int height, WORD depth_code, int clear,
                                             const KimColorSpaceRecord* color_space);
// With `plain_memory` (or at 48 bits) the pixels lie in 32-byte aligned memory; otherwise as
// KIMCreateImageFast.
extern "C" KBA_API HIMAGE KimCreateImageEx(int width, int height, int bits_per_pixel, int clear, int plain_memory);
// An object without header and pixels, ready for records to be attached.
extern "C" KBA_API HIMAGE KIMCreateEmptyImage();
// An 8-bit cleared image whose palette is the grey ramp.
extern "C" KBA_API HIMAGE KIMCreateGrayScaleImage(int width, int height);
// An image over the caller's rows (1 or 3 channels of 8 or 16 bits; stride 0 or the row
// size of the image). The buffer must outlive the image, which never frees or copies it.
extern "C" KBA_API HIMAGE KimCreateImageAttachBuffer(int width, int height, int channels, int bits_per_channel,
                                                     void* buffer, int stride);

// ---- Copies ----

// Low 16 bits of `share` nonzero: one more reference on the image and on its linked images,
// and the same handle back. Otherwise a full copy (pixels, palette, colour keys, linked
// images, extended data).
extern "C" KBA_API HIMAGE KIMCreateImageFrom(HIMAGE image, UINT share);
// A copy of pixels, palette, colour keys, transparency image, rotation angle and extended
// data, in plain memory when `plain_memory` is set, else in a DIB section.
extern "C" KBA_API HIMAGE KimCreateImageFromEx(HIMAGE image, int plain_memory);
// KimCreateImageFromEx keeping the source's kind of storage.
extern "C" KBA_API HIMAGE KimCreateImageFrom(HIMAGE image);
// An image without pixels that carries copies of the source's extended data.
extern "C" KBA_API HIMAGE KIMDuplicateDataImage(HIMAGE image);
// A full copy including every page.
extern "C" KBA_API HIMAGE KimImageDuplicate(HIMAGE image);
// Moves the pixels into plain memory (`plain_memory` set) or into a DIB section; 1 on
// success, 0 for an invalid image, a 48-bit image asked into a DIB section, or no memory.
extern "C" KBA_API int KimChangeBitmapType(HIMAGE image, int plain_memory);

// ---- Release and reference count ----

// Gives back one reference; answers 0 only for a null handle.
extern "C" KBA_API int KIMDeleteImage(HIMAGE image);
// KIMDeleteImage on *image, which becomes 0 when that answered nonzero; answers its result.
extern "C" KBA_API int KIMDeleteImageSafe(HIMAGE* image);
// Gives back one reference keeping the image's DIB section alive, and hands the section to
// the caller (null when the pixels were not in one).
extern "C" KBA_API HBITMAP KIMDeleteImageDetach(HIMAGE image);
// The current reference count, 0 for an invalid handle.
extern "C" KBA_API int KimGetImageReferenceCount(HIMAGE image);
// Frees a block that the library allocated with ::operator new for the caller; null is allowed.
extern "C" KBA_API void KimDelete(void* block);
extern "C" KBA_API void KimDNGSDKFreeWhiteBalanceSettings(void* block);

// ---- Queries: 0 or null for an invalid handle or an image without header ----

extern "C" KBA_API HBITMAP KIMGetBitmap(HIMAGE image);
extern "C" KBA_API int KIMWidth(HIMAGE image);
extern "C" KBA_API int KIMHeight(HIMAGE image);
extern "C" KBA_API int KIMbpp(HIMAGE image);
extern "C" KBA_API DWORD KIMSizeImage(HIMAGE image);
// The header block: header and colour table.
extern "C" KBA_API BITMAPINFOHEADER* KIMGetBitmapInfoHeader(HIMAGE image);
extern "C" KBA_API BYTE* KIMGetBits(HIMAGE image);
// Bytes per row: ((bits per pixel x width + 31) / 32) x 4.
extern "C" KBA_API int KIMGetScanBytes(HIMAGE image);
// Stores a caller's pointer and answers the previous one.
extern "C" KBA_API void* KimSetImageUserData(HIMAGE image, void* user_data);
extern "C" KBA_API void* KimGetImageUserData(HIMAGE image);

// A view of the whole image; all zero for an invalid handle.
KBA_API QIMAGE HIMAGE2QIMAGE(HIMAGE image);
// A view of a rectangle (right and bottom included) inside the image, at depths that are a
// multiple of 8; otherwise the view of the whole image.
KBA_API QIMAGE HIMAGE2QIMAGE(HIMAGE image, const RECT* rect);

// Gives an 8-bit image the grey-ramp palette of transparency masks; other depths are left alone.
extern "C" KBA_API void KimInitAlphaPalette(HIMAGE image);
