// SPDX-License-Identifier: GPL-3.0-or-later
// Block transfers between device contexts and between DCs and packed DIBs: BitBlt and
// StretchBlt with any ROP3 code, TransparentBlt, AlphaBlend, the DIB transfers and single
// pixels. Every output is clipped by the destination DC.
//
// Colour conversion follows the device rules: a monochrome device bitmap turns into colour
// with the destination DC's text colour (0 bits) and background colour (1 bits); colour
// turns into monochrome with the source DC's background colour (pixels of that colour
// become the background bit, all others the foreground bit); other formats meet through
// RGB, taking the nearest colour-table entry where the destination has a colour table.
#pragma once

#include "platform/gdi/bitmap.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// ROP3 codes: bits 16-23 are the truth table over pattern (0xF0), source (0xCC) and
// destination (0xAA).
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD SRCERASE = 0x00440328;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD NOTSRCERASE = 0x001100A6;
constexpr DWORD MERGECOPY = 0x00C000CA;
constexpr DWORD MERGEPAINT = 0x00BB0226;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD PATPAINT = 0x00FB0A09;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
constexpr DWORD NOMIRRORBITMAP = 0x80000000;
constexpr DWORD CAPTUREBLT = 0x40000000;

// AlphaBlend.
constexpr BYTE AC_SRC_OVER = 0x00;
constexpr BYTE AC_SRC_ALPHA = 0x01;
struct BLENDFUNCTION {
  BYTE BlendOp;              // AC_SRC_OVER
  BYTE BlendFlags;           // 0
  BYTE SourceConstantAlpha;  // 0 to 255
  BYTE AlphaFormat;          // 0, or AC_SRC_ALPHA for premultiplied per-pixel alpha
};
using PBLENDFUNCTION = BLENDFUNCTION*;

// Copies or combines a rectangle. The source DC may be null when `rop` does not use the
// source. Only the part whose source lies inside the source bitmap is drawn.
extern "C" KPLATFORM_API BOOL BitBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
                                     int source_y, DWORD rop);
// As BitBlt, scaling by the destination DC's stretch mode: COLORONCOLOR takes for
// destination pixel i the source pixel floor(i * source_size / dest_size);
// BLACKONWHITE and WHITEONBLACK combine the source pixels a destination pixel covers with
// AND and OR when shrinking; HALFTONE averages them (rounded). A negative extent names the
// rectangle between the two corners; extents of different signs mirror.
extern "C" KPLATFORM_API BOOL StretchBlt(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
                                         int source_y, int source_width, int source_height, DWORD rop);
// Copies the source pixels whose colour is not `transparent`, scaling by nearest pixel.
extern "C" KPLATFORM_API BOOL TransparentBlt(HDC dest, int x, int y, int width, int height, HDC source,
                                             int source_x, int source_y, int source_width, int source_height,
                                             UINT transparent);
// dest = source * c + dest * (1 - c) per channel with c = SourceConstantAlpha / 255; with
// AC_SRC_ALPHA (a 32-bit premultiplied source) the source is first scaled by c and then
// dest = source + dest * (1 - source alpha / 255). Every product is rounded to the nearest
// integer. Fails (ERROR_INVALID_PARAMETER) for negative extents, a source rectangle
// outside the source bitmap, overlapping rectangles on one bitmap, or AC_SRC_ALPHA with a
// source of fewer than 32 bits.
extern "C" KPLATFORM_API BOOL AlphaBlend(HDC dest, int x, int y, int width, int height, HDC source, int source_x,
                                         int source_y, int source_width, int source_height, BLENDFUNCTION blend);

// Packed DIBs (BI_RGB or BI_BITFIELDS, 1 to 32 bits). The source rectangle's y is counted
// from the bottom row for bottom-up DIBs, from the top row for top-down ones. Answer the
// scan lines drawn, 0 on failure.
extern "C" KPLATFORM_API int StretchDIBits(HDC dest, int x, int y, int width, int height, int source_x,
                                           int source_y, int source_width, int source_height, const void* bits,
                                           const BITMAPINFO* info, UINT usage, DWORD rop);
// `bits` holds scan lines first_line to first_line + lines - 1 of the DIB.
extern "C" KPLATFORM_API int SetDIBitsToDevice(HDC dest, int x, int y, DWORD width, DWORD height, int source_x,
                                               int source_y, UINT first_line, UINT lines, const void* bits,
                                               const BITMAPINFO* info, UINT usage);
// Copies scan lines of a bitmap into `bits` in the format `info` describes (lines counted
// from the bottom for a bottom-up request, from the top for a top-down one) and fills its
// colour table; answers the lines copied. With null `bits` it only fills `info`: its
// header with the bitmap's own format when biBitCount is 0 (for 32-bit bitmaps BI_RGB),
// else its image size and colour table. `dc` gives the palette for DIB_PAL_COLORS.
extern "C" KPLATFORM_API int GetDIBits(HDC dc, HBITMAP bitmap, UINT first_line, UINT lines, void* bits,
                                       BITMAPINFO* info, UINT usage);
// Writes scan lines of a packed DIB into a bitmap; answers the lines written.
extern "C" KPLATFORM_API int SetDIBits(HDC dc, HBITMAP bitmap, UINT first_line, UINT lines, const void* bits,
                                       const BITMAPINFO* info, UINT usage);

// CLR_INVALID for a point outside the clip region.
extern "C" KPLATFORM_API COLORREF GetPixel(HDC dc, int x, int y);
// Answers the colour actually written (the nearest the bitmap holds), or -1 for a point
// outside the clip region. The mix mode does not apply.
extern "C" KPLATFORM_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF color);
extern "C" KPLATFORM_API BOOL SetPixelV(HDC dc, int x, int y, COLORREF color);
