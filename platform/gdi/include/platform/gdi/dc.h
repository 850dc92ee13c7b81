// SPDX-License-Identifier: GPL-3.0-or-later
// Device contexts: memory DCs over bitmaps, the drawing state (origins, colours, modes,
// selected objects, clip region), SaveDC/RestoreDC and the stock objects. In MM_TEXT one
// logical unit is one pixel, and logical (x, y) is device (x - window origin + viewport
// origin); the fixed mapping modes scale (x - window origin) by the device's resolution and
// turn y upwards. Pens, fonts and region calls keep device units in every mode; the transfers
// (BitBlt, StretchBlt, StretchDIBits) and DrawTextW follow the mode.
#pragma once

#include "platform/gdi/objects.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

// Background modes.
constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// Mix modes (SetROP2): how a pen or brush colour P combines with the destination D.
constexpr int R2_BLACK = 1;        // 0
constexpr int R2_NOTMERGEPEN = 2;  // ~(P | D)
constexpr int R2_MASKNOTPEN = 3;   // ~P & D
constexpr int R2_NOTCOPYPEN = 4;   // ~P
constexpr int R2_MASKPENNOT = 5;   // P & ~D
constexpr int R2_NOT = 6;          // ~D
constexpr int R2_XORPEN = 7;       // P ^ D
constexpr int R2_NOTMASKPEN = 8;   // ~(P & D)
constexpr int R2_MASKPEN = 9;      // P & D
constexpr int R2_NOTXORPEN = 10;   // ~(P ^ D)
constexpr int R2_NOP = 11;         // D
constexpr int R2_MERGENOTPEN = 12; // ~P | D
constexpr int R2_COPYPEN = 13;     // P
constexpr int R2_MERGEPENNOT = 14; // P | ~D
constexpr int R2_MERGEPEN = 15;    // P | D
constexpr int R2_WHITE = 16;       // 1
constexpr int R2_LAST = 16;

// Stretch modes.
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
constexpr int STRETCH_ORSCANS = WHITEONBLACK;
constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
constexpr int STRETCH_HALFTONE = HALFTONE;

// Mapping modes. MM_TEXT is one pixel per unit, y down; the fixed modes have units of
// 0.1 mm, 0.01 mm, 0.01 in, 0.001 in and 1/1440 in at the device's resolution, y up. The two
// scaled modes map the window extent onto the viewport extent, MM_ISOTROPIC with one scale
// for both axes.
constexpr int MM_TEXT = 1;
constexpr int MM_LOMETRIC = 2;
constexpr int MM_HIMETRIC = 3;
constexpr int MM_LOENGLISH = 4;
constexpr int MM_HIENGLISH = 5;
constexpr int MM_TWIPS = 6;
constexpr int MM_ISOTROPIC = 7;
constexpr int MM_ANISOTROPIC = 8;

// Colour management of a DC (SetICMMode). The surfaces are sRGB: the mode and the profile are
// kept for the caller and change no pixel.
constexpr int ICM_OFF = 1;
constexpr int ICM_ON = 2;
constexpr int ICM_QUERY = 3;
constexpr int ICM_DONE_OUTSIDEDC = 4;

// Graphics modes.
constexpr int GM_COMPATIBLE = 1;
constexpr int GM_ADVANCED = 2;

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
constexpr int DC_BRUSH = 18;
constexpr int DC_PEN = 19;
constexpr int STOCK_LAST = 19;

// GetDeviceCaps indexes.
constexpr int DRIVERVERSION = 0;
constexpr int TECHNOLOGY = 2;
constexpr int HORZSIZE = 4;
constexpr int VERTSIZE = 6;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMBRUSHES = 16;
constexpr int NUMPENS = 18;
constexpr int NUMFONTS = 22;
constexpr int NUMCOLORS = 24;
constexpr int CURVECAPS = 28;
constexpr int LINECAPS = 30;
constexpr int POLYGONALCAPS = 32;
constexpr int TEXTCAPS = 34;
constexpr int CLIPCAPS = 36;
constexpr int RASTERCAPS = 38;
constexpr int ASPECTX = 40;
constexpr int ASPECTY = 42;
constexpr int ASPECTXY = 44;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
constexpr int PHYSICALWIDTH = 110;
constexpr int PHYSICALHEIGHT = 111;
constexpr int PHYSICALOFFSETX = 112;
constexpr int PHYSICALOFFSETY = 113;
constexpr int VREFRESH = 116;
constexpr int DESKTOPVERTRES = 117;
constexpr int DESKTOPHORZRES = 118;
constexpr int BLTALIGNMENT = 119;
constexpr int SHADEBLENDCAPS = 120;
constexpr int COLORMGMTCAPS = 121;

// TECHNOLOGY values.
constexpr int DT_PLOTTER = 0;
constexpr int DT_RASDISPLAY = 1;
constexpr int DT_RASPRINTER = 2;
constexpr int DT_METAFILE = 5;

// RASTERCAPS bits.
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_BITMAP64 = 0x0008;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DIBTODEV = 0x0200;
constexpr int RC_STRETCHBLT = 0x0800;
constexpr int RC_FLOODFILL = 0x1000;
constexpr int RC_STRETCHDIB = 0x2000;

// SHADEBLENDCAPS bits.
constexpr int SB_CONST_ALPHA = 0x01;
constexpr int SB_PIXEL_ALPHA = 0x02;
constexpr int SB_PREMULT_ALPHA = 0x04;
constexpr int SB_GRAD_RECT = 0x10;
constexpr int SB_GRAD_TRI = 0x20;

// Clip-region results (also region complexities).
constexpr int ERROR = 0;
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr int RGN_ERROR = ERROR;

// What SelectObject answers when selecting a region fails.
#define HGDI_ERROR (reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(-1)))

// A null DC handle makes a memory DC compatible with the screen (32 bits per pixel). A new
// memory DC holds a 1x1 monochrome bitmap until another is selected.
extern "C" KPLATFORM_API HDC CreateCompatibleDC(HDC dc);
extern "C" KPLATFORM_API BOOL DeleteDC(HDC dc);
// A device bitmap of the DC's format: monochrome when the DC holds a monochrome device
// bitmap (as a new memory DC does), 32 bits otherwise; zeroed. A zero width or height
// gives a 1x1 monochrome bitmap.
extern "C" KPLATFORM_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
// A device-dependent bitmap of 1 or 32 bits per pixel (other depths become 32 bits);
// `bits` (may be null) holds rows padded to 2 bytes, as SetBitmapBits takes them.
extern "C" KPLATFORM_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bit_count, const void* bits);
extern "C" KPLATFORM_API LONG GetBitmapBits(HBITMAP bitmap, LONG size, void* bits);
extern "C" KPLATFORM_API LONG SetBitmapBits(HBITMAP bitmap, DWORD size, const void* bits);

// Selects a bitmap, pen, brush, font (answers the previous one) or region (answers the
// clip result, as SelectClipRgn). Null (or HGDI_ERROR for a region) on failure; a bitmap
// already selected into another DC, or of a format the DC cannot hold, fails.
extern "C" KPLATFORM_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
extern "C" KPLATFORM_API HGDIOBJ GetCurrentObject(HDC dc, UINT type);
extern "C" KPLATFORM_API HGDIOBJ GetStockObject(int index);

// Answers the level of the saved state (1 for the first), 0 on failure.
extern "C" KPLATFORM_API int SaveDC(HDC dc);
// A positive level restores that state and drops the ones above; a negative level counts
// back from the latest (-1 is the latest).
extern "C" KPLATFORM_API BOOL RestoreDC(HDC dc, int saved);

extern "C" KPLATFORM_API BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
extern "C" KPLATFORM_API BOOL GetWindowOrgEx(HDC dc, POINT* origin);
extern "C" KPLATFORM_API BOOL OffsetWindowOrgEx(HDC dc, int dx, int dy, POINT* previous);
extern "C" KPLATFORM_API BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* previous);
extern "C" KPLATFORM_API BOOL GetViewportOrgEx(HDC dc, POINT* origin);
extern "C" KPLATFORM_API BOOL OffsetViewportOrgEx(HDC dc, int dx, int dy, POINT* previous);
// The extents of the scaled modes; in the other modes setting them changes nothing and
// succeeds. A zero extent is refused. In MM_ISOTROPIC the viewport extent is narrowed on one
// axis so that both axes have one scale.
extern "C" KPLATFORM_API BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
extern "C" KPLATFORM_API BOOL GetWindowExtEx(HDC dc, SIZE* extent);
extern "C" KPLATFORM_API BOOL SetViewportExtEx(HDC dc, int x, int y, SIZE* previous);
extern "C" KPLATFORM_API BOOL GetViewportExtEx(HDC dc, SIZE* extent);
extern "C" KPLATFORM_API BOOL LPtoDP(HDC dc, POINT* points, int count);
extern "C" KPLATFORM_API BOOL DPtoLP(HDC dc, POINT* points, int count);
// MM_TEXT to MM_ANISOTROPIC; others fail and answer 0. Answers the previous mode.
extern "C" KPLATFORM_API int SetMapMode(HDC dc, int mode);
extern "C" KPLATFORM_API int GetMapMode(HDC dc);
extern "C" KPLATFORM_API int SetGraphicsMode(HDC dc, int mode);
extern "C" KPLATFORM_API int GetGraphicsMode(HDC dc);

extern "C" KPLATFORM_API COLORREF SetTextColor(HDC dc, COLORREF color);
extern "C" KPLATFORM_API COLORREF GetTextColor(HDC dc);
extern "C" KPLATFORM_API COLORREF SetBkColor(HDC dc, COLORREF color);
extern "C" KPLATFORM_API COLORREF GetBkColor(HDC dc);
extern "C" KPLATFORM_API int SetBkMode(HDC dc, int mode);
extern "C" KPLATFORM_API int GetBkMode(HDC dc);
extern "C" KPLATFORM_API int SetROP2(HDC dc, int mode);
extern "C" KPLATFORM_API int GetROP2(HDC dc);
extern "C" KPLATFORM_API int SetStretchBltMode(HDC dc, int mode);
extern "C" KPLATFORM_API int GetStretchBltMode(HDC dc);
// ALTERNATE or WINDING (platform/gdi/draw.h).
extern "C" KPLATFORM_API int SetPolyFillMode(HDC dc, int mode);
extern "C" KPLATFORM_API int GetPolyFillMode(HDC dc);
// The longest miter join of a wide geometric pen, as the miter's length (inner corner to tip) over
// the pen's width; longer ones are bevelled. 10 at first; a limit below 1 is refused
// (ERROR_INVALID_PARAMETER).
extern "C" KPLATFORM_API BOOL SetMiterLimit(HDC dc, float limit, float* previous);
extern "C" KPLATFORM_API BOOL GetMiterLimit(HDC dc, float* limit);
extern "C" KPLATFORM_API UINT SetTextAlign(HDC dc, UINT align);
extern "C" KPLATFORM_API UINT GetTextAlign(HDC dc);
extern "C" KPLATFORM_API BOOL SetBrushOrgEx(HDC dc, int x, int y, POINT* previous);
extern "C" KPLATFORM_API BOOL GetBrushOrgEx(HDC dc, POINT* origin);
extern "C" KPLATFORM_API COLORREF SetDCBrushColor(HDC dc, COLORREF color);
extern "C" KPLATFORM_API COLORREF GetDCBrushColor(HDC dc);
extern "C" KPLATFORM_API COLORREF SetDCPenColor(HDC dc, COLORREF color);
extern "C" KPLATFORM_API COLORREF GetDCPenColor(HDC dc);
extern "C" KPLATFORM_API BOOL GetCurrentPositionEx(HDC dc, POINT* position);

extern "C" KPLATFORM_API int GetDeviceCaps(HDC dc, int index);

// ICM_OFF, ICM_ON or ICM_DONE_OUTSIDEDC: nonzero on success (ICM_OFF at first); ICM_QUERY
// answers the mode. Another value fails with 0.
extern "C" KPLATFORM_API int SetICMMode(HDC dc, int mode);
// Keeps the profile's path for the DC, which GetICMProfileW then answers; a file that does not
// exist fails (ERROR_FILE_NOT_FOUND).
extern "C" KPLATFORM_API BOOL SetICMProfileW(HDC dc, LPWSTR file_name);

