// SPDX-License-Identifier: GPL-3.0-or-later
// The lookup of the vector drawing program that a publication can be opened in: its folder from
// the machine-wide registry, else the program's own folder. The drawing program is not part of
// the suite; where it is not installed the lookup finds nothing and the publisher does not offer
// it.
#pragma once

#include <cstddef>

// The program's path into the buffer (when given; at most `size` characters, always
// terminated); its length, 0 when the program is not found.
size_t FindDrawingProgram(wchar_t* buffer, size_t size);
bool IsDrawingProgramAvailable();
