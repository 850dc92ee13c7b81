// SPDX-License-Identifier: GPL-3.0-or-later
// Image lists: rows of equally sized images kept as 32-bit pixels with alpha, added from
// bitmaps (with a mask bitmap or a mask colour) and icons, drawn normally, blended towards a
// colour, as their mask, or with their background colour.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

struct _IMAGELIST;
using HIMAGELIST = _IMAGELIST*;

constexpr UINT ILC_MASK = 0x00000001;
constexpr UINT ILC_COLOR = 0x00000000;
constexpr UINT ILC_COLORDDB = 0x000000FE;
constexpr UINT ILC_COLOR4 = 0x00000004;
constexpr UINT ILC_COLOR8 = 0x00000008;
constexpr UINT ILC_COLOR16 = 0x00000010;
constexpr UINT ILC_COLOR24 = 0x00000018;
constexpr UINT ILC_COLOR32 = 0x00000020;

constexpr UINT ILD_NORMAL = 0x00000000;
constexpr UINT ILD_TRANSPARENT = 0x00000001;
constexpr UINT ILD_MASK = 0x00000010;
constexpr UINT ILD_IMAGE = 0x00000020;
constexpr UINT ILD_BLEND25 = 0x00000002;
constexpr UINT ILD_BLEND50 = 0x00000004;
constexpr UINT ILD_FOCUS = ILD_BLEND25;
constexpr UINT ILD_SELECTED = ILD_BLEND50;
constexpr UINT ILD_BLEND = ILD_BLEND50;
// The overlay to draw over the image: 1 to 15 in bits 8 to 11, as set by
// ImageList_SetOverlayImage.
constexpr UINT ILD_OVERLAYMASK = 0x00000F00;
constexpr UINT INDEXTOOVERLAYMASK(UINT index) { return index << 8; }

constexpr COLORREF CLR_NONE = 0xFFFFFFFFu;
constexpr COLORREF CLR_DEFAULT = 0xFF000000u;

struct IMAGEINFO {
  HBITMAP hbmImage;
  HBITMAP hbmMask;
  int Unused1;
  int Unused2;
  RECT rcImage;
};

// A list of cx x cy images with room for cInitial (growing by cGrow). Without ILC_MASK the
// images are opaque rectangles; with it, masks and alpha decide what shows. Null for a size
// below 1 or a negative count.
extern "C" KPLATFORM_API HIMAGELIST ImageList_Create(int cx, int cy, UINT flags, int cInitial, int cGrow);
extern "C" KPLATFORM_API BOOL ImageList_Destroy(HIMAGELIST himl);
extern "C" KPLATFORM_API int ImageList_GetImageCount(HIMAGELIST himl);
// Shrinks (dropping the last images) or grows the list (new images are transparent).
extern "C" KPLATFORM_API BOOL ImageList_SetImageCount(HIMAGELIST himl, UINT uNewCount);
extern "C" KPLATFORM_API BOOL ImageList_GetIconSize(HIMAGELIST himl, int* cx, int* cy);
// Changes the image size and removes every image.
extern "C" KPLATFORM_API BOOL ImageList_SetIconSize(HIMAGELIST himl, int cx, int cy);
// Adds the images of a bitmap, cut into cx-wide pieces from the left (at least one piece);
// a mask bitmap's set pixels are transparent; 32-bit bitmaps with any alpha keep it.
// Answers the index of the first new image, -1 on failure.
extern "C" KPLATFORM_API int ImageList_Add(HIMAGELIST himl, HBITMAP hbmImage, HBITMAP hbmMask);
// As ImageList_Add, with the pixels of crMask transparent.
extern "C" KPLATFORM_API int ImageList_AddMasked(HIMAGELIST himl, HBITMAP hbmImage, COLORREF crMask);
// Replaces image i by the bitmap's first piece; FALSE for an index out of range.
extern "C" KPLATFORM_API BOOL ImageList_Replace(HIMAGELIST himl, int i, HBITMAP hbmImage, HBITMAP hbmMask);
// Replaces image i by the icon (scaled to the list's size), or adds it for i = -1; the new
// index or -1.
extern "C" KPLATFORM_API int ImageList_ReplaceIcon(HIMAGELIST himl, int i, HICON hicon);
inline int ImageList_AddIcon(HIMAGELIST himl, HICON hicon) { return ImageList_ReplaceIcon(himl, -1, hicon); }
// Removes image i, or every image for -1.
extern "C" KPLATFORM_API BOOL ImageList_Remove(HIMAGELIST himl, int i);
inline BOOL ImageList_RemoveAll(HIMAGELIST himl) { return ImageList_Remove(himl, -1); }
// A new icon of image i (the caller destroys it).
extern "C" KPLATFORM_API HICON ImageList_GetIcon(HIMAGELIST himl, int i, UINT flags);
// The colour drawn behind images (CLR_NONE: none, the default); answers the previous one.
extern "C" KPLATFORM_API COLORREF ImageList_SetBkColor(HIMAGELIST himl, COLORREF clrBk);
extern "C" KPLATFORM_API COLORREF ImageList_GetBkColor(HIMAGELIST himl);
// New 32-bit bitmaps of image i's colours and mask (the caller deletes them) and its place.
extern "C" KPLATFORM_API BOOL ImageList_GetImageInfo(HIMAGELIST himl, int i, IMAGEINFO* pImageInfo);
// Makes image iImage the list's overlay iOverlay (1 to 15); FALSE for an index out of range.
extern "C" KPLATFORM_API BOOL ImageList_SetOverlayImage(HIMAGELIST himl, int iImage, int iOverlay);
// Draws image i at (x, y): ILD_NORMAL and ILD_TRANSPARENT by its alpha (over the background
// colour for ILD_NORMAL when one is set), ILD_BLEND25/50 mixed by a quarter or a half with
// rgbFg (CLR_DEFAULT: COLOR_HIGHLIGHT), ILD_MASK its mask (black opaque, white clear),
// ILD_IMAGE its colours without mask; an overlay named in ILD_OVERLAYMASK is drawn over it
// by its alpha, in the same style. dx, dy (0: the whole image) crop it; rgbBk CLR_DEFAULT
// is the list's background colour.
extern "C" KPLATFORM_API BOOL ImageList_DrawEx(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, int dx, int dy,
                                               COLORREF rgbBk, COLORREF rgbFg, UINT fStyle);
extern "C" KPLATFORM_API BOOL ImageList_Draw(HIMAGELIST himl, int i, HDC hdcDst, int x, int y, UINT fStyle);
