// SPDX-License-Identifier: GPL-3.0-or-later
// The burn log on disk: the engine's log lines of one run in "kdisc_<process>.log" in the
// user's private runtime folder ($XDG_RUNTIME_DIR/kelvo), never in the shared temporary
// folder, where another user could plant a link under a name known in advance.
#pragma once

#include <string>

class BurnLogFile {
 public:
  BurnLogFile() = default;
  BurnLogFile(const BurnLogFile&) = delete;
  BurnLogFile& operator=(const BurnLogFile&) = delete;
  ~BurnLogFile();

  // Makes the log file: the folder (0700, made when missing) must be a real folder of this
  // user, the file (0600) new, neither a link. False with errno set otherwise.
  bool Open();
  const std::string& Path() const { return path_; }
  // One line, written through at once so that a crash leaves the lines before it.
  void Write(const std::string& line);

 private:
  int file_ = -1;
  std::string path_;
};
