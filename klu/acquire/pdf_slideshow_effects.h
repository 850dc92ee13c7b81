// SPDX-License-Identifier: GPL-3.0-or-later
// The page transitions a PDF slide show offers: 24 effects by index, each with its display
// name from the language module and the effect code the PDF writer takes for it.
#pragma once

#include "platform/win/types.h"

constexpr int kPdfSlideshowEffectCount = 24;

// Copies the display name of effect `index` (0 none, 1 to 23) into `name` (room for `length`
// characters, cut to fit) when `name` is given; an index outside them is named and coded as
// none. Returns the effect's code in the PDF writer's numbering.
int GetPDFSlideshowEffect(int index, wchar_t* name, int length);
