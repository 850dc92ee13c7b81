// SPDX-License-Identifier: GPL-3.0-or-later
// Painting helpers the preview control's pictures share: where a picture lies fitted in the
// window and the filling of what lies around it.
#pragma once

#include "platform/win/types.h"

namespace preview_painting {

// Where a picture of that size lies when fitted into the client area (never enlarged), with
// right and bottom exclusive.
RECT FittedRect(const RECT& client, int width, int height);
// The whole rectangle, right and bottom exclusive.
void FillArea(HDC dc, const RECT& r, COLORREF colour);
// The four bands of the client area around the picture.
void FillMargins(HDC dc, const RECT& client, const RECT& picture, COLORREF colour);

}  // namespace preview_painting
