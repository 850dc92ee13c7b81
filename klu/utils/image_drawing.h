// SPDX-License-Identifier: GPL-3.0-or-later
// Images of the bitmap core drawn with GDI: 32-bit bitmaps made of a colour image and its
// alpha image (premultiplied for alpha blending, straight for icons and cursors), dimmed
// copies of icons, their saturation and contrast, and text with a halo.
#pragma once

#include "kba/kim.h"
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
// Saturation in per cent (100 unchanged) and contrast (0 unchanged) of small pictures.
void AdjustImageSaturationContrast(HIMAGE image, int saturation, int contrast);
// Draws cell n of a strip with its transparency over what the DC shows.
void DrawStripImageTransparent(HDC hdc, HIMAGE strip, int n, int x, int y, int cellWidth, int cellHeight);
// Text with a blurred halo under it, then the text itself.
void DrawGlowText(HDC hdc, const RECT& rect, const wchar_t* text, HFONT font, UINT format, COLORREF textColor,
                  COLORREF haloColor, int haloTransparency, POINT offset, double radius);
