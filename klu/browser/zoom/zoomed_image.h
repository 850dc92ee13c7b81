// SPDX-License-Identifier: GPL-3.0-or-later
// The painter shared by the image views: an image placed in a view rectangle at any zoom is
// drawn through a resized copy of its visible part (the cache), which the caller owns, passes
// in on every paint and deletes at the end. The cache is rebuilt when the caller asks for it
// or when the visible part's size changes; otherwise a paint is one 1:1 copy. The parts of the
// visible rectangle outside the view are filled with the margin brush. Rectangles are left,
// top, right, bottom with right and bottom inclusive.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

namespace klu::zoom {

// What a transparent picture is laid over.
enum ZoomBackground : int {
  kBackgroundChessboard = 0,  // the options' transparency grid (any value but the two below)
  kBackgroundBrush = 1,       // the margin brush
  kBackgroundDevice = 2,      // what the device context shows there
};

// The thumbnail size of the options (their defaults while no application runs).
void GetThumbSize(int* width, int* height);

// Draws `image` at the zoom of `view` into the `visible` part of the device context (null: the
// cache is only built). `drawn` receives the view pixels the cache covers (the visible part
// widened to whole source pixels). With a selection mask of the image's size, `resizedMask`
// and `maskEdge` receive the mask at the cache's size (8-bit) and its inner edge; both are the
// caller's and are replaced with the cache. `mode` is the resize's interpolation (0 to 3;
// nearest neighbour when the view magnifies); with `blowOuts` the cache shows the blown-out
// pixels, otherwise it is converted to the device's colour space when colour management is
// on. `plainSource` keeps a reduced view from being widened to the whole image. With `openGl`
// the caller has made an OpenGL context current on the device context's window and readied
// its frame (BeginOpenGlFrame): the cache and the margins (in `marginColour`) are drawn
// through it, and `drawnWithOpenGl` (optional) tells whether the picture went that way, when
// the caller swaps the buffers. Without a current context the device context draws.
void DrawZoomedImage(HDC dc, BOOL openGl, HIMAGE image, HBRUSH marginBrush, COLORREF marginColour, const RECT& view,
                     const RECT& visible, HIMAGE* cache, RECT* drawn, BOOL rebuild, HIMAGE mask, HIMAGE* resizedMask,
                     HIMAGE* maskEdge, int mode, int intent, BOOL blowOuts, BOOL plainSource, float parameter,
                     BOOL* drawnWithOpenGl);

// The same for an image with an alpha image (8-bit opacity, 255 opaque, or a 1-bit mask) of its
// size; an alpha image of another size is ignored. The cache carries the resized transparency
// and is laid over the background of `background` (a ZoomBackground) when painted; over the
// chessboard or the brush the composition of a caller's cache is kept for its next paints
// until the cache is rebuilt or the background changes. Without
// `premultiplied` the colours are multiplied by the alpha while they are resized, so no dark
// fringe appears, and divided by it afterwards.
void DrawZoomedImageAlpha(HDC dc, HIMAGE image, HIMAGE alpha, HBRUSH marginBrush, const RECT& view,
                          const RECT& visible, HIMAGE* cache, RECT* drawn, BOOL rebuild, int mode, int intent,
                          BOOL blowOuts, BOOL premultiplied, int background);

// A cache these painters made, drawn again 1:1 at `drawn` clipped to `visible`: one with
// transparency over the chessboard with its cells where its last paint over the chessboard
// had them, any other copied.
void DrawCacheOverChessboard(HDC dc, HIMAGE cache, const RECT& drawn, const RECT& visible);

// The image drawn once at the zoom of `view` through a cache of its own, over the chessboard.
void DrawImageFitted(HDC dc, HIMAGE image, HBRUSH marginBrush, const RECT& view, const RECT& visible, int mode);

}  // namespace klu::zoom
