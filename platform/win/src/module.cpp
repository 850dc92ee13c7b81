// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/module.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/win/errors.h"
#include "platform/win/buffer_copy.h"
#include "platform/win/src/module_table.h"
#include "platform/win/src/resource_format.h"
#include "platform/win/src/resource_module.h"
#include "platform/win/text.h"

namespace kp {

namespace {

// Resource modules are small; a larger file is refused rather than mapped.
constexpr off_t kLargestResourceModule = off_t{256} << 20;

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) close(fd_);
  }
  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

HMODULE Fail(DWORD error) {
  SetLastError(error);
  return nullptr;
}

std::string AbsolutePath(std::string_view path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(std::filesystem::path(path), error);
  return error ? std::string(path) : absolute.lexically_normal().string();
}

// The folder part of a path with its trailing '/'; empty for a bare name.
std::string DirectoryOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash + 1));
}

bool IsPath(std::wstring_view name) { return name.find(L'/') != std::wstring_view::npos; }

// The file that a bare module name stands for: "X.DLL", "x.dll" and "X" are "libx.so"; "X."
// (a Windows name that asks for no extension) is the file "X"; any other name is a file name.
std::string ModuleFileName(std::wstring_view name) {
  if (name.ends_with(L'.')) return WideToUtf8(name.substr(0, name.size() - 1));
  const size_t dot = name.rfind(L'.');
  if (dot != std::wstring_view::npos && !EqualsNoCase(name.substr(dot), L".dll")) return WideToUtf8(name);
  return "lib" + WideToUtf8(ToLowerSimple(name.substr(0, dot))) + ".so";
}

// The loaded object whose mapping holds the address, found without the search of its symbol
// table for the nearest symbol that dladdr makes (a scan of all its symbols, for each function
// that GetProcAddress finds).
const link_map* LinkMapOfAddress(const void* address) {
  dl_find_object found{};
  if (_dl_find_object(const_cast<void*>(address), &found) != 0) return nullptr;
  return found.dlfo_link_map;
}

bool IsProgram(const link_map* entry) {
  const std::optional<ModuleView> program = ViewModule(ProgramModule());
  return entry->l_name[0] == '\0' || (program && program->link_map == entry);
}

std::string PathOfLinkMap(const link_map* entry) {
  return IsProgram(entry) ? ProgramPath() : AbsolutePath(entry->l_name);
}

std::string CallerDirectory(const void* caller) {
  const link_map* entry = LinkMapOfAddress(caller);
  return entry ? DirectoryOf(PathOfLinkMap(entry)) : std::string();
}

// Enters a library that is already loaded (by the dynamic linker or by anyone's dlopen) as a
// resident module, holding a reference of its own so that the handle stays valid.
HMODULE RegisterResident(const std::string& loaded_name) {
  void* library = dlopen(loaded_name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return Fail(ERROR_MOD_NOT_FOUND);
  return AddLibrary(library, AbsolutePath(loaded_name), false);
}

// The name of the first loaded shared object whose name satisfies `matches`.
template <typename Predicate>
std::string FindLoadedObject(Predicate matches) {
  struct Search {
    Predicate* matches;
    std::string found;
  } search{&matches, {}};
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* data) {
        auto* search = static_cast<Search*>(data);
        if (!info->dlpi_name || info->dlpi_name[0] == '\0' || !(*search->matches)(info->dlpi_name)) return 0;
        search->found = info->dlpi_name;
        return 1;
      },
      &search);
  return search.found;
}

template <typename Predicate>
HMODULE RegisterLoadedObject(Predicate matches) {
  const std::string name = FindLoadedObject(matches);
  return name.empty() ? Fail(ERROR_MOD_NOT_FOUND) : RegisterResident(name);
}

bool StartsWithResourceMagic(int fd) {
  std::array<std::byte, resfile::kMagic.size()> start{};
  return pread(fd, start.data(), start.size(), 0) == static_cast<ssize_t>(start.size()) &&
         resfile::HasMagic(start);
}

HMODULE LoadResourceModule(int fd, const struct stat& status, const std::string& path) {
  const FileIdentity identity{status.st_dev, status.st_ino};
  if (HMODULE known = CountResourceLoad(identity)) return known;
  if (status.st_size > kLargestResourceModule) return Fail(ERROR_BAD_FORMAT);
  // Mapped rather than read: a start reads only the pages of the resources it looks up.
  std::optional<ModuleBytes> bytes = ModuleBytes::Map(fd, static_cast<size_t>(status.st_size));
  if (!bytes) {
    SetLastErrorFromErrno();
    return nullptr;
  }
  std::optional<ResourceModule> resources = ResourceModule::Parse(std::move(*bytes));
  if (!resources) return Fail(ERROR_BAD_FORMAT);
  return AddResourceModule(identity, path, std::make_shared<const ResourceModule>(std::move(*resources)));
}

HMODULE LoadSharedLibrary(const std::string& path) {
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return Fail(ERROR_BAD_FORMAT);
  return AddLibrary(library, path, true);
}

// How a load treats a file: as code to run, or (LOAD_LIBRARY_AS_DATAFILE) only for its resources.
enum class LoadAs { kLibrary, kDataOnly };

HMODULE LoadFromPath(const std::string& path, LoadAs as) {
  const FileDescriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!file) return Fail(errno == ENOENT || errno == ENOTDIR ? ERROR_MOD_NOT_FOUND : Win32ErrorFromErrno(errno));
  struct stat status;
  if (fstat(file.get(), &status) != 0) return Fail(Win32ErrorFromErrno(errno));
  if (!S_ISREG(status.st_mode)) return Fail(ERROR_BAD_FORMAT);
  if (StartsWithResourceMagic(file.get())) return LoadResourceModule(file.get(), status, path);
  // A data-only load never runs a library's code, and a library holds no resources here.
  if (as == LoadAs::kDataOnly) return Fail(ERROR_BAD_FORMAT);
  return LoadSharedLibrary(path);
}

HMODULE LoadBySystemSearch(const std::string& file_name) {
  void* library = dlopen(file_name.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return Fail(ERROR_MOD_NOT_FOUND);
  link_map* entry = nullptr;
  const bool named = dlinfo(library, RTLD_DI_LINKMAP, &entry) == 0 && entry->l_name[0] != '\0';
  return AddLibrary(library, named ? AbsolutePath(entry->l_name) : file_name, true);
}

// Libraries whose window classes the platform holds itself: loading one loads the platform's
// own module.
bool IsBuiltIn(const std::string& file_name) { return file_name == "libriched32.so"; }

HMODULE LoadModule(std::wstring_view name, const void* caller, LoadAs as = LoadAs::kLibrary) {
  if (name.empty()) return Fail(ERROR_INVALID_PARAMETER);
  if (IsPath(name)) return LoadFromPath(AbsolutePath(WideToUtf8(name)), as);
  const std::string file_name = ModuleFileName(name);
  if (as == LoadAs::kLibrary && IsBuiltIn(file_name)) {
    const link_map* own = LinkMapOfAddress(reinterpret_cast<const void*>(&IsBuiltIn));
    if (own != nullptr && own->l_name != nullptr && own->l_name[0] != '\0') return LoadFromPath(own->l_name, as);
  }
  for (const std::string& folder : {CallerDirectory(caller), DirectoryOf(ProgramPath())}) {
    if (folder.empty()) continue;
    const std::string candidate = folder + file_name;
    struct stat status;
    if (stat(candidate.c_str(), &status) == 0) return LoadFromPath(candidate, as);
  }
  if (as == LoadAs::kDataOnly) return Fail(ERROR_MOD_NOT_FOUND);  // the system search finds only libraries
  return LoadBySystemSearch(file_name);
}

HMODULE FindPresentModule(std::wstring_view name) {
  if (IsPath(name)) {
    const std::string path = AbsolutePath(WideToUtf8(name));
    if (HMODULE known = FindModuleByPath(path)) return known;
    return RegisterLoadedObject([&](std::string_view loaded) { return AbsolutePath(loaded) == path; });
  }
  const std::string file_name = ModuleFileName(name);
  if (HMODULE known = FindModuleByFileName(file_name)) return known;
  return RegisterLoadedObject([&](std::string_view loaded) { return FileNameOf(loaded) == file_name; });
}

// The path of a module, or nothing with ERROR_MOD_NOT_FOUND.
std::optional<std::string> ModulePath(HMODULE module) {
  std::optional<ModuleView> view = ViewModule(module);
  if (!view) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return std::nullopt;
  }
  return std::move(view->path);
}

FARPROC NoExport(DWORD error) {
  SetLastError(error);
  return nullptr;
}

FARPROC FindExport(HMODULE module, LPCSTR name) {
  // Names below 0x10000 are ordinals, which ELF does not have.
  if (reinterpret_cast<uintptr_t>(name) <= 0xFFFF) return NoExport(ERROR_PROC_NOT_FOUND);
  const std::optional<ModuleView> view = ViewModule(module);
  if (!view) return NoExport(ERROR_MOD_NOT_FOUND);
  if (!view->library) return NoExport(ERROR_PROC_NOT_FOUND);
  void* symbol = dlsym(view->library, name);
  // dlsym also searches the libraries the module depends on; Windows answers the module's own.
  const link_map* owner = symbol ? LinkMapOfAddress(symbol) : nullptr;
  if (!owner || owner != view->link_map) return NoExport(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(symbol);
}

template <typename Char>
DWORD CopyModuleFileName(const std::basic_string<Char>& path, Char* buffer, DWORD size) {
  if (size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  size_t copied = 0;
  if constexpr (std::is_same_v<Char, wchar_t>) {
    copied = CopyTerminated(path, buffer, size);
  } else {
    copied = CopyTerminatedUtf8(path, buffer, size);
  }
  if (copied == path.size()) return static_cast<DWORD>(copied);
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

}  // namespace

std::wstring ProgramDirectory() {
  return GuardModuleCall<std::wstring>({}, [] { return Utf8ToWide(DirectoryOf(ProgramPath())); });
}

std::wstring ModuleDirectory(HMODULE module) {
  return GuardModuleCall<std::wstring>({}, [&] {
    const std::optional<std::string> path = ModulePath(module);
    return path ? Utf8ToWide(DirectoryOf(*path)) : std::wstring();
  });
}

HMODULE ModuleOfAddress(const void* address) {
  return GuardModuleCall<HMODULE>(nullptr, [&] {
    const link_map* entry = LinkMapOfAddress(address);
    if (!entry) return Fail(ERROR_MOD_NOT_FOUND);
    if (IsProgram(entry)) return ProgramModule();
    if (HMODULE known = FindModuleByLinkMap(entry)) return known;
    return RegisterResident(entry->l_name);
  });
}

}  // namespace kp

HMODULE LoadLibraryW(LPCWSTR name) {
  const void* caller = __builtin_return_address(0);
  if (!name) return kp::Fail(ERROR_INVALID_PARAMETER);
  return kp::GuardModuleCall<HMODULE>(nullptr, [&] { return kp::LoadModule(name, caller); });
}

HMODULE LoadLibraryExW(LPCWSTR name, HANDLE file, DWORD flags) {
  const void* caller = __builtin_return_address(0);
  if (!name || file || (flags & ~LOAD_LIBRARY_AS_DATAFILE) != 0) return kp::Fail(ERROR_INVALID_PARAMETER);
  const kp::LoadAs as = flags & LOAD_LIBRARY_AS_DATAFILE ? kp::LoadAs::kDataOnly : kp::LoadAs::kLibrary;
  return kp::GuardModuleCall<HMODULE>(nullptr, [&] { return kp::LoadModule(name, caller, as); });
}

HMODULE LoadLibraryA(LPCSTR name) {
  const void* caller = __builtin_return_address(0);
  if (!name) return kp::Fail(ERROR_INVALID_PARAMETER);
  return kp::GuardModuleCall<HMODULE>(nullptr, [&] { return kp::LoadModule(kp::Utf8ToWide(name), caller); });
}

BOOL FreeLibrary(HMODULE module) {
  if (!module) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return kp::GuardModuleCall<BOOL>(FALSE, [&] {
    if (kp::ReleaseModule(module)) return TRUE;
    SetLastError(ERROR_MOD_NOT_FOUND);
    return FALSE;
  });
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  if (!name) return kp::ProgramModule();
  return kp::GuardModuleCall<HMODULE>(nullptr, [&] { return kp::FindPresentModule(name); });
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (!name) return kp::ProgramModule();
  return kp::GuardModuleCall<HMODULE>(nullptr, [&] { return kp::FindPresentModule(kp::Utf8ToWide(name)); });
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  return kp::GuardModuleCall<FARPROC>(nullptr, [&] { return kp::FindExport(module, name); });
}

DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  if (!buffer && size > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return kp::GuardModuleCall<DWORD>(0, [&]() -> DWORD {
    const std::optional<std::string> path = kp::ModulePath(module);
    return path ? kp::CopyModuleFileName(kp::Utf8ToWide(*path), buffer, size) : 0;
  });
}

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  if (!buffer && size > 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return kp::GuardModuleCall<DWORD>(0, [&]() -> DWORD {
    const std::optional<std::string> path = kp::ModulePath(module);
    return path ? kp::CopyModuleFileName(*path, buffer, size) : 0;
  });
}
