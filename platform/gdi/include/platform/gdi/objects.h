// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing-object table. Every HGDIOBJ (bitmaps and palettes, later pens, brushes,
// fonts and regions) names an entry of one lock-protected table of reference-counted
// objects; a handle is validated on every use, so a deleted, stale or foreign handle fails
// instead of reaching freed memory.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

// Object types as GetObjectType answers them.
constexpr DWORD OBJ_PEN = 1;
constexpr DWORD OBJ_BRUSH = 2;
constexpr DWORD OBJ_DC = 3;
constexpr DWORD OBJ_METADC = 4;
constexpr DWORD OBJ_PAL = 5;
constexpr DWORD OBJ_FONT = 6;
constexpr DWORD OBJ_BITMAP = 7;
constexpr DWORD OBJ_REGION = 8;
constexpr DWORD OBJ_METAFILE = 9;
constexpr DWORD OBJ_MEMDC = 10;
constexpr DWORD OBJ_EXTPEN = 11;
constexpr DWORD OBJ_ENHMETADC = 12;
constexpr DWORD OBJ_ENHMETAFILE = 13;
constexpr DWORD OBJ_COLORSPACE = 14;

constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFFu;

// Removes the object from the table. FALSE (ERROR_INVALID_HANDLE) for a null, deleted or
// stale handle.
extern "C" KPLATFORM_API BOOL DeleteObject(HGDIOBJ object);

// Describes an object in the caller's buffer and answers the bytes written, 0 on failure.
// With a null `out` it answers the bytes needed. A bitmap fills a BITMAP, or a DIBSECTION
// when `size` allows one; a palette answers its entry count as a WORD. The W and A forms
// differ only for fonts.
extern "C" KPLATFORM_API int GetObjectW(HGDIOBJ object, int size, void* out);
extern "C" KPLATFORM_API int GetObjectA(HGDIOBJ object, int size, void* out);

// OBJ_BITMAP, OBJ_PAL, ...; 0 (ERROR_INVALID_HANDLE) for a handle that names nothing.
extern "C" KPLATFORM_API DWORD GetObjectType(HGDIOBJ object);
