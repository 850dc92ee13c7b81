// SPDX-License-Identifier: GPL-3.0-or-later
// Logical palettes: numbered colour entries that 8-bit drawing refers to by index.
#pragma once

#include <cstddef>

#include "platform/win/export.h"
#include "platform/win/types.h"

// Entry flags (peFlags).
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
using PPALETTEENTRY = PALETTEENTRY*;
using LPPALETTEENTRY = PALETTEENTRY*;

// A palette description; callers allocate room for palNumEntries entries.
struct LOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
using PLOGPALETTE = LOGPALETTE*;
using LPLOGPALETTE = LOGPALETTE*;

static_assert(sizeof(PALETTEENTRY) == 4 && sizeof(LOGPALETTE) == 8 && offsetof(LOGPALETTE, palPalEntry) == 4);

// Null (ERROR_INVALID_PARAMETER) for a null description or one without entries.
extern "C" KPLATFORM_API HPALETTE CreatePalette(const LOGPALETTE* description);
// Copy up to `count` entries from index `start` on and answer how many were copied; with a
// null `entries`, GetPaletteEntries answers the palette's entry count. 0 on failure.
extern "C" KPLATFORM_API UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
extern "C" KPLATFORM_API UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
// Changes the entry count; added entries are black with no flags.
extern "C" KPLATFORM_API BOOL ResizePalette(HPALETTE palette, UINT count);
// The index of the entry closest to `color` (the first of equally close ones); CLR_INVALID
// for an invalid handle.
extern "C" KPLATFORM_API UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF color);
