// SPDX-License-Identifier: GPL-3.0-or-later
// The names a folder can hold as one entry of its own, whether typed by the user or given by
// another program's drop.
#pragma once

#include <string_view>

// False for a name no folder can hold under it as one entry: empty, "." or "..", or holding a
// "/" or NUL.
bool IsAcceptableItemName(std::wstring_view name);
