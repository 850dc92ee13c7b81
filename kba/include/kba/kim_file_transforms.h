// SPDX-License-Identifier: GPL-3.0-or-later
// Turning and mirroring image files on disk: JPEG files without recompression, camera RAW
// files through the orientation value of their XMP side file (their own bytes never change),
// every other file by loading, transforming and saving it.
//
// Codes: the transform codes 0 to 7 of the image operations (0 none, 1 flip top to bottom,
// 2 mirror, 3 quarter turn clockwise, 4 half turn, 5 quarter turn anticlockwise, 6 transpose,
// 7 transverse) and 8 to 11, which depend on the upright picture's shape: 8 and 9 a quarter
// turn clockwise or anticlockwise when it is narrower than high, 10 and 11 when it is wider.
// With automatic rotation on (and always for code 0) the picture is first turned upright by
// its orientation; the result carries orientation 1.
//
// The result is written to a new file beside the destination and renamed over it; the
// earlier destination is kept as a backup until the result has been read back, so a failure
// or a killed process leaves the destination as it was or complete.
#pragma once

#include "kba/export.h"

// 1 on success, 0 on failure (the destination then as before the call). `strict` re-encodes a
// JPEG whose size is not a whole number of blocks instead of trimming its edge; `all_pages`
// transforms every page of a multi-page file (else only the first). Source and destination
// may name the same file; a camera RAW file only transforms into itself (the same pointer)
// while XMP data are read.
extern "C" KBA_API int KimTransformBitmapW(const wchar_t* source, const wchar_t* destination, int code, int strict,
                                           int all_pages);
// KimTransformBitmapW with code 0: the file made physically upright by its orientation.
extern "C" KBA_API int KimTransformByFlagW(const wchar_t* source, const wchar_t* destination, int strict,
                                           int all_pages);
// The same for UTF-8 paths, every page.
extern "C" KBA_API int KimTransformByFlagA(const char* source, const char* destination, int strict);
