// SPDX-License-Identifier: GPL-3.0-or-later
// What the running system is: its kernel, as uname reports it, its system folder, its
// processors and memory layout, and the processors the process may run on.
#pragma once

#include <cstddef>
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

constexpr WORD PROCESSOR_ARCHITECTURE_AMD64 = 9;
constexpr DWORD PROCESSOR_AMD_X8664 = 8664;

// The Windows x64 layout.
struct SYSTEM_INFO {
  union {
    DWORD dwOemId;
    struct {
      WORD wProcessorArchitecture;
      WORD wReserved;
    };
  };
  DWORD dwPageSize;
  LPVOID lpMinimumApplicationAddress;
  LPVOID lpMaximumApplicationAddress;
  DWORD_PTR dwActiveProcessorMask;
  DWORD dwNumberOfProcessors;
  DWORD dwProcessorType;
  DWORD dwAllocationGranularity;
  WORD wProcessorLevel;
  WORD wProcessorRevision;
};
using LPSYSTEM_INFO = SYSTEM_INFO*;

static_assert(sizeof(SYSTEM_INFO) == 48 && offsetof(SYSTEM_INFO, dwPageSize) == 4);
static_assert(offsetof(SYSTEM_INFO, dwActiveProcessorMask) == 24 && offsetof(SYSTEM_INFO, dwNumberOfProcessors) == 32);
static_assert(offsetof(SYSTEM_INFO, wProcessorLevel) == 44);

// Describes the system: the online processors (dwNumberOfProcessors, not limited to 64; the
// mask holds the first 64 of them as bits), the page size, an allocation granularity of
// 64 KiB, the AMD64 architecture and the application address range of Windows x64
// (0x10000 to 0x7FFFFFFEFFFF). The processor level and revision are not reported (0).
extern "C" KPLATFORM_API void GetSystemInfo(LPSYSTEM_INFO lpSystemInfo);

// The processors the current process may run on (the affinity of its main thread, which
// every thread inherits unless it changes its own) and the processors of the system (the
// online ones), the first 64 of each as bits. Only the current process's pseudo handle is
// served: any other handle fails with ERROR_INVALID_HANDLE, a null mask pointer with
// ERROR_INVALID_PARAMETER.
extern "C" KPLATFORM_API BOOL GetProcessAffinityMask(HANDLE hProcess, DWORD_PTR* lpProcessAffinityMask,
                                                     DWORD_PTR* lpSystemAffinityMask);
