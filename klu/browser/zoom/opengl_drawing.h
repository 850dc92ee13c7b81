// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing of the image views through the OpenGL context current on the calling thread, in the
// views' client coordinates (one unit a pixel, y growing downwards): device-independent rows
// handed over as they are stored, without textures, and solid quads for the margins.
#pragma once

#include "kba/kim.h"
#include "platform/win/types.h"

namespace klu::zoom {

// Readies the current context for a frame of the client size: the viewport, the projection
// with y pointing down, identity model-view and a cleared colour buffer.
void BeginOpenGlFrame(int width, int height);

// Hands a 24- or 48-bit image's rows to the current context with its top-left pixel at
// (left, top), which may lie outside the frame; 48-bit rows keep their 16 bits a channel.
// False for other depths, when nothing is drawn.
bool DrawImageWithOpenGl(HIMAGE image, int left, int top);

// Fills the rectangle (right and bottom inclusive) with the colour; nothing when it is empty.
void FillWithOpenGl(const RECT& area, COLORREF colour);

}  // namespace klu::zoom
