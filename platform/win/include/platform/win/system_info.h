// SPDX-License-Identifier: GPL-3.0-or-later
// What the running system is: its kernel, as uname reports it, and its system folder.
#pragma once

#include <string>

#include "platform/win/export.h"
#include "platform/win/types.h"

namespace kp {

struct OperatingSystemInfo {
  std::wstring name;     // the kernel's name, "Linux"
  std::wstring release;  // the kernel's release, "6.1.0-13-amd64"
  // The leading numbers of the release ("6.1.0" gives 6, 1, 0); 0 where it has none.
  int major = 0;
  int minor = 0;
  int build = 0;
};

KPLATFORM_API OperatingSystemInfo GetOperatingSystemInfo();

}  // namespace kp

// The system folder of this platform, "/". Returns the length without the terminator, or
// the buffer size needed (with the terminator) when uSize is too small.
extern "C" KPLATFORM_API UINT GetWindowsDirectoryW(LPWSTR lpBuffer, UINT uSize);
extern "C" KPLATFORM_API UINT GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize);
