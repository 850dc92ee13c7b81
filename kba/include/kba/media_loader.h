// SPDX-License-Identifier: GPL-3.0-or-later
// The media loader's result record and the loads without a context.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/win/types.h"

// The result of a load: the object by its kind, owned by the record until it is taken out or
// freed with KdaFreeLoadedImage; objects of the media kinds must be freed on the thread that
// filled the record.
struct KdaLoadedImage {
  uint32_t kind;
  void* object;
  DWORD owningThread;
};

constexpr uint32_t KDA_LOADED_NONE = 0;
constexpr uint32_t KDA_LOADED_IMAGE = 1;      // an HIMAGE
constexpr uint32_t KDA_LOADED_VECTOR = 2;     // a vector document object
constexpr uint32_t KDA_LOADED_FRAMES = 3;     // an HIMAGE with several frames or pages
constexpr uint32_t KDA_LOADED_ANIMATION = 4;  // an open FLIC decoder
constexpr uint32_t KDA_LOADED_AUDIO = 5;      // a playable audio object
constexpr uint32_t KDA_LOADED_VIDEO = 6;      // a playable video object

// Load kinds a caller asks for.
constexpr int32_t KDA_LOAD_FULL = 0;
constexpr int32_t KDA_LOAD_IMAGE = 1;
constexpr int32_t KDA_LOAD_THUMBNAIL = 2;
constexpr int32_t KDA_LOAD_LARGE_PREVIEW = 3;
constexpr int32_t KDA_LOAD_SCREEN_PREVIEW = 4;
constexpr int32_t KDA_LOAD_FULL_NO_RAW_THUMB = 5;
constexpr int32_t KDA_LOAD_CACHED_THUMBNAIL = 6;
constexpr int32_t KDA_LOAD_BACKGROUND_THUMBNAIL = 7;

// Releases the record's object by its kind and empties the record.
extern "C" KBA_API void KdaFreeLoadedImage(KdaLoadedImage* record);
// Loads the file whole without a context: 1 when something was loaded, else 0.
extern "C" KBA_API int KdaGetFileImageW(void* reserved, const wchar_t* path, KdaLoadedImage* record);
