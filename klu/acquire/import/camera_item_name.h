// SPDX-License-Identifier: GPL-3.0-or-later
// File names from the names a camera gives its items.
#pragma once

#include <string>
#include <string_view>

// The plain file name a camera item may be stored under: the text after the last "/" or "\",
// without control characters (NUL among them) and surrounding blanks; bytes that are not UTF-8
// become replacement characters. Empty when nothing usable is left: an empty name, "." or "..",
// or a name longer than a file name may be. An empty result means the item is passed over.
std::wstring ReduceCameraItemName(std::string_view raw);
