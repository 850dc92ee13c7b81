// SPDX-License-Identifier: GPL-3.0-or-later
// Images of the bitmap core drawn with GDI: 32-bit bitmaps made of a colour image and its
// alpha image (premultiplied for alpha blending, straight for icons and cursors), dimmed
// copies of icons, their saturation and contrast, and text with a halo.
#pragma once

#include "kba/kim.h"
#include "platform/ui/image_list.h"
#include "platform/win/types.h"

// Draws the whole image unscaled with its top-left corner at (x, y).
void DrawImage(HDC hdc, int x, int y, HIMAGE image);
// A 32-bit DIB section with each colour byte times alpha / 255 and the alpha byte; null when an
// image is missing, the colour image is not 24 bits, the alpha image not 8, or sizes differ.
HBITMAP MergeAlphaChannel(HIMAGE color, HIMAGE alpha);
// Cell n (w x h) of a strip as a 32-bit bitmap with straight alpha; the same refusals.
HBITMAP CreateStripCellBitmap(HIMAGE color, HIMAGE alpha, int n, int w, int h);
// The whole image as a 32-bit bitmap with straight alpha; the same refusals.
HBITMAP CombineColorAndAlpha(HIMAGE color, HIMAGE alpha);
// Adds `amount` to every nonzero value of the image's alpha image, clamped to 0..255.
void OffsetImageAlpha(HIMAGE image, int amount);
// A copy of the image (with its alpha) for disabled states, its alpha offset by `amount`.
HIMAGE CreateDimmedImage(HIMAGE image, int amount);
// A grey copy of a 24-bit image (with its alpha, whose nonzero values are offset by `amount`
// and clamped to 0..255) for disabled states; 0 for a missing image or another depth.
HIMAGE CreateGrayedImage(HIMAGE image, int amount);
// A copy of an image with transparency composed over the background colour (0x00BBGGRR)
// through its transparency; 0 for an image without transparency or when no copy can be made.
HIMAGE CreateTransparentDisplayCopy(HIMAGE image, DWORD background);
// Saturation in per cent (100 unchanged) and contrast (0 unchanged) of small pictures.
void AdjustImageSaturationContrast(HIMAGE image, int saturation, int contrast);
// Draws cell n of a strip with its transparency over what the DC shows.
void DrawStripImageTransparent(HDC hdc, HIMAGE strip, int n, int x, int y, int cellWidth, int cellHeight);
// Composites a 24-bit picture through its 8-bit alpha over the device's pixels at (x, y).
void BlendImageOntoDC(HDC hdc, int x, int y, HIMAGE color, HIMAGE alpha);
// Draws state 0, 1 or 2 of a strip of three states stacked from the top: with transparency
// composited over the device, or into the target image at (x, y) when one is given (nothing is
// then drawn on the device); without transparency copied.
void DrawStateStripImage(HDC hdc, int x, int y, HIMAGE strip, HIMAGE target, int state);
// Text with a blurred halo under it, then the text itself.
void DrawGlowText(HDC hdc, const RECT& rect, const wchar_t* text, HFONT font, UINT format, COLORREF textColor,
                  COLORREF haloColor, int haloTransparency, POINT offset, double radius);

// A 24-bit copy of the bitmap in grey (the grey of CreateGrayedImage), 74 of 255 of it over the
// background; null on failure.
HBITMAP CreateGrayedBitmap(HBITMAP bitmap, COLORREF background);
// Appends a greyed copy of the list's icon 0 with the icon's own mask.
void AddGrayedIconToImageList(HIMAGELIST list, COLORREF background);
// A masked 24-bit list of a bitmap resource's first cell (cellWidth 0: the whole bitmap) and
// its greyed copy over the background; the cell's size in *cell. Null when the resource is
// missing.
HIMAGELIST LoadImageListWithGreyCopy(HINSTANCE instance, UINT bitmapId, int cellWidth, COLORREF mask,
                                     COLORREF background, SIZE* cell);
// The picture of a yellow folder of w by h pixels (with its alpha) on which up to four
// thumbnails are drawn, and the four thumbnail rectangles; 0 when no image can be made.
HIMAGE CreateFolderPreviewFrame(int w, int h, RECT rects[4], BOOL large);
