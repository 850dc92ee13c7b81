// SPDX-License-Identifier: GPL-3.0-or-later
// Rewriting JPEG files without decoding their pixels: the DCT coefficients are copied from one
// stream to another (moved for a rotation or flip), so nothing is compressed again. The
// stream forms read the source stream and write the target stream from their positions; they
// answer 0 or -1 (any failure, a source that is not a JPEG included, leaving the target as far
// as it was written) and store that as the thread's error code.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/win/types.h"

struct tagSTREAMCB;

// Transform codes of KimTransformJpegLossless.
constexpr int KIM_JPEG_TRANSFORM_NONE = 0;  // the coefficients copied as they are
constexpr int KIM_JPEG_TRANSFORM_FLIP_VERTICAL = 1;
constexpr int KIM_JPEG_TRANSFORM_FLIP_HORIZONTAL = 2;
constexpr int KIM_JPEG_TRANSFORM_ROTATE_90 = 3;  // clockwise
constexpr int KIM_JPEG_TRANSFORM_ROTATE_180 = 4;
constexpr int KIM_JPEG_TRANSFORM_ROTATE_270 = 5;  // clockwise
constexpr int KIM_JPEG_TRANSFORM_TRANSPOSE = 6;   // across the top-left to bottom-right axis
constexpr int KIM_JPEG_TRANSFORM_TRANSVERSE = 7;  // across the top-right to bottom-left axis

// Rotates or flips the image losslessly. Edge blocks of a partial iMCU that the transform
// would have to move are trimmed away. Every APPn and COM segment is carried over in order,
// except the suite's own signature segment (APP14 "Kelvo"), which no longer matches a changed
// file, and the JFIF and Adobe headers, which the library writes anew.
extern "C" KBA_API int KimTransformJpegLossless(tagSTREAMCB* source, tagSTREAMCB* target, int transform);

// Copies the image without any APPn or COM segment: the target holds the library's own JFIF
// or Adobe header and the image.
extern "C" KBA_API int KimCopyJpegWithoutMarkers(tagSTREAMCB* source, tagSTREAMCB* target);

// Embeds an ICC profile (a size of 0 is taken from the profile's header) or, with a null
// profile, only removes one. With `keep` 1 a profile already in the file stays and no new one
// is added; with 0 it is removed. The new profile's APP2 chunks go just before the first
// segment of APP2 or above, or after the last segment. COM segments are not kept.
extern "C" KBA_API int KimEmbedJpegICCProfile(tagSTREAMCB* source, tagSTREAMCB* target, const BYTE* profile,
                                              uint32_t size, int keep);

// Sets (`set` 1) or clears (0) the from-PDF mark of the JPEG file at `path`, which tells that
// the image was taken out of a PDF document. The file is rewritten beside itself and replaced
// only when the rewrite succeeded, inside a file-sync write section; the change is reported
// to the folder change journal. 1 on success; 0 for a path whose extension is not a JPEG one
// and for any failure, the file then being untouched.
extern "C" KBA_API int KimSetJpegFromPDF(const wchar_t* path, int set);

// Drops every APP2 "ICC_PROFILE" segment and writes the profile (size 0: from its header; null:
// none) as APP2 chunks after the APP0 and APP1 segments; the scan is copied byte for byte. With
// `keep` set and a profile already in the file, the file is copied as it is.
extern "C" KBA_API int32_t KimJpegReplaceICCProfile(tagSTREAMCB* source, tagSTREAMCB* destination,
                                                    const BYTE* profile, int size, int keep);
