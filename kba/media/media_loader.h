// SPDX-License-Identifier: GPL-3.0-or-later
// The media loader: a file classified by its name and loaded into a KdaLoadedImage record as
// a thumbnail of the context's size, a preview, the full image or its frames.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "kba/media_loader.h"
#include "platform/win/types.h"

struct tagKdaContext;

// The classes of files the loader tells apart (the record kinds they load as).
enum class KdaMediaClass : uint32_t { kNone = 0, kRaster = 1, kVector = 2, kFrames = 3, kAnimation = 4, kAudio = 5, kVideo = 6 };

// Whether the path names a file (a volume root never does), reading and handing back its
// attributes when they are not known (-1); `isFolder` tells that it is an existing folder.
bool KdaPathIsFile(const wchar_t* path, DWORD* attributes, bool* isFolder);

// The class of a file by its name (and, for multi-frame formats, its frame count).
KdaMediaClass KdaClassifyMediaFileW(const wchar_t* path);

// Loads the path for the load kind into the record: 1 when something was loaded. `attributes`
// (in: -1 or known attributes; out: those read) and `error` (0 on success, -1 for the loader's
// own failures, the bitmap core's last error for failed raster loads, -100 for a file that
// cannot be opened) may be null; a known file size of 0 loads nothing.
int KdaLoadMediaFileW(tagKdaContext* context, const wchar_t* path, int32_t loadKind, KdaLoadedImage* record,
                      DWORD* attributes, int* error, const uint64_t* fileSize);
// A thumbnail within width x height, or 0.
HIMAGE KdaLoadFilePreviewW(tagKdaContext* context, int width, int height, const wchar_t* path, DWORD* attributes,
                           int* error);
