// SPDX-License-Identifier: GPL-3.0-or-later
// The message callback that the bitmap core keeps for the dialogs library.
#pragma once

#include "platform/win/types.h"

using KimMessageCallback = int (*)(MSG*);

// The current callback; null until a program installs one.
KimMessageCallback KimGetMessageCallback();
