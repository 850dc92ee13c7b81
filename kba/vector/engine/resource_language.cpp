// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/resource_language.h"

#include <strings.h>

#include <mutex>

#include "kba/vector/engine/engine.h"
#include "platform/win/module.h"
#include "platform/win/text.h"

namespace {

// The module of a single-language installation.
constexpr char kSingleLanguageExtension[] = ".res";

std::mutex g_mutex;
HMODULE g_module = nullptr;  // the module the kept texts were read from
std::string g_narrow;
std::wstring g_wide;

// Reads the language of the engine's language module into the kept texts into the kept texts; false when there is none. The texts
// are read again only when another module is loaded, so an answer given stays valid meanwhile.
bool ReadLoadedLanguage() {
  const HMODULE module = KvdGetResourceInstExt();
  if (module == nullptr) return false;
  if (module == g_module) return !g_narrow.empty();
  char path[4096] = {};
  const DWORD length = GetModuleFileNameA(module, path, sizeof path);
  if (length == 0 || length >= sizeof path) return false;
  g_narrow = ResourceLanguageOfModulePath(std::string(path, length));
  g_wide = kp::Utf8ToWide(g_narrow);
  g_module = module;
  return !g_narrow.empty();
}

}  // namespace

std::string ResourceLanguageOfModulePath(const std::string& path) {
  const size_t name = path.find_last_of('/') + 1;
  const size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || dot < name || dot + 1 == path.size()) return {};
  const std::string extension = path.substr(dot);
  return ::strcasecmp(extension.c_str(), kSingleLanguageExtension) == 0 ? std::string() : extension;
}

const char* KvdGetResourceLngExt() {
  const std::lock_guard<std::mutex> lock(g_mutex);
  return ReadLoadedLanguage() ? g_narrow.c_str() : nullptr;
}

const wchar_t* KvdGetResourceLngExtW() {
  const std::lock_guard<std::mutex> lock(g_mutex);
  return ReadLoadedLanguage() ? g_wide.c_str() : nullptr;
}
