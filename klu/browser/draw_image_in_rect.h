// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing a picture scaled into a rectangle of a device context through a cached scaled copy,
// optionally through a mask composed over a background.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

// Background kinds of DrawImageInRect for a masked picture.
constexpr int kDrawOverChessboard = 0;
constexpr int kDrawOverBrush = 1;
constexpr int kDrawOverDevice = 2;

// Draws `image` scaled into `destination`, clipped to `clip` (both inclusive: right and bottom
// are the last pixel); the part of the clip outside the destination is filled with the brush.
// The scaled copy is kept in `cacheSlot` (its scaled mask in `cacheMask`) and made again when
// `force` is set or the destination's size changed; `resampling` is a resize kind of
// KIMNewSizeImageEx (3 reduces smoothly). With an 8-bit grey mask (255 opaque) the picture is
// blended over the brush, the device's own content or a chessboard, by `backgroundKind`; with
// `premultiplied` its colours already carry the mask. Without an image the clip is filled with
// the brush. The colour-space options and the blow-out marking are taken for the callers that
// pass them; drawing here is not colour managed and marks nothing. False when nothing could be
// drawn.
bool DrawImageInRect(HDC dc, HIMAGE image, HIMAGE mask, HBRUSH brush, const RECT* destination, const RECT* clip,
                     HIMAGE* cacheSlot, HIMAGE* cacheMask, BOOL force, int resampling, int colourOptions,
                     int blowOut, BOOL premultiplied, int backgroundKind);
