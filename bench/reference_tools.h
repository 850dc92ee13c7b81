// SPDX-License-Identifier: GPL-3.0-or-later
// Reference tools that the benchmarks time beside our code: run through the shell on files of
// the run's folder.
#pragma once

#include <filesystem>
#include <string>

#include "bench/bench_spawn.h"

// Runs a reference tool through the shell; true when it ended with status 0.
inline bool RunReference(const std::string& command) { return RunReference({"/bin/sh", "-c", command}); }

// A path quoted for the shell (the run's folder holds no quotes).
inline std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }
