// SPDX-License-Identifier: GPL-3.0-or-later
// Where the editor finds the small programs it starts.
#pragma once

#include <filesystem>

// The program of that name in the program's folder, where the suite's helper programs lie;
// empty when it is not there.
std::filesystem::path HelperProgram(const char* name);
