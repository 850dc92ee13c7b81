// SPDX-License-Identifier: GPL-3.0-or-later
// Loading images: the stream and file loaders, which hand a stream and a load context to the
// reader of the detected format and move what it delivered into a new image; the fronts of
// the media explorer; the older entry point by path, with its fall-back to the older file
// readers under the process-wide mutex "KIMLoadImageMutex"; and the OMFB file reader.
//
// Loaders answer the image (released with KIMDeleteImage) or 0; a load that asked for pixels
// never answers an image without them. The reader's result is kept as the calling thread's
// last error for the library's own operations, which is not exported: callers outside the
// library see only the image or 0. No function lets an exception out.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim_codecs.h"
#include "kba/kim.h"
#include "platform/win/types.h"

struct tagSTREAMCB;
struct IStream;

// The older progress function: rows done and rows in total; it cannot cancel.
using KimOldProgressFunction = void (*)(int done, int total);

// Loads from the stream's position. `format_id` 0 probes the readers; another id asks only
// that format's reader. `flags` are the load flags (KIMLOAD_*); the parent window is not used.
// The stream stays open where the reader left it.
extern "C" KBA_API HIMAGE KimLoadImageFromStream(tagSTREAMCB* stream, UINT format_id, UINT flags, HWND parent,
                                                 KimProgressCallback progress, void* user);
// KimLoadImageFromStream without progress, the flags built from three switches.
extern "C" KBA_API HIMAGE KdaLoadImageFromStream(tagSTREAMCB* stream, UINT format_id, HWND parent, int switch_a,
                                                 int switch_b, int switch_c);

// Loads a file from the byte offset: with `format_id` and `offset` both 0 the extension
// names the format. An empty file (or an offset at its end) gives kKbaNoImageData. When the
// stream loader gives nothing for a pixel request, the older entry point tries the file.
extern "C" KBA_API HIMAGE KimLoadImageFromFileW(const wchar_t* path, int32_t offset, UINT format_id, UINT flags,
                                                HWND parent, KimProgressCallback progress, void* user);
// The same for a UTF-8 path.
extern "C" KBA_API HIMAGE KimLoadImageFromFileA(const char* path, int32_t offset, UINT format_id, UINT flags,
                                                HWND parent, KimProgressCallback progress, void* user);
// The media explorer's front: flags from two switches and the preview settings; never
// answers an image without pixels.
extern "C" KBA_API HIMAGE KdaLoadImageW(const wchar_t* path, HWND parent, int switch_a, int switch_b, UINT flags,
                                        KimProgressCallback progress, void* user);
extern "C" KBA_API HIMAGE KdaLoadImageA(const char* path, HWND parent, int switch_a, int switch_b, UINT flags,
                                        KimProgressCallback progress, void* user);

// The older entry point: flags (~mask & 0xFFFF) | extra, the extension's format, the stream
// reader when the format has one, else (or when it gives nothing) the older file readers.
extern "C" KBA_API HIMAGE KIMLoadImageOffsetW(HWND parent, const wchar_t* path, int32_t offset,
                                              KimOldProgressFunction progress, int mask, int extra);
extern "C" KBA_API HIMAGE KIMLoadImageOffsetA(HWND parent, const char* path, int32_t offset,
                                              KimOldProgressFunction progress, int mask, int extra);
extern "C" KBA_API HIMAGE KIMLoadImageW(HWND parent, const wchar_t* path, KimOldProgressFunction progress, int mask,
                                        int extra);
extern "C" KBA_API HIMAGE KIMLoadImageA(HWND parent, const char* path, KimOldProgressFunction progress, int mask,
                                        int extra);

// The older stream loaders of BMP files (and of the suite's own bitmap format once it has a
// reader): from the stream's position, through the older readers of the format that the
// first bytes announce. On failure the stream is back at its position. The window is not
// used; the progress function is told the rows read.
extern "C" KBA_API HIMAGE KIMLoadImageOleStream(HWND parent, IStream* stream, KimOldProgressFunction progress);
extern "C" KBA_API HIMAGE KIMLoadImageStreamCB(tagSTREAMCB* stream, KimOldProgressFunction progress);

// Keeps the break-lock switch and answers 1; loading does not consult it.
extern "C" KBA_API int KIMLockBreakLoad(int value);

// Reads an OMFB file from the path, or, with a null path, from the open file handle (rewound
// to its start and left open). 0 for a file that is not a whole, well-formed OMFB file.
extern "C" KBA_API HIMAGE LoadOMFB(const wchar_t* path, HANDLE file);
