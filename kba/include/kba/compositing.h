// SPDX-License-Identifier: GPL-3.0-or-later
// Pixel helpers of the user interface: solid colours composited over 24-bit images, colour
// premultiplied or divided by a separate alpha image, gradient lines, tiled alpha blends,
// 32-bit bitmaps joined from colour and alpha, the selector shape and the glow effects.
//
// Coordinates and rows count from the top of an image; colours are COLORREF values.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "platform/gdi/blit.h"
#include "platform/win/types.h"

namespace Kba {

// Blends the colour over the rectangle with the opacity (clamped to 0..1). 0 for a null or
// not 24-bit image, else 1.
KBA_API int InplaceAlphaCompositeColorC(HIMAGE image, int x, int y, int width, int height, COLORREF color,
                                        float opacity);
// Blends the colour over the rectangle through an 8-bit mask of the rectangle's size, read
// from (mask_x, mask_y); the mask values are divided by `scale`. 0 unless the image has 24
// bits, the mask 8 bits and the mask the rectangle's size, else 1.
KBA_API int InplaceAlphaCompositeColor(HIMAGE image, int x, int y, int width, int height, COLORREF color,
                                       HIMAGE mask, int mask_x, int mask_y, float scale);
// Multiplies the whole image by the colour through an 8-bit mask of the image's size (24- and
// 48-bit images; other depths are left alone). 0 for a null image, a mask that is null, not
// 8 bits or of another size, else 1.
KBA_API int InplaceAlphaCompositeColorMultiply(HIMAGE image, COLORREF color, HIMAGE mask);
// Colour times alpha, and colour divided by alpha (pixels with alpha 0 stay as they are), for
// colour and alpha depths 24/8, 24/16, 48/8, 48/16, 8/8, 16/16 and 16/8 of the same size; 1
// done, 0 for other pairs (nothing changed).
KBA_API int InplacePremultiplyAlpha(HIMAGE image, HIMAGE alpha);
KBA_API int InplaceDemultiplyAlpha(HIMAGE image, HIMAGE alpha);
// Draws row y from column x1 to x2 (both included) with the colours running from colour1 to
// colour2, clipped to the image. 0 for a null or not 24-bit image, else 1.
KBA_API int DrawHorizontalInterpolatedLine(HIMAGE image, int x1, int y, int x2, COLORREF color1, COLORREF color2);
// Covers the rectangle with copies of the tile blended by AlphaBlend, the last row and column
// cut from the tile's top and left part. Answers 1; tiles without area draw nothing.
KBA_API int AlphaBlendTile(HDC target, int x, int y, int width, int height, HDC source, int source_x, int source_y,
                           int tile_width, int tile_height, BLENDFUNCTION blend);
// A 32-bit DIB section (the caller deletes it) of the colour image's pixels with the alpha
// image's values as the fourth byte; null unless the images have 24 and 8 bits and one size.
KBA_API HBITMAP Combine24With8Alpha(HIMAGE color, HIMAGE alpha);

// The selector shape, anti-aliased, into an 8-bit image of the wanted size: on black, on
// white (for alpha blending), and as an alpha shape.
KBA_API void GenerateGradientSlelectorToImage(HIMAGE image);
KBA_API void GenerateGradientSlelectorToImageForAlphaBlending(HIMAGE image);
KBA_API void GenerateGradientSlelectorToImageAlpha(HIMAGE image);

// Darkens the rectangle of a 24-bit image with a soft 10-pixel edge and rounded corners. 1 done;
// 0 for a null or not 24-bit image or a rectangle without area.
KBA_API int InplaceGlowEffectGrayA10(HIMAGE image, int x, int y, int width, int height);
// Blends the colour into the rectangle of a 24-bit image, strongest along a band of
// `band_size` pixels (at most 10) at its edge; the transparencies (0..1) are the weights of the
// image's own colour at the edge and inside. 1 done; 0 for a null or not 24-bit image or a
// rectangle without area.
KBA_API int InplaceGlowEffect(HIMAGE image, int x, int y, int width, int height, int band_size, COLORREF color,
                              float edge_transparency, float inner_transparency);
// Fills a 24-bit colour image and an 8-bit alpha image of one size with the selection
// highlight in the colour. 1 done; 0 when either is null, their sizes differ or a work image
// cannot be made.
KBA_API int GenerateSelector(HIMAGE color_image, HIMAGE alpha_image, COLORREF color);

}  // namespace Kba

// AlphaBlend itself.
extern "C" KBA_API BOOL KbaAlphaBlend(HDC target, int x, int y, int width, int height, HDC source, int source_x,
                                     int source_y, int source_width, int source_height, BLENDFUNCTION blend);
// Kba::Combine24With8Alpha.
extern "C" KBA_API HBITMAP KbaCombine24With8AlphaToBitmap(HIMAGE color, HIMAGE alpha);
// The bitmap of a drag image: Kba::Combine24With8Alpha of its colour and alpha images.
extern "C" KBA_API HBITMAP KbaMakeDragBitmap(HIMAGE color, HIMAGE alpha);
// The alpha (an 8-bit image) and the colour (a 24-bit image) of the selector that
// Kba::GenerateSelector makes, drawn at the scale (a negative scale counts as 1).
extern "C" KBA_API void KbaDrawSelectorMask(HIMAGE image, int scale);
extern "C" KBA_API void KbaDrawSelectorColour(HIMAGE image, int scale, COLORREF color);
