// SPDX-License-Identifier: GPL-3.0-or-later
// Regions (sets of pixels kept as lists of rectangles, right-bottom exclusive) and the clip
// region of a device context. Region results are NULLREGION, SIMPLEREGION (one
// rectangle), COMPLEXREGION or ERROR (from platform/gdi/dc.h).
#pragma once

#include <cstddef>

#include "platform/gdi/dc.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// CombineRgn and ExtSelectClipRgn modes.
constexpr int RGN_AND = 1;
constexpr int RGN_OR = 2;
constexpr int RGN_XOR = 3;
constexpr int RGN_DIFF = 4;
constexpr int RGN_COPY = 5;

constexpr DWORD RDH_RECTANGLES = 1;

struct RGNDATAHEADER {
  DWORD dwSize;  // sizeof(RGNDATAHEADER)
  DWORD iType;   // RDH_RECTANGLES
  DWORD nCount;  // rectangles in Buffer
  DWORD nRgnSize;
  RECT rcBound;
};
// The header followed by nCount RECTs.
struct RGNDATA {
  RGNDATAHEADER rdh;
  char Buffer[1];
};
using LPRGNDATA = RGNDATA*;
static_assert(sizeof(RGNDATAHEADER) == 32 && offsetof(RGNDATA, Buffer) == 32);

// The corners may come in any order; an empty rectangle makes an empty region.
extern "C" KPLATFORM_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
extern "C" KPLATFORM_API HRGN CreateRectRgnIndirect(const RECT* rect);
extern "C" KPLATFORM_API BOOL SetRectRgn(HRGN region, int left, int top, int right, int bottom);
// Sets `destination` (which may be one of the sources) to the combination of the sources;
// RGN_COPY ignores `source2`.
extern "C" KPLATFORM_API int CombineRgn(HRGN destination, HRGN source1, HRGN source2, int mode);
extern "C" KPLATFORM_API int OffsetRgn(HRGN region, int dx, int dy);
extern "C" KPLATFORM_API BOOL PtInRegion(HRGN region, int x, int y);
extern "C" KPLATFORM_API BOOL RectInRegion(HRGN region, const RECT* rect);
extern "C" KPLATFORM_API int GetRgnBox(HRGN region, RECT* box);
extern "C" KPLATFORM_API BOOL EqualRgn(HRGN region1, HRGN region2);
// The bytes needed when `data` is null or `size` is too small (then nothing is written),
// else the bytes written; 0 on failure.
extern "C" KPLATFORM_API DWORD GetRegionData(HRGN region, DWORD size, RGNDATA* data);
// A region from the rectangles of `data` (any rectangles; the transform must be null).
extern "C" KPLATFORM_API HRGN ExtCreateRegion(const void* transform, DWORD size, const RGNDATA* data);

// The clip region is kept in device coordinates: a region given in logical units is not
// moved when the origins change later. A null region removes clipping (RGN_COPY only).
extern "C" KPLATFORM_API int SelectClipRgn(HDC dc, HRGN region);
extern "C" KPLATFORM_API int ExtSelectClipRgn(HDC dc, HRGN region, int mode);
// Rectangles in logical coordinates.
extern "C" KPLATFORM_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
extern "C" KPLATFORM_API int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
extern "C" KPLATFORM_API int OffsetClipRgn(HDC dc, int dx, int dy);
// The bounds of what can be drawn, in logical coordinates.
extern "C" KPLATFORM_API int GetClipBox(HDC dc, RECT* box);
// Copies the clip region (device coordinates) into `region`: 1 when there is one, 0 when
// the DC has none, -1 on failure.
extern "C" KPLATFORM_API int GetClipRgn(HDC dc, HRGN region);
extern "C" KPLATFORM_API BOOL PtVisible(HDC dc, int x, int y);
extern "C" KPLATFORM_API BOOL RectVisible(HDC dc, const RECT* rect);
