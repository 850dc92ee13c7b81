// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-image operations: solid, indexed and chessboard fills, fills through a mask,
// inversion, the average colour of a rectangle, an adaptive threshold, colour separation into
// a grey plate, and resizing. Colours are COLORREF values (red in the low byte); rows lie
// bottom-up, and the chessboard counts them from the top of the picture.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_depth.h"

// Progress of the threshold: begin (user, 1, 0, range), a step (user, 0, 0, 0) every 100 rows
// (a negative answer stops), end (user, range, 0, 0).
using KimProgressCallbackEx = int (*)(void* user, int code, int position, int range);

// 1 when filled: 24, 48 and 16 bits (grey 0.3 R + 0.59 G + 0.11 B), and palette depths by
// the nearest entry (the grey value for grey-ramp images); 0 for 32 bits and null images.
KBA_API int KIMFillImageByRGBColor(HIMAGE image, COLORREF color);
// Every pixel (padding included) of a 1- to 8-bit image set to the index; 0 for other depths.
KBA_API int KIMFillImageByIndexColor(HIMAGE image, int index);
// A two-colour chessboard into a 24-bit image: pixel (x, y) gets color1 when
// (x + offsetX) / cellWidth + (y + offsetY) / cellHeight is even; cellHeight 0 paints solid.
KBA_API int KIMFillImageByChessBoard(HIMAGE image, int cellWidth, int cellHeight, int offsetX, int offsetY,
                                     COLORREF color1, COLORREF color2);

// Fills the pixels a 1-bit or 8-bit mask of the same size selects: palette targets take the
// red byte as an index, 16-bit grey the red byte x 257, 24-, 32- and 48-bit targets the colour
// (32 bits: blue, green and red, alpha left alone). 1 filled, 0 nothing done.
extern "C" KBA_API int KIMImageFillByColor(HIMAGE target, HIMAGE mask, COLORREF color);
// Inverts 1-bit pixels, the palette of 2- to 8-bit images, and every byte of deeper pixels.
extern "C" KBA_API int KIMInvert(HIMAGE image);
// The average colour of the rectangle (edges included, counted from the top-left pixel),
// which is put in order and clipped in place; 0xFFFFFFFF when none of its corners lies inside.
extern "C" KBA_API COLORREF KIMSuckColor(HIMAGE image, RECT* rectangle);
// Adaptive local-mean threshold of a 24- or 48-bit image into another of the same size and
// depth: white where the mean of the (2r+1)^2 window is at least the offset and the pixel's
// luminance is above the mean less the offset. 1 done or stopped, 0 refused.
KBA_API int KIMThreshold(HIMAGE source, HIMAGE destination, unsigned offset, unsigned radius,
                         KimProgressCallbackEx progress, void* user);
// A new 8-bit grey image of one ink plate (2 cyan, 3 magenta, 4 yellow, other values black);
// without `positive` the ink shows dark. 0 on failure.
extern "C" KBA_API HIMAGE KIMCreateImageSeparateColor(HIMAGE source, int plate, int positive);
// A new image of the new size: kind 0 stretches plainly, other kinds resample as the image
// operations' resize does (3 shrinks only: it becomes 2 when either side grows). 0 for sizes
// of 1 or less, an interpolating kind on a palette image, or no memory.
extern "C" KBA_API HIMAGE KIMNewSizeImageEx(HIMAGE source, int width, int height, WORD kind, KimTickCallback tick);
extern "C" KBA_API HIMAGE KIMNewSizeImage(HIMAGE source, int width, int height, KimTickCallback tick);
