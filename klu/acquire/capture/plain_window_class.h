// SPDX-License-Identifier: GPL-3.0-or-later
// The plain window classes of the screen capture's own windows: no background, no icon, the
// arrow cursor, registered once per process.
#pragma once

#include "platform/ui/user.h"

// Registers the class with the procedure (DefWindowProcW for null) unless it is registered;
// answers the name.
const wchar_t* PlainWindowClass(const wchar_t* name, WNDPROC procedure = nullptr);
