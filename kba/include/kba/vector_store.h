// SPDX-License-Identifier: GPL-3.0-or-later
// The vector preview layer's store of loaded drawings, addressed by small integer handles:
// Windows metafiles kept as their records, other vector formats as documents of the vector
// engine; and readers of vector document headers.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/win/types.h"

// Loads the file (UTF-8 path) and answers its handle (the smallest free one from 1), or 0.
extern "C" KBA_API int KVLLoadImageOffset(const char* path, int reserved, int reserved2);
// The drawing's size: the bounding box of a placeable metafile, else 299 x 299; 0 for an
// unknown handle.
extern "C" KBA_API int KVLWidth(int handle);
extern "C" KBA_API int KVLHeight(int handle);
// Draws the drawing into the rectangle; nonzero when something was drawn.
extern "C" KBA_API int KVLStretchDraw(HDC dc, const RECT* target, int handle);
// Frees the drawing; FALSE for handle 0.
extern "C" KBA_API BOOL KVLDeleteImage(int handle);
// The major version of a vector document (4 or 5 for packet streams), 0 when none.
extern "C" KBA_API int KvlGetKvdMajorVersion(const wchar_t* path);
// The packet stream's header block (see Kvd4xLoadHeader); the caller frees it.
extern "C" KBA_API HGLOBAL KvlLoadKvd4xHeader(const wchar_t* path);
// Fills the 144-byte document-data record of a packet stream; TRUE when found.
extern "C" KBA_API BOOL KvlGetKvd4xDocumentData(const wchar_t* path, void* data);
