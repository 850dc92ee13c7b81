// SPDX-License-Identifier: GPL-3.0-or-later
// The media fuzz targets' start: the library started once and a fresh folder for the files
// the inputs are written to.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "kba/runtime.h"

inline void FuzzCheck(bool condition) {
  if (!condition) std::abort();
}

// A fresh folder under /tmp, removed with everything in it when the run ends.
class FuzzScratchFolder {
 public:
  explicit FuzzScratchFolder(const char* stem) : path_(std::string("/tmp/") + stem + "_XXXXXX") {
    FuzzCheck(mkdtemp(path_.data()) != nullptr);
  }
  ~FuzzScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  FuzzScratchFolder(const FuzzScratchFolder&) = delete;
  FuzzScratchFolder& operator=(const FuzzScratchFolder&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Starts the library on the first call; the folder lives for the whole run.
inline const std::string& FuzzFolder(const char* stem) {
  static const FuzzScratchFolder folder([stem] {
    KbaInit();
    return stem;
  }());
  return folder.Path();
}
