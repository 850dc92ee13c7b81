// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/system_disk.h"

#include <filesystem>
#include <system_error>

// Measures the volume holding the temporary directory, in units of 1,048,576 bytes rounded down;
// answers 100 when the directory or its space cannot be read.
uint64_t KvdGetSystemDiskFreeSpaceInMB() {
  constexpr uint64_t kUnknown = 100;
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (error) return kUnknown;
  const std::filesystem::space_info space = std::filesystem::space(temp, error);
  if (error) return kUnknown;
  return static_cast<uint64_t>(space.available) >> 20;
}
