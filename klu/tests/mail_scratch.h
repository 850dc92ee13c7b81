// SPDX-License-Identifier: GPL-3.0-or-later
// The scratch folder of the window programs that send mail: private XDG configuration, data
// and temporary folders for the program, and a stand-in xdg-email in "tools", first on the
// search path. Made before the program's session starts, so that the session sees them.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/shell/services/tests/xdg_email_stand_in.h"
#include "klu/tests/window_program.h"

class MailScratch {
 public:
  explicit MailScratch(const std::string& name) : scratch_(name) {
    for (const char* folder : {"tools", "config", "data", "tmp"}) std::filesystem::create_directories(Path() / folder);
    setenv("XDG_CONFIG_HOME", (Path() / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (Path() / "data").c_str(), 1);
    setenv("TMPDIR", (Path() / "tmp").c_str(), 1);
    setenv("PATH", (Tools().string() + ":" + std::getenv("PATH")).c_str(), 1);
    xdg_email_stand_in::Install(Tools());
  }

  const std::filesystem::path& Path() const { return scratch_.path(); }
  // The stand-in's folder, where it leaves what it recorded.
  std::filesystem::path Tools() const { return Path() / "tools"; }

  // The program's files left in the temporary folder, the mail's own hand-over files aside.
  std::vector<std::string> LeftBehind() const {
    std::vector<std::string> left;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(Path() / "tmp")) {
      const std::string name = entry.path().filename().string();
      if (name.rfind("KLU", 0) == 0 && name.rfind("KLUmail-", 0) != 0) left.push_back("left behind: " + name);
    }
    return left;
  }

 private:
  window_program::ScratchFolder scratch_;
};
