// SPDX-License-Identifier: GPL-3.0-or-later
// The table behind HMODULE values. A handle is a serial number dressed as a pointer and never
// reused, so a stale handle is recognised instead of reaching freed memory. The program is
// always present; shared libraries are keyed by their dynamic linker entry, resource modules
// by the identity of their file. Every function takes the table's lock itself; dlopen and
// dlclose always run outside it, because they run library constructors and destructors that
// may load or free modules themselves.
#pragma once

#include <sys/types.h>

#include <compare>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/win/errors.h"
#include "platform/win/src/resource_module.h"
#include "platform/win/types.h"

namespace kp {

enum class ModuleKind { kProgram, kLibrary, kResources };

// A copy of what the table holds for one module, for use outside the lock.
struct ModuleView {
  ModuleKind kind = ModuleKind::kProgram;
  std::string path;                                 // full path, UTF-8
  void* library = nullptr;                          // dlopen handle of the program or a library
  const void* link_map = nullptr;                   // dynamic linker entry of the program or a library
  std::shared_ptr<const ResourceModule> resources;  // the contents of a resource module
};

struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  auto operator<=>(const FileIdentity&) const = default;
};

// Runs the body of an exported module or resource call; an exception (only a failed
// allocation can happen) becomes the failure value with ERROR_NOT_ENOUGH_MEMORY.
template <typename Result, typename Body>
Result GuardModuleCall(Result failure, Body body) noexcept {
  try {
    return body();
  } catch (...) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return failure;
  }
}

// The last part of a path, which module names match on.
std::string_view FileNameOf(std::string_view path);

// The full path of the running program, UTF-8.
const std::string& ProgramPath();

HMODULE ProgramModule();

// The module behind a handle (null: the program); nothing for a stale or foreign handle.
std::optional<ModuleView> ViewModule(HMODULE module);

// Counts one more load of the resource module read from `file`, if it is loaded.
HMODULE CountResourceLoad(const FileIdentity& file);

// Adds a resource module with one load, or counts one more load when another thread added
// the same file meanwhile.
HMODULE AddResourceModule(const FileIdentity& file, std::string path, std::shared_ptr<const ResourceModule> resources);

// Takes over one dlopen reference. `counted` adds a load (LoadLibrary); otherwise the library
// is resident: present without a load and never unloaded by FreeLibrary. A library already in
// the table keeps its entry (and the extra reference is closed).
HMODULE AddLibrary(void* library, std::string path, bool counted);

// Lookups that neither load nor count.
HMODULE FindModuleByLinkMap(const void* link_map);
HMODULE FindModuleByPath(std::string_view path);
HMODULE FindModuleByFileName(std::string_view file_name);

// Drops one load (none is dropped from resident modules); false for a stale handle.
bool ReleaseModule(HMODULE module);

}  // namespace kp
