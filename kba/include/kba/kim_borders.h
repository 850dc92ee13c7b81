// SPDX-License-Identifier: GPL-3.0-or-later
// Effects that decorate the edge of a picture by compositing a generated layer over it through
// an 8-bit alpha image (255 shows the picture, 0 the layer): a bevelled button edge, an edge
// that fades into a colour and a frame picture laid over the picture. Source and destination
// are whole pictures of one size and depth, 24 or 32 bits; other pairs are left alone, and so
// is the destination when an intermediate image cannot be made. Colours are 0x00BBGGRR.
#pragma once

#include "kba/export.h"
#include "kba/kim.h"
#include "kba/kim_codecs.h"

// Bands of `sideWidth` (left, right) and `bandHeight` (top, bottom) pixels with mitred corners,
// shaded from the colour (the two edges facing the light corner: 0 top left, 1 top right,
// 2 bottom right, 3 bottom left) or half of it (the other two) to black at the outer edge. The
// bevel is mixed over the picture by `strength` (0 to 100 per cent): evenly when `uniform`, else
// more towards the outer edge. Progress (1..4, 4) at its four steps; answers are ignored.
extern "C" KBA_API void Border3DButton(HIMAGE source, HIMAGE destination, int sideWidth, int bandHeight,
                                       int strength, int uniform, COLORREF colour, int lightCorner,
                                       KimProgressCallback progress, void* user);
// The picture fades into the colour over bands of the given sizes; `transparency` (0 to 100 per
// cent) lets the picture show through the whole band, 100 leaving it as it is.
extern "C" KBA_API void BorderFade(HIMAGE source, HIMAGE destination, int left, int top, int right, int bottom,
                                   int transparency, COLORREF colour, KimProgressCallback progress, void* user);
// The frame picture, stretched to the rectangle (picture coordinates, edges included), gives the
// opacity of a layer over the picture: its own transparency (the layer then shows the frame's
// colours) or, without one, its grey levels (the layer is the colour). Outside the rectangle the
// layer covers the picture, or with `invert` leaves it; `invert` also inverts the opacity. A box
// blur of `blurSize` softens the opacity. Source and destination may be one image. Progress
// (1..4, 4) at its four steps; answers are ignored.
extern "C" KBA_API void Envelope(HIMAGE source, HIMAGE destination, HIMAGE frame, RECT rectangle, COLORREF colour,
                                 int blurSize, int invert, KimProgressCallback progress, void* user);
