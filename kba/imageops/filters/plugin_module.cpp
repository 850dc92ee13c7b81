// SPDX-License-Identifier: GPL-3.0-or-later
// Filter plug-in modules read from their bytes. A module is shared by the states that opened or
// duplicated it and freed with the last of them; the resource pointers of a state point into it.
// Listing never loads a module. A native module is loaded when a filter of it is run or asked for
// its about box, and only from a folder of the plug-in folder list.
#include "kba/kpi_plugin.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "kba/imageops/filters/pe_resources.h"
#include "kba/imageops/filters/plugin_module.h"
#include "kba/registry.h"
#include "platform/win/text.h"

namespace {

constexpr int32_t kPiPLFilter = 1 << 0;
constexpr int32_t kPiMIFilter = 1 << 1;
constexpr int32_t kResourceSeen = static_cast<int32_t>(1u << 31);

struct PlugInModule {
  std::vector<uint8_t> bytes;
  std::vector<PeResource> resources;  // point into bytes
  std::atomic<int> references{1};
  std::filesystem::path path;  // absolute
  bool native = false;
  std::mutex loading;
  void* loaded = nullptr;  // the native module, once loaded
};

PlugInModule* ModuleOf(const KPIPlugInState* state) { return reinterpret_cast<PlugInModule*>(state->module); }

void Release(PlugInModule* module) {
  if (!module || module->references.fetch_sub(1) != 1) return;
  if (module->loaded) dlclose(module->loaded);
  delete module;
}

bool IsStringName(uintptr_t name) { return name >= 0x10000; }

void ClearCurrent(KPIPlugInState& state) {
  if (IsStringName(state.resourceName)) delete[] reinterpret_cast<char*>(state.resourceName);
  state.resourceName = 0;
  state.resourceType = nullptr;
}

// The name as the state stores it: the id, or a copy of the string.
uintptr_t StoredName(const PeResourceKey& key) {
  if (key.isId) return key.id;
  char* copy = new char[key.text.size() + 1];
  std::memcpy(copy, key.text.c_str(), key.text.size() + 1);
  return reinterpret_cast<uintptr_t>(copy);
}

bool SameName(uintptr_t stored, const PeResourceKey& key) {
  if (!IsStringName(stored)) return key.isId && key.id == stored;
  return !key.isId && key.text == reinterpret_cast<const char*>(stored);
}

bool IsType(const PeResource& resource, const char* type) { return !resource.type.isId && resource.type.text == type; }

// The resources of the type, each name once (the first language).
std::vector<const PeResource*> NamesOf(const PlugInModule& module, const char* type) {
  std::vector<const PeResource*> names;
  for (const PeResource& resource : module.resources) {
    if (!IsType(resource, type)) continue;
    bool seen = false;
    for (const PeResource* known : names) seen = seen || known->name == resource.name;
    if (!seen) names.push_back(&resource);
  }
  return names;
}

// Steps the state to the resource after the current one of the type; whether one is current.
const PeResource* Advance(KPIPlugInState& state, const std::vector<const PeResource*>& names) {
  for (const PeResource* resource : names) {
    state.flags |= kResourceSeen;
    if (state.resourceType) {
      if (SameName(state.resourceName, resource->name)) ClearCurrent(state);
      continue;
    }
    return resource;
  }
  return nullptr;
}

void TakePiPL(KPIPlugInState& state, const PeResource& resource) {
  state.resourceType = "PiPL";
  state.resourceName = StoredName(resource.name);
  state.flags = (state.flags & ~kPiMIFilter) | kPiPLFilter;
  state.category = state.name = nullptr;
  state.propertyList = resource.data.size() > 2 ? resource.data.data() + 2 : nullptr;
  if (const std::optional<PiPLFilter> filter = ReadPiPLFilter(resource.data)) {
    if (!filter->categoryData.empty()) state.category = filter->categoryData.data();
    if (!filter->nameData.empty()) state.name = filter->nameData.data();
    state.sixteenBit = filter->sixteenBit ? 1 : 0;
  }
}

void TakePiMI(KPIPlugInState& state, const PlugInModule& module, const PeResource& resource) {
  state.resourceType = "PiMI";
  state.resourceName = StoredName(resource.name);
  state.flags = (state.flags & ~kPiPLFilter) | kPiMIFilter;
  state.category = resource.data.size() > 2 ? resource.data.data() : nullptr;
  state.propertyList = state.name = nullptr;
  for (const PeResource* name : NamesOf(module, "_8BFM")) {
    if (name->name == resource.name && name->data.size() > 2) state.name = name->data.data();
  }
}

// Whether the file, a path without links, lies in a folder of the plug-in folder list, whose
// links are resolved too.
bool InPlugInFolder(const std::filesystem::path& real) {
  std::error_code error;
  wchar_t* list = KbaLoadRegDNTStringW(L"Preferences\\General", L"8bfPluginPathList", nullptr, 0);
  const std::unique_ptr<wchar_t[]> owned(list);
  for (const wchar_t* folder = list; folder && *folder; folder += std::wcslen(folder) + 1) {
    const std::filesystem::path place = std::filesystem::canonical(std::filesystem::path(kp::WideToUtf8(folder)), error);
    if (error) continue;
    const auto [inPlace, inReal] = std::mismatch(place.begin(), place.end(), real.begin(), real.end());
    if (inPlace == place.end() && inReal != real.end()) return true;
  }
  return false;
}

// The module of a checked path without links. The file is opened once, refusing a link in its
// place and anything but a regular file and making sure the descriptor names the checked path,
// and the module is loaded through the descriptor: a link changed after the check cannot bring
// in another file.
void* LoadCheckedModule(const std::filesystem::path& real) {
  std::error_code error;
  const int file = open(real.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (file < 0) return nullptr;
  void* loaded = nullptr;
  struct stat facts {};
  const std::string descriptor = "/proc/self/fd/" + std::to_string(file);
  if (fstat(file, &facts) == 0 && S_ISREG(facts.st_mode) && std::filesystem::read_symlink(descriptor, error) == real &&
      !error) {
    loaded = dlopen(descriptor.c_str(), RTLD_NOW | RTLD_LOCAL);
  }
  close(file);
  return loaded;
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

}  // namespace

extern "C" KBA_API HRESULT KPIOpenPlugIn(KPIPlugInState** state, const char* path) {
  if (!state || !path) return E_INVALIDARG;
  try {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error) return E_FAIL;
    std::optional<std::vector<uint8_t>> bytes = ReadWholeFile(absolute);
    if (!bytes) return E_FAIL;
    // A zero byte after the file ends every text of its resources that a state hands out, also
    // one the file leaves open at its end; the resources are read from the file's bytes alone.
    const size_t size = bytes->size();
    bytes->push_back(0);
    auto* module = new PlugInModule{std::move(*bytes), {}};
    module->path = absolute;
    const std::span<const uint8_t> file(module->bytes.data(), size);
    module->native = IsElfFile(file);
    std::optional<std::vector<PeResource>> resources = module->native ? ReadElfResources(file) : ReadPeResources(file);
    if (!resources) {
      delete module;
      return E_FAIL;
    }
    module->resources = std::move(*resources);
    *state = new KPIPlugInState{};
    (*state)->module = reinterpret_cast<HMODULE>(module);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

extern "C" KBA_API HRESULT KPIClosePlugIn(KPIPlugInState* state) {
  if (!state) return E_INVALIDARG;
  ClearCurrent(*state);
  Release(ModuleOf(state));
  delete state;
  return S_OK;
}

extern "C" KBA_API HRESULT KPIDuplicateState(const KPIPlugInState* state, KPIPlugInState** copy) {
  if (!state || !state->module || !copy) return E_INVALIDARG;
  auto* duplicate = new (std::nothrow) KPIPlugInState(*state);
  if (!duplicate) return E_OUTOFMEMORY;
  try {
    if (IsStringName(state->resourceName)) {
      duplicate->resourceName = StoredName({false, 0, reinterpret_cast<const char*>(state->resourceName)});
    }
  } catch (const std::bad_alloc&) {
    delete duplicate;
    return E_OUTOFMEMORY;
  }
  ModuleOf(state)->references.fetch_add(1);
  *copy = duplicate;
  return S_OK;
}

extern "C" KBA_API HRESULT KPIEnumFilter(KPIPlugInState* state) {
  if (!state || !state->module) return E_INVALIDARG;
  try {
    const PlugInModule& module = *ModuleOf(state);
    state->flags &= ~kResourceSeen;
    state->sixteenBit = 0;
    if (const PeResource* next = Advance(*state, NamesOf(module, "PiPL"))) {
      TakePiPL(*state, *next);
      return S_OK;
    }
    if (state->flags & kPiPLFilter) return S_FALSE;
    if (const PeResource* next = Advance(*state, NamesOf(module, "PiMI"))) {
      TakePiMI(*state, module, *next);
      return S_OK;
    }
    return S_FALSE;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

extern "C" KBA_API HRESULT KPIResetEnum(KPIPlugInState* state) {
  if (!state) return E_INVALIDARG;
  ClearCurrent(*state);
  return S_OK;
}

// A PE module cannot be loaded here, so it cannot show its about box.
extern "C" KBA_API HRESULT KPIAboutFilter(const KPIPlugInState* state, HWND parent) {
  if (!state || !state->module) return E_INVALIDARG;
  const KPIEntryPoint entry = FilterEntryPoint(*state);
  if (!entry) return E_FAIL;
  KPIPlatformData platform{parent};
  KPIAboutRecord about{nullptr, &platform};
  intptr_t data = 0;
  int16_t result = 0;
  try {
    entry(kKPISelectorAbout, &about, &data, &result);
  } catch (...) {
    return E_FAIL;
  }
  return result == 0 ? S_OK : S_FALSE;
}

// An entry point in the state is never trusted: the caller may have filled the state itself.
KPIEntryPoint FilterEntryPoint(const KPIPlugInState& state) {
  PlugInModule* module = ModuleOf(&state);
  if (!module || !module->native || !state.resourceType || std::string(state.resourceType) != "PiPL") return nullptr;
  try {
    std::string entryName;
    for (const PeResource& resource : module->resources) {
      if (!IsType(resource, "PiPL") || !SameName(state.resourceName, resource.name)) continue;
      if (const std::optional<PiPLFilter> filter = ReadPiPLFilter(resource.data)) entryName = filter->entryPoint;
      break;
    }
    if (entryName.empty()) return nullptr;
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(module->path, error);
    if (error || !InPlugInFolder(real)) return nullptr;
    const std::lock_guard<std::mutex> hold(module->loading);
    if (!module->loaded) module->loaded = LoadCheckedModule(real);
    if (!module->loaded) return nullptr;
    return reinterpret_cast<KPIEntryPoint>(dlsym(module->loaded, entryName.c_str()));
  } catch (const std::exception&) {
    return nullptr;
  }
}
