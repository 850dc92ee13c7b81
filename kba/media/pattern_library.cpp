// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/media/pattern_library.h"

#include <array>

#include "platform/win/module.h"

namespace {

struct PatternBinding {
  HMODULE module = nullptr;
  KdaPatternApi api{};
};

PatternBinding& Binding() {
  static PatternBinding binding;
  return binding;
}

// The library files tried in order, in the program's folder.
constexpr std::array<const wchar_t*, 2> kLibraryFiles{L"libpatmatch.so", L"libpatmatch9.so"};

}  // namespace

std::mutex& KdaBindingsLock() {
  static std::mutex lock;
  return lock;
}

std::wstring KdaProgramFolder() {
  std::wstring path(4096, L'\0');
  const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return {};
  path.resize(length);
  const size_t slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

const KdaPatternApi* KdaGetPatternApi() {
  std::lock_guard lock(KdaBindingsLock());
  PatternBinding& binding = Binding();
  if (!binding.api.match) {
    const std::wstring folder = KdaProgramFolder();
    for (size_t i = 0; i < kLibraryFiles.size() && !binding.module && !folder.empty(); ++i) {
      binding.module = LoadLibraryW((folder + L"/" + kLibraryFiles[i]).c_str());
    }
    if (!binding.module) return nullptr;
    const auto getApi = reinterpret_cast<KdaPatternGetApi>(GetProcAddress(binding.module, "RxGetApi1"));
    if (getApi) getApi(&binding.api);
  }
  return binding.api.match && binding.api.resultText && binding.api.freeResult ? &binding.api : nullptr;
}

void KdaUnbindPatternLibrary() {
  std::lock_guard lock(KdaBindingsLock());
  PatternBinding& binding = Binding();
  binding.api = KdaPatternApi{};
  if (binding.module) FreeLibrary(binding.module);
  binding.module = nullptr;
}
