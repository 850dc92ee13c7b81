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

// Metafiles read back. Every metafile is checked whole when its handle is made: an enhanced
// metafile's records chain from its header to its end record, a Windows metafile's from its
// header to its end record; each record is checked again against the counts and offsets it
// holds before it is played, and one that fails is not played (ERROR_INVALID_DATA).
struct ENHMETARECORD {
  DWORD iType;
  DWORD nSize;
  DWORD dParm[1];
};
struct METARECORD {
  DWORD rdSize;  // in 16-bit words
  WORD rdFunction;
  WORD rdParm[1];
};
// The objects an enumeration has created, by the index their records name; an enhanced
// metafile's entry 0 is the metafile itself.
struct HANDLETABLE {
  HGDIOBJ objectHandle[1];
};
using ENHMFENUMPROC = int (*)(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record, int handles, LPARAM data);
using MFENUMPROC = int (*)(HDC dc, HANDLETABLE* table, METARECORD* record, int handles, LPARAM data);

// Handles of copies of metafile bytes, or of a file's; null (ERROR_INVALID_DATA) for bytes
// that are no sound metafile of the kind.
extern "C" KPLATFORM_API HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
extern "C" KPLATFORM_API HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);
extern "C" KPLATFORM_API HENHMETAFILE GetEnhMetaFileW(LPCWSTR file);
// An enhanced metafile of the same drawing as a Windows metafile. `picture` (may be null)
// gives the frame in hundredths of a millimetre by its extents in MM_ANISOTROPIC and
// MM_ISOTROPIC; otherwise the frame is the drawing's bounds on the screen. `reference` is
// not used: the screen is the reference device.
extern "C" KPLATFORM_API HENHMETAFILE SetWinMetaFileBits(UINT size, const BYTE* data, HDC reference,
                                                         const METAFILEPICT* picture);

// A Windows metafile of the same drawing as an enhanced metafile: its bytes (their count for
// null data, 0 when `size` is too small or the drawing cannot be played). The picture keeps
// its frame, in the pixels of the device its header names; `map_mode` and `reference` are not
// used. What a Windows metafile cannot hold is recorded as its recorder records it.
extern "C" KPLATFORM_API UINT GetWinMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* data, INT map_mode,
                                                 HDC reference);

// Calls `callback` with each record, in order, until it answers 0 (then FALSE). With a DC the
// picture's frame is placed into `rect` (logical units of the DC) and the DC's state comes back
// when the enumeration ends; without one (null) the callback gets a null DC and `rect` is not
// used. Objects the records created and left in the table are deleted at the end.
extern "C" KPLATFORM_API BOOL EnumEnhMetaFile(HDC dc, HENHMETAFILE metafile, ENHMFENUMPROC callback, LPVOID data,
                                              const RECT* rect);
// Plays one record onto the DC; creation records put their object into the table at the index
// they name, which must be below `handles`. Pens and fonts keep device units, as everywhere in
// this layer; the world transform and arcs are not drawn.
extern "C" KPLATFORM_API BOOL PlayEnhMetaFileRecord(HDC dc, HANDLETABLE* table, const ENHMETARECORD* record,
                                                    UINT handles);
extern "C" KPLATFORM_API BOOL PlayEnhMetaFile(HDC dc, HENHMETAFILE metafile, const RECT* rect);
// A Windows metafile's records, played in the DC's coordinates; creation records take the
// table's first free entry, as the format counts its objects.
extern "C" KPLATFORM_API BOOL EnumMetaFile(HDC dc, HMETAFILE metafile, MFENUMPROC callback, LPARAM data);
extern "C" KPLATFORM_API BOOL PlayMetaFileRecord(HDC dc, HANDLETABLE* table, const METARECORD* record, UINT handles);
extern "C" KPLATFORM_API BOOL PlayMetaFile(HDC dc, HMETAFILE metafile);
