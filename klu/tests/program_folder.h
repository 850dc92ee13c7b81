// SPDX-License-Identifier: GPL-3.0-or-later
// What the real-window programs that run the main program share: a program folder of its own (a
// copy of klu, links to the archives and modules beside it in the build, and a logfile.ini when
// given), the standard output of a command run without a shell, and what xwininfo tells of the
// top-level windows.
#pragma once

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "platform/ui/tests/screenshot_program.h"

namespace window_program {

// Links the archives and modules of the folder `from` (its .res, .ksi and .dat files) into `to`.
inline void LinkResourceFiles(const std::filesystem::path& from, const std::filesystem::path& to) {
  for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(from)) {
    const std::string extension = entry.path().extension().string();
    if (extension == ".res" || extension == ".ksi" || extension == ".dat") {
      std::filesystem::create_symlink(entry.path(), to / entry.path().filename());
    }
  }
}

inline std::filesystem::path MakeProgramFolder(const std::filesystem::path& root, const std::string& logSwitches = {}) {
  namespace fs = std::filesystem;
  const fs::path bin = KELVO_BIN_DIR;
  const fs::path folder = root / "program";
  fs::create_directories(folder);
  fs::copy_file(bin / "klu", folder / "klu");
  LinkResourceFiles(bin, folder);
  if (!logSwitches.empty()) std::ofstream(folder / "logfile.ini") << logSwitches;
  return folder;
}

// The standard output of a command run without a shell, whatever its exit status.
inline std::string CommandOutput(const std::vector<std::string>& argv) {
  std::string out;
  ::OutputOf(argv, out);  // the screenshot program's runner, also where program_end.h has its own
  return out;
}

// The id of the top-level window with the title, from the root's window tree; empty if none.
inline std::string WindowWithTitle(const std::string& title) {
  const std::string tree = CommandOutput({"xwininfo", "-root", "-tree"});
  const std::regex line("(0x[0-9a-f]+) \"" + title + "\"");
  std::smatch match;
  return std::regex_search(tree, match, line) ? match[1].str() : std::string();
}

// A number that xwininfo reports for a window ("Width", "Absolute upper-left X"...); -1 if none.
inline int WindowInfo(const std::string& info, const std::string& label) {
  const std::regex line(label + ":\\s+(-?[0-9]+)");
  std::smatch match;
  return std::regex_search(info, match, line) ? std::stoi(match[1].str()) : -1;
}

}  // namespace window_program
