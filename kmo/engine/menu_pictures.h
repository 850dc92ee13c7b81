// SPDX-License-Identifier: GPL-3.0-or-later
// The two pictures of the disc menu made from the project and its chosen template: the menu
// background with the title, each slideshow's picture and label, and the highlight mask of
// the disc's subpicture with a frame around each entry.
#pragma once

#include <kba/kim.h>

#include <string>

#include "platform/win/types.h"

struct SKmoProject;

// A new 24-bit picture of the frame size with the whole menu drawn on the background colour:
// the background picture, the title, and for each slideshow its menu picture (else its first
// picture, else the empty-picture placeholder) and its name. The drawn part is the frame made
// smaller by the overscan, centred. Previews come from the preview cache. 0 without a frame or
// when a picture cannot be made; the caller owns the picture.
HIMAGE RenderMenuPicture(SKmoProject& project, BOOL preview);
// A new 24-bit picture 720 pixels wide and of the frame height on the magenta key, with a
// frame 3 pixels wide in the selection colour around each slideshow's highlight rectangle (a
// selection colour equal to the key drawn one step off it). 0 as above.
HIMAGE RenderHighlightMask(const SKmoProject& project);
// Loads the picture file (the cached preview of the frame size with preview) and draws it
// fitted by the fit code and centred into the rectangle (the whole target when none), over
// the project's drop shadow when asked and the menu casts one. True when drawn.
BOOL DrawPicture(SKmoProject& project, HIMAGE target, const RECT* rect, const std::wstring& path, BOOL preview,
                 int fit_code, BOOL shadow);
