// SPDX-License-Identifier: GPL-3.0-or-later
// Device-independent bitmaps: the header structures with their Windows layouts, the
// compression and colour-space constants, and DIB sections (bitmaps whose pixels live in
// memory that the caller reads and writes directly).
#pragma once

#include <cstddef>

#include "platform/win/export.h"
#include "platform/win/types.h"

// Compression (biCompression).
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
constexpr DWORD BI_BITFIELDS = 3;
constexpr DWORD BI_JPEG = 4;
constexpr DWORD BI_PNG = 5;

// How a colour table is to be read: RGBQUAD entries or WORD indexes into a palette.
constexpr UINT DIB_RGB_COLORS = 0;
constexpr UINT DIB_PAL_COLORS = 1;

// Colour-space types of the V4 and V5 headers (bV4CSType), four characters each.
using LCSCSTYPE = LONG;
constexpr LCSCSTYPE LCS_CALIBRATED_RGB = 0;
constexpr LCSCSTYPE LCS_sRGB = 0x73524742;                 // 'sRGB'
constexpr LCSCSTYPE LCS_WINDOWS_COLOR_SPACE = 0x57696E20;  // 'Win '
constexpr LCSCSTYPE PROFILE_LINKED = 0x4C494E4B;           // 'LINK'
constexpr LCSCSTYPE PROFILE_EMBEDDED = 0x4D424544;         // 'MBED'

// Rendering intents of the V5 header (bV5Intent).
using LCSGAMUTMATCH = LONG;
constexpr LCSGAMUTMATCH LCS_GM_BUSINESS = 1;
constexpr LCSGAMUTMATCH LCS_GM_GRAPHICS = 2;
constexpr LCSGAMUTMATCH LCS_GM_IMAGES = 4;
constexpr LCSGAMUTMATCH LCS_GM_ABS_COLORIMETRIC = 8;

// A fixed-point number with 2 integer and 30 fraction bits.
using FXPT2DOT30 = LONG;

struct CIEXYZ {
  FXPT2DOT30 ciexyzX;
  FXPT2DOT30 ciexyzY;
  FXPT2DOT30 ciexyzZ;
};
struct CIEXYZTRIPLE {
  CIEXYZ ciexyzRed;
  CIEXYZ ciexyzGreen;
  CIEXYZ ciexyzBlue;
};

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};

struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};

struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: the first row in memory is the top row
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct BITMAPV4HEADER {
  DWORD bV4Size;
  LONG bV4Width;
  LONG bV4Height;
  WORD bV4Planes;
  WORD bV4BitCount;
  DWORD bV4V4Compression;
  DWORD bV4SizeImage;
  LONG bV4XPelsPerMeter;
  LONG bV4YPelsPerMeter;
  DWORD bV4ClrUsed;
  DWORD bV4ClrImportant;
  DWORD bV4RedMask;
  DWORD bV4GreenMask;
  DWORD bV4BlueMask;
  DWORD bV4AlphaMask;
  DWORD bV4CSType;
  CIEXYZTRIPLE bV4Endpoints;
  DWORD bV4GammaRed;
  DWORD bV4GammaGreen;
  DWORD bV4GammaBlue;
};

struct BITMAPV5HEADER {
  DWORD bV5Size;
  LONG bV5Width;
  LONG bV5Height;
  WORD bV5Planes;
  WORD bV5BitCount;
  DWORD bV5Compression;
  DWORD bV5SizeImage;
  LONG bV5XPelsPerMeter;
  LONG bV5YPelsPerMeter;
  DWORD bV5ClrUsed;
  DWORD bV5ClrImportant;
  DWORD bV5RedMask;
  DWORD bV5GreenMask;
  DWORD bV5BlueMask;
  DWORD bV5AlphaMask;
  DWORD bV5CSType;
  CIEXYZTRIPLE bV5Endpoints;
  DWORD bV5GammaRed;
  DWORD bV5GammaGreen;
  DWORD bV5GammaBlue;
  DWORD bV5Intent;
  DWORD bV5ProfileData;  // offset of the profile from the start of the header
  DWORD bV5ProfileSize;
  DWORD bV5Reserved;
};

// The header of a .bmp file: 14 bytes without padding, as it is on disk.
#pragma pack(push, 2)
struct BITMAPFILEHEADER {
  WORD bfType;  // 'BM' = 0x4D42
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)

// A header followed by its colour table (or, for BI_BITFIELDS after a 40-byte header,
// by the three colour masks); callers allocate room for the real number of entries.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
struct BITMAPCOREINFO {
  BITMAPCOREHEADER bmciHeader;
  RGBTRIPLE bmciColors[1];
};

struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
};

struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};

using PBITMAPINFO = BITMAPINFO*;
using LPBITMAPINFO = BITMAPINFO*;
using PBITMAPINFOHEADER = BITMAPINFOHEADER*;
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;
using PBITMAP = BITMAP*;
using LPBITMAP = BITMAP*;
using PDIBSECTION = DIBSECTION*;
using LPRGBQUAD = RGBQUAD*;

static_assert(sizeof(CIEXYZ) == 12 && sizeof(CIEXYZTRIPLE) == 36);
static_assert(sizeof(RGBQUAD) == 4 && offsetof(RGBQUAD, rgbRed) == 2 && sizeof(RGBTRIPLE) == 3);
static_assert(sizeof(BITMAPCOREHEADER) == 12 && offsetof(BITMAPCOREHEADER, bcBitCount) == 10);
static_assert(sizeof(BITMAPINFOHEADER) == 40 && offsetof(BITMAPINFOHEADER, biPlanes) == 12 &&
              offsetof(BITMAPINFOHEADER, biCompression) == 16 && offsetof(BITMAPINFOHEADER, biClrUsed) == 32);
static_assert(sizeof(BITMAPV4HEADER) == 108 && offsetof(BITMAPV4HEADER, bV4RedMask) == 40 &&
              offsetof(BITMAPV4HEADER, bV4CSType) == 56 && offsetof(BITMAPV4HEADER, bV4Endpoints) == 60 &&
              offsetof(BITMAPV4HEADER, bV4GammaRed) == 96);
static_assert(sizeof(BITMAPV5HEADER) == 124 && offsetof(BITMAPV5HEADER, bV5Intent) == 108 &&
              offsetof(BITMAPV5HEADER, bV5ProfileData) == 112 && offsetof(BITMAPV5HEADER, bV5Reserved) == 120);
static_assert(sizeof(BITMAPFILEHEADER) == 14 && offsetof(BITMAPFILEHEADER, bfSize) == 2 &&
              offsetof(BITMAPFILEHEADER, bfOffBits) == 10);
static_assert(sizeof(BITMAPINFO) == 44 && offsetof(BITMAPINFO, bmiColors) == 40);
static_assert(sizeof(BITMAP) == 32 && offsetof(BITMAP, bmPlanes) == 16 && offsetof(BITMAP, bmBits) == 24);
static_assert(sizeof(DIBSECTION) == 104 && offsetof(DIBSECTION, dsBmih) == 32 && offsetof(DIBSECTION, dsBitfields) == 72 &&
              offsetof(DIBSECTION, dshSection) == 88 && offsetof(DIBSECTION, dsOffset) == 96);

// Makes a DIB section. `dc` is not used yet. `info` holds a 12, 40, 108 or 124-byte header
// for 1, 4, 8, 16, 24 or 32 bits per pixel, BI_RGB or (16 and 32 bits) BI_BITFIELDS; for up
// to 8 bits its colour table follows, which `usage` must give as DIB_RGB_COLORS. The pixels
// are zeroed, rows are padded to 4 bytes, and `*bits` (when `bits` is not null) receives
// them. `section` must be null: file-mapping sections are not supported. On failure the
// result and `*bits` are null: ERROR_INVALID_PARAMETER for a bad header or argument,
// ERROR_NOT_ENOUGH_MEMORY when the pixels are too large.
extern "C" KPLATFORM_API HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                                  HANDLE section, DWORD offset);

namespace kp::gdi {

// Reads or replaces `count` colour-table entries of a DIB section from entry `start` on and
// answers how many were copied (0 for a bitmap without a colour table or an invalid handle).
// GetDIBColorTable and SetDIBColorTable do the same for the bitmap selected into a DC.
KPLATFORM_API UINT DibSectionColorTable(HBITMAP bitmap, UINT start, UINT count, RGBQUAD* colors);
KPLATFORM_API UINT SetDibSectionColorTable(HBITMAP bitmap, UINT start, UINT count, const RGBQUAD* colors);

// Faults in `bytes` of fresh pixel memory on a thread of its own and returns at once; the
// memory of the DIB sections and bitmaps made next is cut from it while it lasts, so that a
// program's first window paints into pages that are already in place.
KPLATFORM_API void FaultInPixelMemory(size_t bytes);

}  // namespace kp::gdi
