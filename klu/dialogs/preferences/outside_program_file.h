// SPDX-License-Identifier: GPL-3.0-or-later
// The outside program that a file the user picked stands for: a desktop entry names its
// program and gives its name; any other file is the program itself, named by its file name.
#pragma once

#include <string>

struct OutsideProgram {
  std::wstring name;
  std::wstring path;
};

// False for a desktop entry that cannot be read or names no program to start.
bool OutsideProgramOfFile(const std::wstring& file, OutsideProgram* program);
