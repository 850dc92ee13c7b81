// SPDX-License-Identifier: GPL-3.0-or-later
// Cursors of the language module, with a system cursor standing in when the module has none.
#pragma once

#include "platform/win/types.h"

HCURSOR LoadLanguageCursor(UINT id, LPCWSTR fallback);
