// SPDX-License-Identifier: GPL-3.0-or-later
// SANE's test device alone, for the window programs that scan: a configuration folder whose
// backend list names only "test", with its options as the configuration's defaults, which the
// bridge program and scanimage both read.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace window_program {

inline void ConfigureSaneTestDevice(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "dll.conf") << "test\n";
  std::ofstream(folder / "test.conf") << "number_of_devices 2\nmode Color\ndepth 8\nresolution 75\n"
                                         "test-picture \"Color pattern\"\nbr_x 60.0\nbr_y 40.0\n";
  setenv("SANE_CONFIG_DIR", folder.c_str(), 1);
}

}  // namespace window_program
