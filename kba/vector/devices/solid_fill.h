// SPDX-License-Identifier: GPL-3.0-or-later
// The devices' one way of filling: a solid brush of the colour, pattern-copied over a rectangle
// whose right and bottom edges are inclusive (the mapper's client rectangle is).
#pragma once

#include "platform/gdi/dc.h"

void FillInclusive(HDC dc, COLORREF color, const RECT& rect);
