// SPDX-License-Identifier: GPL-3.0-or-later
// What a slideshow item holds while it is open: its picture, loaded from a file or taken from
// the pictures lent in memory and made 24-bit true colour (halved when memory runs short), and
// its working image at the size the pan-and-zoom factory chose. The steps are told as progress
// lines on standard output, which a disc build collects into its log.
#pragma once

#include <kba/kim.h>

#include <string>

#include "kmo/engine/pan_zoom_rect_factory.h"

// Formats the text (at most 1,048,576 characters) and writes it to standard output as UTF-8;
// nothing when the process has no standard output.
void PrintToStdOut(const wchar_t* format, ...);

// The picture of the name as a 24-bit image: for a name of a picture in memory (in any letter
// case) a new reference to the picture lent under exactly that name, else the file loaded. 0 when there is none or it cannot be made true colour. The
// caller owns it.
HIMAGE LoadItemPicture(const std::wstring& name);

// The image the item draws from, for a factory fitted to the picture: a new reference to the
// picture when the working size is the picture's size, else a 24-bit image of the working size
// in the background colour with the picture resized into its place (only the colour without a
// picture). 0 when it cannot be made. The caller owns it.
HIMAGE MakeItemWorkingImage(HIMAGE picture, const CSlideshowPanAndZoomRectFactory& factory, COLORREF background);
