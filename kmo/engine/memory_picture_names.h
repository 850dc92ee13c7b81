// SPDX-License-Identifier: GPL-3.0-or-later
// Picture names that stand for an image in memory ("HIMAGE:" and a number) rather than a file.
// The number is a token of this process's table of lent pictures, never an image's address,
// and such names are never taken from a file or a command line: only pictures the program lent
// itself can be named.
#pragma once

#include <kba/kim.h>

#include <string>
#include <string_view>

// True for such a name, in any letter case.
bool IsMemoryPictureName(std::wstring_view name);

// Lends the image to the engine under a new name; the table holds a reference until the name
// is removed. An empty name for no image.
std::wstring AddMemoryPicture(HIMAGE image);
// Gives the table's reference back; nothing for a name it does not hold.
void RemoveMemoryPicture(std::wstring_view name);
// A new reference to the image lent under the name (exactly "HIMAGE:" and its token); 0 for
// any other name.
HIMAGE TakeMemoryPicture(std::wstring_view name);
