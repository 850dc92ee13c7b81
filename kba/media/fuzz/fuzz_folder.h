// SPDX-License-Identifier: GPL-3.0-or-later
// The media fuzz targets' start: the library started once and a fresh folder for the files
// the inputs are written to.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <string>

#include "kba/runtime.h"

inline void FuzzCheck(bool condition) {
  if (!condition) std::abort();
}

// Starts the library on the first call; the folder lives for the whole run.
inline const std::string& FuzzFolder(const char* stem) {
  static const std::string folder = [stem] {
    KbaInit();
    std::string made = std::string("/tmp/") + stem + "_XXXXXX";
    FuzzCheck(mkdtemp(made.data()) != nullptr);
    return made;
  }();
  return folder;
}
