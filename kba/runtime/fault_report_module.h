// SPDX-License-Identifier: GPL-3.0-or-later
// Finds the loaded module, load segment and offset of a code address. Everything here is
// async-signal-safe (only open, read and close, no allocation), so a fault handler may call it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kba::runtime {

constexpr size_t kModuleNameBytes = 260;

struct FaultLocation {
  char module[kModuleNameBytes];  // file name of the module, UTF-8, terminated
  uint32_t section;               // 1-based number among the module's loadable segments
  uint32_t offset;                // offset of the address within that segment
};

// Reads /proc/self/maps for the file mapping that holds the address, takes the start of
// that file's first mapping as the module's base and walks the module's ELF program
// headers. False for a null address, memory that belongs to no file, a file that is no
// ELF module, or an address that no loadable segment covers.
bool LocateCodeAddress(const void* address, FaultLocation* location);

// The part of a path after its last '/', cut to fit `capacity` bytes with its terminator
// without splitting a UTF-8 character.
void CopyFileName(const char* path, char* buffer, size_t capacity);

}  // namespace kba::runtime
