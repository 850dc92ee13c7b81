// SPDX-License-Identifier: GPL-3.0-or-later
// FindWindow and the message boxes, which older code includes from here: the window
// functions (user.h) and the dialog manager's (dialog.h).
#pragma once

#include "platform/ui/dialog.h"
#include "platform/ui/user.h"
#include "platform/win/export.h"
#include "platform/win/types.h"
