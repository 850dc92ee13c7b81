// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/system_disk.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/win/file_ops.h"
#include "platform/win/text.h"

// The volume asked about is that of the temporary folder the suite writes its files to.
uint64_t KvdGetSystemDiskFreeSpaceInMB() {
  constexpr uint64_t kUnknown = 100;
  std::vector<wchar_t> folder(GetTempPathW(0, nullptr));
  if (folder.empty() || GetTempPathW(static_cast<DWORD>(folder.size()), folder.data()) == 0) return kUnknown;
  std::error_code error;
  const std::filesystem::space_info space = std::filesystem::space(kp::WideToUtf8(folder.data()), error);
  if (error) return kUnknown;
  return static_cast<uint64_t>(space.available) >> 20;
}
