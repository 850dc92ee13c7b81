// SPDX-License-Identifier: GPL-3.0-or-later
// The media format registry: one process-wide table of every file extension the browser can
// show, built when the media layer starts; extension filters; and the media kind of a path.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/win/types.h"

// Categories (the low byte of an entry's kind) and the sources that offered the extension.
constexpr uint32_t KDA_FORMAT_RASTER = 1;
constexpr uint32_t KDA_FORMAT_DOCUMENT = 2;
constexpr uint32_t KDA_FORMAT_MOTION = 3;
constexpr uint32_t KDA_FORMAT_AUDIO = 4;
constexpr uint32_t KDA_FORMAT_FROM_MEDIA_FRAMEWORK = 0x80000000u;
constexpr uint32_t KDA_FORMAT_FROM_LISTS = 0x40000000u;
constexpr uint32_t KDA_FORMAT_FROM_VECTOR_ENGINE = 0x20000000u;

// Media kinds of KdaGetImageTypeExW.
constexpr int KDA_MEDIA_NONE = 0;
constexpr int KDA_MEDIA_RASTER = 1;
constexpr int KDA_MEDIA_DOCUMENT = 2;
constexpr int KDA_MEDIA_ANIMATED_GIF = 3;
constexpr int KDA_MEDIA_FLIC = 4;
constexpr int KDA_MEDIA_AUDIO = 5;
constexpr int KDA_MEDIA_VIDEO = 6;
constexpr int KDA_MEDIA_GIF_UNEXAMINED = 7;
// Capability bits: the suite opens the file itself, a preview picture can be made.
constexpr DWORD KDA_CAN_OPEN = 1;
constexpr DWORD KDA_CAN_PREVIEW = 2;

// An extension filter: "*.ext;" elements in lower case, in one block.
struct KdaExtFilter {
  int32_t size;      // bytes of the whole block
  int32_t capacity;  // characters of the text, terminator included
  wchar_t* text;     // just behind this header, in the same block
};

extern "C" KBA_API int KdaFormatGetCount();
// The entry's extension (upper case, no dot) and its kind; null for an index out of range,
// `kind` then untouched.
extern "C" KBA_API const wchar_t* KdaFormatGetInfoW(int index, DWORD* kind);

extern "C" KBA_API KdaExtFilter* KdaFormatCreateExtFilter();
// A filter holding the text as given; null or empty text gives an empty filter.
extern "C" KBA_API KdaExtFilter* KdaFormatCreateExtFilterFrom(const wchar_t* text);
// Appends "*.ext;" (the extension lower-cased) and returns the filter, which may be a new
// block (the old one is then freed); null for null arguments or without memory (the filter
// passed in stays valid then).
extern "C" KBA_API KdaExtFilter* KdaFormatAddExtensionW(KdaExtFilter* filter, const wchar_t* ext);
extern "C" KBA_API KdaExtFilter* KdaFormatDuplicateExtFilter(const KdaExtFilter* filter);
// The text, or null when it is empty (or for null).
extern "C" KBA_API const wchar_t* KdaFormatGetExtString(const KdaExtFilter* filter);
extern "C" KBA_API void KdaFormatDeleteExtFilter(KdaExtFilter* filter);

// The media kind of the path. With `checkFile` the path must name an existing file
// (`attributes`: -1 unknown, read and stored back; else used as given); with `examineFrames` a
// GIF's frames are counted (3 for more than one), else a GIF gives 7. `capabilities` (may be
// null) receives KDA_CAN_OPEN and KDA_CAN_PREVIEW.
extern "C" KBA_API int KdaGetImageTypeExW(const wchar_t* path, BOOL checkFile, DWORD* attributes, BOOL examineFrames,
                                          DWORD* capabilities);
// The same with the file checked and frames examined.
extern "C" KBA_API int KdaGetImageTypeW(const wchar_t* path);
