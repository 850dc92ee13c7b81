// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/start/launcher.h"

#include <spawn.h>
#include <unistd.h>

// Lists the viewer's possible paths and spawns them in order until one starts, handing on this
// process's environment.
extern char** environ;

namespace start {

namespace fs = std::filesystem;

std::vector<fs::path> ViewerPlaces(const fs::path& ownFolder, const fs::path& currentFolder) {
  std::vector<fs::path> places;
  // OwnFolder answers an empty path when it cannot read its link; joined here, that would become a
  // relative "KCDViewer" in the current folder.
  if (!ownFolder.empty()) places.push_back(ownFolder / "KCDViewer");
  places.push_back(currentFolder / "KCDViewer" / "Program" / "KCDViewer");
  return places;
}

namespace {

bool Spawn(const fs::path& program, const std::vector<std::string>& args) {
  std::string name = program.string();
  std::vector<char*> argv{name.data()};
  std::vector<std::string> copies(args);
  // Pointers are taken only once `copies` is complete, and it must outlive the spawn call.
  for (std::string& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  // posix_spawn, not posix_spawnp: the path is used as it stands.
  return posix_spawn(&child, name.c_str(), nullptr, nullptr, argv.data(), environ) == 0;
}

}  // namespace

bool StartViewer(const std::vector<fs::path>& places, const std::vector<std::string>& args) {
  for (const fs::path& place : places) {
    if (Spawn(place, args)) return true;
  }
  return false;
}

fs::path OwnFolder() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::path() : self.parent_path();
}

}  // namespace start
