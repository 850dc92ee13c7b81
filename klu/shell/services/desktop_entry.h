// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a desktop entry file (the desktop's launcher format): the untranslated Name
// and the program that the Exec line starts, taken from the "[Desktop Entry]" group. Narrow
// strings are UTF-8.
#pragma once

#include <string>

struct DesktopProgram {
  std::string name;     // empty when the entry has none
  std::string program;  // the Exec line's first argument, unquoted and unescaped
};

// False when the text has no "[Desktop Entry]" group, or the group no Exec line whose first
// argument is well formed (a quote left open, an empty program).
bool ReadDesktopProgram(const std::string& text, DesktopProgram* program);
