// SPDX-License-Identifier: GPL-3.0-or-later
// start: the launcher an exported disc runs. It starts the disc viewer with the launcher's own
// arguments and ends without waiting for it: first the viewer beside the launcher, then the
// one under KCDViewer/Program in the current folder (the disc's root when the disc starts it).
// Both are named by their whole paths: no program is looked for anywhere else.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace start {

// The places of the viewer, in the order they are tried.
std::vector<std::filesystem::path> ViewerPlaces(const std::filesystem::path& ownFolder,
                                                const std::filesystem::path& currentFolder);

// Starts the first place that starts with `args`; true when a viewer was started.
bool StartViewer(const std::vector<std::filesystem::path>& places, const std::vector<std::string>& args);

// The folder the running program lies in.
std::filesystem::path OwnFolder();

}  // namespace start
