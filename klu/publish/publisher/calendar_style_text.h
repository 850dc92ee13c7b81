// SPDX-License-Identifier: GPL-3.0-or-later
// A calendar text style as the text attributes of a calendar template descriptor, and the
// alignment and colour texts that the descriptor reader reads.
#pragma once

#include <cstdint>
#include <string>

#include "klu/publish/publisher/calendar_records.h"

class CEDOMW;

enum CalendarAlignmentWord { kAlignCenter = 0, kAlignLeft = 1, kAlignRight = 2, kAlignTop = 3, kAlignBottom = 4 };

// "rgb(r,g,b)" of the colour's low three bytes, red first.
std::wstring ColourText(int32_t colour);
// Sets "font-facename", "font-style", "color", "background-color" and "relsize" on the
// document's current element; returns 0.
int WriteTextStyleAttributes(CEDOMW& dom, const CalendarTextStyle& style);
// "left" 1, "right" 2, "top" 3, "bottom" 4 (any letter case); anything else, also null or
// empty, 0 (centre).
int ParseAlignment(const wchar_t* text);
// "rgb(r,g,b)" (any letter case; numbers in C's %i forms, missing ones 0) as 0x00BBGGRR;
// "nocolor", empty, null and any other text 0x80000000.
int32_t ParseColor(const wchar_t* text);
