// SPDX-License-Identifier: GPL-3.0-or-later
// A stand-in for the desktop's opener, put first in PATH while it lives: it
// records how many arguments it was given and its first one, so a test sees
// exactly what would have been opened.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace kelvo::test {

class RecordingOpener {
 public:
  RecordingOpener() {
    const std::filesystem::path opener = folder_ / "xdg-open";
    WriteFileBytes(opener, "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > \"" + record_.string() + ".part\"\nmv \"" +
                               record_.string() + ".part\" \"" + record_.string() + "\"\n");
    chmod(opener.c_str(), 0755);
    setenv("PATH", (folder_.string() + ":" + saved_).c_str(), 1);
  }
  ~RecordingOpener() { setenv("PATH", saved_.c_str(), 1); }
  RecordingOpener(const RecordingOpener &) = delete;
  RecordingOpener &operator=(const RecordingOpener &) = delete;

  // The opener's argument count and first argument ("count|argument"), then the
  // record is cleared.
  std::string Opened() {
    for (int tries = 0; tries < 1000 && !std::filesystem::exists(record_); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::string text = std::filesystem::exists(record_) ? ReadFileBytes(record_) : std::string();
    std::filesystem::remove(record_);
    return text;
  }
  bool AnythingOpened() const { return std::filesystem::exists(record_); }

 private:
  const std::filesystem::path folder_ = MakeTempDir("opener");
  const std::filesystem::path record_ = folder_ / "opened.txt";
  const std::string saved_ = std::getenv("PATH") ? std::getenv("PATH") : "";
};

// A test with the recording opener in place.
class RecordingOpenerTest : public testing::Test {
 protected:
  std::string Opened() { return opener_.Opened(); }
  bool AnythingOpened() const { return opener_.AnythingOpened(); }

 private:
  RecordingOpener opener_;
};

}  // namespace kelvo::test
