// SPDX-License-Identifier: GPL-3.0-or-later
// The burner's command line: the project file is named by an argument "filelist:<path>".
#pragma once

#include <string>
#include <vector>

// The path after the first argument that starts with "filelist:" (any case; a leading "/" or
// "-" switch mark allowed); empty when no argument does.
std::string ProjectPathFromArguments(const std::vector<std::string>& arguments);
