// SPDX-License-Identifier: GPL-3.0-or-later
// Windows and enhanced metafiles, recorded. A metafile DC keeps a DC's state and records
// what is drawn on it in logical coordinates: lines, polygons, rectangles, ellipses, curves,
// paths, pattern fills, DIB stretches, text and pixels, with the pens, brushes, fonts, modes,
// mapping and clip they are drawn with. Other drawing fails on it (ERROR_NOT_SUPPORTED). The
// metafiles themselves are bytes in memory, also written to a file when one is named.
//
// Windows metafiles hold 16-bit coordinates (drawing beyond them fails), no curves (they are
// recorded as polylines), no paths (a path is recorded as what filling or stroking draws; a
// clip path fails), only rectangular clips (a region clip is recorded as its bounds), pattern
// brushes as solid brushes of their colour, and text in a single-byte character set (what is
// outside Latin-1 becomes '?'). Enhanced metafiles hold it all, but pattern brushes as above.
#pragma once

#include "platform/gdi/dc.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// Opaque handles of closed metafiles.
struct HMETAFILE__ {
  int unused;
};
using HMETAFILE = HMETAFILE__*;
struct HENHMETAFILE__ {
  int unused;
};
using HENHMETAFILE = HENHMETAFILE__*;

// A Windows metafile with the mapping mode and extents (hundredths of a millimetre in
// MM_ANISOTROPIC) it is meant to be shown with, as the clipboard passes it.
struct METAFILEPICT {
  LONG mm;
  LONG xExt;
  LONG yExt;
  HMETAFILE hMF;
};

// A Windows metafile DC; `file` null records in memory only. Null without memory.
extern "C" KPLATFORM_API HDC CreateMetaFileW(LPCWSTR file);
// Ends the recording and deletes the DC: the metafile, written to its file when it has one;
// null for a DC that is no Windows metafile DC or a file that cannot be written.
extern "C" KPLATFORM_API HMETAFILE CloseMetaFile(HDC dc);
extern "C" KPLATFORM_API BOOL DeleteMetaFile(HMETAFILE metafile);
// The metafile's bytes: their count for null data, 0 when `size` is too small.
extern "C" KPLATFORM_API UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID data);

// An enhanced metafile DC. `reference` gives the device whose pixels and millimetres the
// header names (null: the screen); `frame` is the picture's rectangle in hundredths of a
// millimetre (null: the drawing's bounds); `description` is two strings, each ended by a
// NUL, the second followed by another (may be null).
extern "C" KPLATFORM_API HDC CreateEnhMetaFileW(HDC reference, LPCWSTR file, const RECT* frame, LPCWSTR description);
extern "C" KPLATFORM_API HENHMETAFILE CloseEnhMetaFile(HDC dc);
extern "C" KPLATFORM_API BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
extern "C" KPLATFORM_API UINT GetEnhMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* data);
