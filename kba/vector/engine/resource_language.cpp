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

// The texts read from a language module.
struct KeptTexts {
  HMODULE module = nullptr;  // the module the texts were read from
  std::string narrow;
  std::wstring wide;
};

// Built on first use, so that loading the library builds nothing, and never destroyed, so that
// an answer given stays valid until the process ends.
KeptTexts& Kept() {
  static KeptTexts* const kept = new KeptTexts;
  return *kept;
}

// Reads the language of the engine's language module into the kept texts; null when there is
// none. The texts are read again only when another module is loaded, so an answer given stays
// valid meanwhile.
const KeptTexts* ReadLoadedLanguage() {
  const HMODULE module = KvdGetResourceInstExt();
  if (module == nullptr) return nullptr;
  KeptTexts& kept = Kept();
  if (module != kept.module) {
    char path[4096] = {};
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    if (length == 0 || length >= sizeof path) return nullptr;
    kept.narrow = ResourceLanguageOfModulePath(std::string(path, length));
    kept.wide = kp::Utf8ToWide(kept.narrow);
    kept.module = module;
  }
  return kept.narrow.empty() ? nullptr : &kept;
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
  const KeptTexts* kept = ReadLoadedLanguage();
  return kept ? kept->narrow.c_str() : nullptr;
}

const wchar_t* KvdGetResourceLngExtW() {
  const std::lock_guard<std::mutex> lock(g_mutex);
  const KeptTexts* kept = ReadLoadedLanguage();
  return kept ? kept->wide.c_str() : nullptr;
}
