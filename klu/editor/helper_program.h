// SPDX-License-Identifier: GPL-3.0-or-later
// Where the editor finds the small programs it starts.
#pragma once

#include <filesystem>

// The program of that name in the program's folder, else in "Program32" beside that folder;
// empty when neither exists.
std::filesystem::path HelperProgram(const char* name);
