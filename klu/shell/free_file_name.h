// SPDX-License-Identifier: GPL-3.0-or-later
// The free name for a file that exists already: "name (1).ext", "name (2).ext", ... in the same
// folder, taken by creating it exclusively (an empty file), so that two writers never settle on
// one name.
#pragma once

#include <cstddef>

#include "platform/win/types.h"

// The first free "name (n).ext" counting from 1, created as an empty file, into out (size
// characters). FALSE when the name cannot be made for a reason other than a taken name.
BOOL MakeFreeFileName(const wchar_t* path, wchar_t* out, size_t size);
