// SPDX-License-Identifier: GPL-3.0-or-later
// Where a copy's or move's question stands: clear of the shown window it is asked over (the
// operation's progress window), so that the progress stays in view while the user answers.
#pragma once

#include "platform/win/types.h"

// Places the question below its shown owner window, centred across it, or above it when there
// is no room below, within the work area of the owner's monitor. A question with a hidden
// owner, or one that fits neither below nor above, stays where it is.
void PlaceClearOfOwner(HWND question);
