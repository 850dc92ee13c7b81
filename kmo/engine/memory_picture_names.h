// SPDX-License-Identifier: GPL-3.0-or-later
// Picture names that stand for an image in memory ("HIMAGE:" and a number) rather than a file.
// Such names are never taken from a file or a command line: they would turn a number read
// there into the address of an image.
#pragma once

#include <string_view>

// True for such a name, in any letter case.
bool IsMemoryPictureName(std::wstring_view name);
