// SPDX-License-Identifier: GPL-3.0-or-later
// Reference tools that the benchmarks time beside our code: run through the shell on files of
// the run's folder.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

// Runs a reference tool through the shell; true when it ended with status 0.
inline bool RunReference(const std::string& command) { return std::system(command.c_str()) == 0; }

// A path quoted for the shell (the run's folder holds no quotes).
inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
