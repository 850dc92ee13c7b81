// SPDX-License-Identifier: GPL-3.0-or-later
// $XDG_DATA_HOME pointed at a test's own folder while the object lives, so that the user's
// colour-profile folder is the test's.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

class ScopedDataHome {
 public:
  explicit ScopedDataHome(const std::filesystem::path& folder) {
    const char* old = std::getenv("XDG_DATA_HOME");
    had_ = old != nullptr;
    old_ = old ? old : "";
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
    std::filesystem::create_directories(folder / "icc");
  }
  ~ScopedDataHome() {
    if (had_) {
      setenv("XDG_DATA_HOME", old_.c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
  }
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

 private:
  bool had_ = false;
  std::string old_;
};
