// SPDX-License-Identifier: GPL-3.0-or-later
// The colour picker's colour arithmetic: RGB to and from HLS scaled to integers (hue 0 to 359
// degrees, lightness and saturation 0 to 255), and the "#RRGGBB" text of a colour.
#pragma once

#include <string>

#include "platform/win/types.h"

struct HlsColour {
  int hue = 0;
  int lightness = 0;
  int saturation = 0;
};

// Components 0 to 255; each result is rounded to the nearest integer.
HlsColour RgbToHls(int red, int green, int blue);
HlsColour RgbToHls(COLORREF colour);
COLORREF HlsToRgb(int hue, int lightness, int saturation);
COLORREF HlsToRgb(const HlsColour& hls);
// One channel of HLS to RGB for the hue h in degrees, scaled to 0..255.
double HlsChannel(double m1, double m2, double h);

// "#" and two upper-case hexadecimal digits each for red, green and blue.
std::wstring HexColourText(COLORREF colour);
// Reads a text of exactly six hexadecimal digits once every "#" is removed (spaces around
// them allowed); false, with the colour untouched, for any other text.
bool ParseHexColour(const std::wstring& text, COLORREF* colour);
