// SPDX-License-Identifier: GPL-3.0-or-later
// Questions about the system that decide which features the controls use.
#pragma once

#include <cstdint>

#include "platform/ui/monitor.h"
#include "platform/win/types.h"

// The platform layer offers the newer window features everywhere: both answer TRUE.
BOOL IsWinXPOrLater();
BOOL IsVistaOrLater();
// Whether the desktop composes windows (a compositing manager runs).
BOOL IsCompositionEnabled();
// The suite is a 64-bit program: it never runs as a 32-bit process on a 64-bit system.
BOOL IsWow64();
// Whether a file named like the program's path followed by ".wine" exists. Cached.
BOOL IsRunningUnderWine();
// With ofSystem the system's processors, else the bits of the process's affinity mask (1 when
// it cannot be read).
int GetProcessorCount(BOOL ofSystem);
// The clock of the processor in MHz as the kernel reports it; 0 for an unknown processor.
int GetProcessorMHz(int index);
// The monitor at the position of the enumeration; FALSE when there is none.
BOOL GetMonitorInfoByIndex(int index, MONITORINFOEXW* info);
// Whether the user administers the system: the effective user is root or belongs to one of
// the groups that may (sudo, wheel, admin). The token must be null (the process's own).
BOOL IsUserInAdministratorsGroup(HANDLE token);

// The "FileVersion" texts of every translation in a module's version resource: the first
// translation's copied, later non-empty ones appended after ", ", within size characters with
// the terminator. TRUE when one of them is not empty; FALSE when the file has no version
// resource.
BOOL GetFileVersionText(const wchar_t* file, wchar_t* out, int size);

// The processor's features by its identification instruction.
struct CpuFeatures {
  uint8_t fpu, mmx, mmxExt, amd3DNow, amd3DNowExt, sse, sse2, sse3, ssse3, sse41, sse42, speedStep, hyperThreading;
  char brand[49];
  char vendor[13];
};
void GetCpuFeatures(CpuFeatures* features);
