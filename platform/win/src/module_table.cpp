// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/src/module_table.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

namespace kp {

namespace {

constexpr uintptr_t kHandleBase = 0x10000;
constexpr uintptr_t kHandleStep = 0x10;

struct ModuleRecord {
  ModuleView view;
  FileIdentity file;      // resource modules only
  uint32_t loads = 0;     // LoadLibrary calls not yet matched by FreeLibrary
  bool resident = false;  // present without a load: never unloaded by FreeLibrary
};

const void* LinkMapOf(void* library) {
  link_map* entry = nullptr;
  return dlinfo(library, RTLD_DI_LINKMAP, &entry) == 0 ? entry : nullptr;
}

std::string ReadProgramPath() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  path.resize(length > 0 ? static_cast<size_t>(length) : 0);
  return path;
}

class ModuleTable {
 public:
  ModuleTable() {
    ModuleRecord program;
    program.view.kind = ModuleKind::kProgram;
    program.view.path = ProgramPath();
    program.view.library = dlopen(nullptr, RTLD_NOW);
    program.view.link_map = LinkMapOf(program.view.library);
    program.resident = true;
    program_ = Insert(std::move(program));
  }

  HMODULE Program() const { return program_; }

  std::optional<ModuleView> View(HMODULE module) {
    std::lock_guard lock(mutex_);
    const ModuleRecord* record = Lookup(module ? module : program_);
    if (!record) return std::nullopt;
    return record->view;
  }

  HMODULE CountResourceLoad(const FileIdentity& file) {
    std::lock_guard lock(mutex_);
    return CountLoad(FindIf([&](const ModuleRecord& r) {
      return r.view.kind == ModuleKind::kResources && r.file == file;
    }));
  }

  HMODULE AddResources(const FileIdentity& file, std::string path, std::shared_ptr<const ResourceModule> resources) {
    std::lock_guard lock(mutex_);
    if (HMODULE known = FindIf([&](const ModuleRecord& r) {
          return r.view.kind == ModuleKind::kResources && r.file == file;
        }))
      return CountLoad(known);
    ModuleRecord record;
    record.view.kind = ModuleKind::kResources;
    record.view.path = std::move(path);
    record.view.resources = std::move(resources);
    record.file = file;
    record.loads = 1;
    return Insert(std::move(record));
  }

  HMODULE AddLibrary(void* library, std::string path, bool counted) {
    const void* link_map = LinkMapOf(library);
    HMODULE module = nullptr;
    void* surplus = nullptr;
    {
      std::lock_guard lock(mutex_);
      module = FindByLinkMap(link_map);
      if (module) {
        surplus = library;
        if (counted) CountLoad(module);
      } else {
        ModuleRecord record;
        record.view.kind = ModuleKind::kLibrary;
        record.view.path = std::move(path);
        record.view.library = library;
        record.view.link_map = link_map;
        record.loads = counted ? 1 : 0;
        record.resident = !counted;
        module = Insert(std::move(record));
      }
    }
    if (surplus) dlclose(surplus);
    return module;
  }

  HMODULE FindLinkMap(const void* link_map) {
    std::lock_guard lock(mutex_);
    return FindByLinkMap(link_map);
  }

  HMODULE FindPath(std::string_view path) {
    std::lock_guard lock(mutex_);
    return FindIf([&](const ModuleRecord& r) { return r.view.path == path; });
  }

  HMODULE FindFileName(std::string_view file_name) {
    std::lock_guard lock(mutex_);
    return FindIf([&](const ModuleRecord& r) {
      return r.view.kind != ModuleKind::kProgram && FileNameOf(r.view.path) == file_name;
    });
  }

  bool Release(HMODULE module) {
    ModuleRecord released;
    {
      std::lock_guard lock(mutex_);
      ModuleRecord* record = Lookup(module);
      if (!record) return false;
      if (record->loads == 0) return true;
      if (--record->loads > 0 || record->resident) return true;
      const auto entry = records_.find(SerialOf(module));
      released = std::move(entry->second);
      records_.erase(entry);
    }
    if (released.view.library) dlclose(released.view.library);
    return true;
  }

 private:
  static uint64_t SerialOf(HMODULE module) {
    const auto value = reinterpret_cast<uintptr_t>(module);
    if (value <= kHandleBase || (value - kHandleBase) % kHandleStep != 0) return 0;
    return (value - kHandleBase) / kHandleStep;
  }

  static HMODULE HandleOf(uint64_t serial) { return reinterpret_cast<HMODULE>(kHandleBase + serial * kHandleStep); }

  ModuleRecord* Lookup(HMODULE module) {
    const auto entry = records_.find(SerialOf(module));
    return entry == records_.end() ? nullptr : &entry->second;
  }

  template <typename Predicate>
  HMODULE FindIf(Predicate matches) const {
    const auto entry = std::find_if(records_.begin(), records_.end(), [&](const auto& e) { return matches(e.second); });
    return entry == records_.end() ? nullptr : HandleOf(entry->first);
  }

  HMODULE FindByLinkMap(const void* link_map) const {
    if (!link_map) return nullptr;
    return FindIf([&](const ModuleRecord& r) { return r.view.link_map == link_map; });
  }

  HMODULE CountLoad(HMODULE module) {
    if (ModuleRecord* record = Lookup(module)) ++record->loads;
    return module;
  }

  HMODULE Insert(ModuleRecord record) {
    const uint64_t serial = ++last_serial_;
    records_.emplace(serial, std::move(record));
    return HandleOf(serial);
  }

  std::mutex mutex_;
  std::map<uint64_t, ModuleRecord> records_;
  uint64_t last_serial_ = 0;
  HMODULE program_ = nullptr;
};

// Holds the table without ever destroying it: other libraries free modules from their own
// destructors at exit, which may run after this library's.
union LastingTable {
  LastingTable() : table() {}
  ~LastingTable() {}
  ModuleTable table;
};

ModuleTable& Table() {
  static LastingTable holder;
  return holder.table;
}

}  // namespace

std::string_view FileNameOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

const std::string& ProgramPath() {
  static const std::string path = ReadProgramPath();
  return path;
}

HMODULE ProgramModule() { return Table().Program(); }

std::optional<ModuleView> ViewModule(HMODULE module) { return Table().View(module); }

HMODULE CountResourceLoad(const FileIdentity& file) { return Table().CountResourceLoad(file); }

HMODULE AddResourceModule(const FileIdentity& file, std::string path, std::shared_ptr<const ResourceModule> resources) {
  return Table().AddResources(file, std::move(path), std::move(resources));
}

HMODULE AddLibrary(void* library, std::string path, bool counted) {
  return Table().AddLibrary(library, std::move(path), counted);
}

HMODULE FindModuleByLinkMap(const void* link_map) { return Table().FindLinkMap(link_map); }

HMODULE FindModuleByPath(std::string_view path) { return Table().FindPath(path); }

HMODULE FindModuleByFileName(std::string_view file_name) { return Table().FindFileName(file_name); }

bool ReleaseModule(HMODULE module) { return Table().Release(module); }

}  // namespace kp
