// SPDX-License-Identifier: GPL-3.0-or-later
// MENU and MENUEX blocks, compiled into the menu template layouts that LoadMenuIndirectW reads.
//   MENU:   MENUITEM "text", id [, option]...   MENUITEM SEPARATOR   POPUP "text" [, option]...
//           options CHECKED, GRAYED, INACTIVE, HELP, MENUBARBREAK, MENUBREAK
//   MENUEX: MENUITEM "text" [, id [, type [, state]]]   MENUITEM SEPARATOR
//           POPUP "text" [, id [, type [, state [, help id]]]]
#pragma once

#include <cstddef>
#include <vector>

#include "tools/rc/script_reader.h"

namespace rc {

// Reads the block from BEGIN to END; `start` is where the statement began.
std::vector<std::byte> CompileMenu(ScriptReader& reader, bool extended, const SourcePlace& start);

}  // namespace rc
