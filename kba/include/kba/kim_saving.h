// SPDX-License-Identifier: GPL-3.0-or-later
// Saving images into files and streams through the format writers. A file save never leaves
// a half-written file where a complete one was: the earlier file is kept as a backup
// "<path>.<hex>.kbk" until the new content has replaced it, the new content is written beside
// the target and renamed over it, and every change is reported to the folder change journal.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim_codecs.h"
#include "kba/kim.h"
#include "kba/kim_formats.h"
#include "platform/win/types.h"

struct IStream;

// The progress function of the older save calls: rows done and rows in total.
using KimSaveProgressProc = int (*)(int done, int total);

// Writes the image into the stream at its position with the effective settings: the image's
// stored ones without `settings`, or when bit 0 of their flags is set and the stored ones
// name a format; else the caller's. 1 when the writer answered 0 or more, else 0. The last
// error is the writer's result, or kKbaBadArgument for a null stream or image and for a
// format that has no stream writer. The parent window is not used.
extern "C" KBA_API int KimSaveImageToStream(tagSTREAMCB* stream, HIMAGE image, const tagKbaFormatInfo* settings,
                                            HWND parent, KimProgressCallback progress, void* user);
// Saves the image into a file in the format of `settings` (or the image's stored one): first
// through the stream writer, then, when that fails, through the older writer of the format.
// On success the settings used are stored in the image. 1 saved, 0 not saved; last error
// kKbaBadArgument for a null path, kKbaCannotOpen when the target cannot be written, else
// the writer's result.
extern "C" KBA_API int KimSaveImageToFileW(const wchar_t* path, HIMAGE image, const tagKbaFormatInfo* settings,
                                           HWND parent, KimProgressCallback progress, void* user);

// The older save calls: the image is first brought within the depth range of the format.
// `option` and `quality` are the older per-format words (JPEG: option 1 writes grey, quality
// 0 the default quality; PNG: option bit 7 interlaced, quality 1 to 9 the compression
// level). 1 saved, 0 not saved.
extern "C" KBA_API WORD KIMSaveImageW(HIMAGE image, const wchar_t* path, WORD format_id, UINT option, WORD quality,
                                      KimSaveProgressProc progress);
// KIMSaveImageW with a UTF-8 path.
extern "C" KBA_API WORD KIMSaveImageA(HIMAGE image, const char* path, WORD format_id, UINT option, WORD quality,
                                      KimSaveProgressProc progress);
// KIMSaveImageA after bringing the image to the depth that some formats want: GIF and WPG
// 8 bits (from more than 8), JPEG 24, TGA 8 (from 4), TIFF 1 for option 8 and 24 for
// options 16 and 64.
extern "C" KBA_API WORD KIMSaveImageEx(HIMAGE image, const char* path, WORD format_id, UINT option, WORD quality,
                                       KimSaveProgressProc progress);

// Write a BMP file (format 40) of the image at the position of the caller's OLE stream or
// callback stream, followed by one of its transparency image when it has one. 1 when the
// image was written; 0 for a null or stale image, a null stream, a failed write and for
// formats other than BMP.
extern "C" KBA_API WORD KIMSaveImageOleStream(HIMAGE image, IStream* stream, WORD format_id);
extern "C" KBA_API WORD KIMSaveImageStreamCB(HIMAGE image, tagSTREAMCB* stream, WORD format_id);
