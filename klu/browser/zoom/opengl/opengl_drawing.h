// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing of the image views through the OpenGL context current on the calling thread, in the
// views' client coordinates (one unit a pixel, y growing downwards): device-independent rows
// handed over as they are stored, without textures, and solid quads for the margins. Also a
// view's own OpenGL output: its window's device context kept with a rendering context on it, and
// the frames begun and shown on it.
#pragma once

#include "kba/kim.h"
#include "platform/ui/opengl.h"
#include "platform/win/types.h"

namespace klu::zoom {

// The window's device context with a rendering context on it (the 10-bit format when asked and
// found), or both null when either cannot be had.
void AllocateOpenGlWindow(HWND window, bool tenBits, HDC& dc, HGLRC& context);
// Deletes the context and gives the device context back to the window; both become null.
void ReleaseOpenGlWindow(HWND window, HDC& dc, HGLRC& context);
// Makes the context current on the device context and readies a frame of the client size
// (BeginOpenGlFrame); false without a context or when it cannot be made current.
bool BeginOpenGlWindowFrame(HDC dc, HGLRC context, int width, int height);
// Shows the frame when anything was drawn (whether the buffers were swapped), and leaves no
// context current.
BOOL EndOpenGlWindowFrame(HDC dc, bool drawn);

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
