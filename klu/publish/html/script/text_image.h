// SPDX-License-Identifier: GPL-3.0-or-later
// A text block rendered as a picture for the gallery's picture object: word-wrapped in a width,
// aligned left, centred or right, with an optional outline around the glyphs.
#pragma once

#include <string>

#include "kba/kim.h"
#include "platform/win/types.h"

class CJSFont;

// Flag bits of the text: alignment and the bits that make the block's background transparent.
constexpr int kTextCenter = 4096;
constexpr int kTextRight = 8192;
constexpr int kTextTransparent = 768;
constexpr int kTextMiddle = 16384;
constexpr int kTextBottom = 32768;

// The text drawn in the font's colour on the background in a block of the width, as high as
// the wrapped text plus the outline above and below; an outline wider than 0 is drawn in its
// colour around the glyphs. With mask, an 8-bit plane instead: the text and its outline 255 on
// 0. 0 when it cannot be made.
HIMAGE RenderTextImage(const std::wstring& text, int width, const CJSFont& font, COLORREF background, int outline,
                       COLORREF outlineColour, int flags, bool mask);
