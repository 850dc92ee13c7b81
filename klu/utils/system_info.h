// SPDX-License-Identifier: GPL-3.0-or-later
// Questions about the system that decide which features the controls use.
#pragma once

#include "platform/win/types.h"

// The platform layer offers the newer window features everywhere: both answer TRUE.
BOOL IsWinXPOrLater();
BOOL IsVistaOrLater();
// Whether the desktop composes windows (a compositing manager runs).
BOOL IsCompositionEnabled();
