// SPDX-License-Identifier: GPL-3.0-or-later
// The screen's pixels as an image of the bitmap core, and the mouse cursor drawn into one.
#pragma once

#include <cstdint>

#include "kba/kim.h"
#include "platform/win/types.h"

// A new 24-bit image of what the screens show within `desktop` (screen coordinates); 0 when
// the image cannot be made or the screen cannot be read.
HIMAGE CopyDesktopToImage(const RECT& desktop);

// A new 24-bit image of 0x00RRGGBB top-down rows; 0 when it cannot be made.
HIMAGE PixelsToImage(const uint32_t* pixels, int width, int height);

// Draws the cursor shown now at its place into the capture of `area` (desktop-image
// coordinates, right and bottom included) of the desktop rectangle `desktop`; nothing when the
// pointer lies outside the area or no cursor is shown.
void DrawCursorIntoImage(HIMAGE image, const RECT& desktop, const RECT& area);
