// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/resource_modules.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kba/runtime/kept_listing.h"
#include "platform/com/hresult.h"
#include "platform/ui/user_stubs.h"
#include "platform/win/files.h"
#include "platform/win/module.h"
#include "platform/win/process.h"
#include "platform/win/registry.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"

namespace {

HMODULE g_base_module = nullptr;

constexpr const char kLanguageKey[] = "SOFTWARE\\KELVO\\Language";
constexpr const char kDefaultModuleExtension[] = ".res";
// The language setup program lies beside the library; programs carry no extension here.
constexpr const char kLanguageSetupProgram[] = "idiomat";
constexpr size_t kGuideLineMinimum = 10;

enum ErrorKind { kFailedLoad = 0, kSetupNotStarted = 2, kNoResources = 7, kNothingFound = 8 };

std::string BasePath() {
  char buffer[MAX_PATH];
  return SUCCEEDED(resGetBasePath(buffer, sizeof buffer)) ? std::string(buffer) : std::string();
}

// A file exists when it can be opened, which a folder cannot.
bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HRESULT CopyFitting(const std::string& text, char* out, int size) {
  if (size <= 0 || text.size() >= static_cast<size_t>(size)) return E_FAIL;
  std::memcpy(out, text.c_str(), text.size() + 1);
  return S_OK;
}

const char* ErrorText(int kind) {
  switch (kind) {
    case kSetupNotStarted: return "Failed to start language setting application!";
    case kNoResources: return "Failed to load resources!";
    case kNothingFound: return "GuideFile and DefaultResources(.dll) are missing!";
    default: return "Failed to load resource file: %s";
  }
}

std::string ModuleFileName(HMODULE module) {
  char buffer[4096];
  const DWORD length = GetModuleFileNameA(module, buffer, sizeof buffer);
  return std::string(buffer, length < sizeof buffer ? length : 0);
}

// What a failed lookup does: the program's own start ends the process after an error box; a
// library function that only wants a text gets E_FAIL, with no box and no setup run.
enum class OnFailure { kReportAndEnd, kAnswer };

HRESULT Fail(OnFailure on_failure, int kind, const char* argument) {
  if (on_failure == OnFailure::kReportAndEnd) resReportError(kind, 1, argument);
  return E_FAIL;
}

HRESULT LoadFromPath(const std::string& path, HMODULE* out, OnFailure on_failure) {
  *out = LoadLibraryA(path.c_str());
  return *out ? S_OK : Fail(on_failure, kFailedLoad, path.c_str());
}

// The module of the language the guide file names, when that file exists.
bool TryLanguageModule(const char* name, HMODULE* out, OnFailure on_failure, HRESULT* result) {
  char path[MAX_PATH];
  if (FAILED(resGetLanguageModulePath(name, path, sizeof path)) || !FileExists(path)) return false;
  *result = LoadFromPath(path, out, on_failure);
  return true;
}

// Loads the first "<name>.<any extension>" of the base folder that loads at all.
bool TryAnyExtension(const std::string& base, const char* name, HMODULE* out) {
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA((base + name + ".*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool loaded = false;
  do {
    const char* point = std::strrchr(found.cFileName, '.');
    if (!point) continue;
    HMODULE module = LoadLibraryA((base + name + point).c_str());
    if (module) {
      *out = module;
      loaded = true;
    }
  } while (!loaded && FindNextFileA(search, &found));
  FindClose(search);
  return loaded;
}

}  // namespace

int resInitFromModule(HMODULE module) {
  g_base_module = module;
  return 0;
}

HRESULT resGetBasePath(char* buffer, int size) {
  if (!buffer || size <= 0) return E_FAIL;
  const DWORD length = GetModuleFileNameA(g_base_module, buffer, static_cast<DWORD>(size));
  if (length == 0 || length >= static_cast<DWORD>(size)) return E_FAIL;
  char* slash = std::strrchr(buffer, '/');
  if (slash) slash[1] = '\0';
  else buffer[0] = '\0';
  const size_t used = std::strlen(buffer);
  if (used == 0 || buffer[used - 1] != '/') {
    if (used + 1 >= static_cast<size_t>(size)) return E_FAIL;
    buffer[used] = '/';
    buffer[used + 1] = '\0';
  }
  return S_OK;
}

HRESULT resFindGuideFile(char* buffer, int with_extension) {
  const std::string base = BasePath();
  if (base.empty()) return E_FAIL;
  const std::vector<std::string> guides = KbaKeptFileNames(base, "*.lng");
  if (guides.empty()) return E_FAIL;
  std::string name = guides.front();
  if (!with_extension) name.resize(name.size() - 4);
  return CopyFitting(base + name, buffer, MAX_PATH);
}

HRESULT resReadGuideFile(char* buffer, int size) {
  if (!buffer || size <= 0) return E_FAIL;
  buffer[0] = '\0';
  char path[MAX_PATH];
  if (FAILED(resFindGuideFile(path, 1))) return E_FAIL;
  FILE* file = std::fopen(path, "rb");
  if (!file) return E_FAIL;
  const size_t read = std::fread(buffer, 1, static_cast<size_t>(size - 1), file);
  std::fclose(file);
  buffer[read] = '\0';
  // The first line ends at the first byte outside printable ASCII.
  size_t length = 0;
  while (length < read && static_cast<signed char>(buffer[length]) >= 0x20 &&
         static_cast<unsigned char>(buffer[length]) <= 0x7F)
    ++length;
  buffer[length] = '\0';
  return length >= kGuideLineMinimum ? S_OK : E_FAIL;
}

int resGetLanguage(char* buffer, int size) {
  if (!buffer || size <= 0) return 1;
  buffer[0] = '\0';
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kLanguageKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return 1;
  char value_name[256];
  const HRESULT guide = resReadGuideFile(value_name, sizeof value_name);
  if (FAILED(guide)) {
    RegCloseKey(key);
    return guide;
  }
  char language[256] = {};
  DWORD language_size = sizeof language - 1;
  DWORD type = 0;
  if (RegQueryValueExA(key, value_name, nullptr, &type, reinterpret_cast<BYTE*>(language),
                       &language_size) != ERROR_SUCCESS)
    language[0] = '\0';
  RegCloseKey(key);
  std::snprintf(buffer, static_cast<size_t>(size), "%s", language);
  return buffer[0] ? 0 : 1;
}

HRESULT resGetLanguageModulePath(const char* name, char* out, int size) {
  char language[256];
  if (resGetLanguage(language, sizeof language) != 0) return E_FAIL;
  const std::string base = BasePath();
  if (base.empty()) return E_FAIL;
  return CopyFitting(base + name + "." + language, out, size);
}

HRESULT resRunLanguageSetup(int silent) {
  const std::string base = BasePath();
  if (base.empty()) return E_FAIL;
  std::string command = "\"" + base + kLanguageSetupProgram + "\"";
  if (silent) command += " /silent";
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_FORCEOFFFEEDBACK;
  PROCESS_INFORMATION process = {};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process))
    return E_FAIL;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return S_OK;
}

void resReportError(int kind, int end_process, const char* argument) {
  char message[4096];
  std::snprintf(message, sizeof message, ErrorText(kind), argument ? argument : "");
  std::string text = message;
  text += "\nCurrent module:" + ModuleFileName(nullptr);
  text += "\nBasePath extract from HINSTANCE = " + ModuleFileName(g_base_module);
  std::snprintf(message, sizeof message, " (HINSTANCE=%i)",
                static_cast<int32_t>(reinterpret_cast<uintptr_t>(g_base_module)));
  text += message;
  MessageBoxA(nullptr, text.c_str(), nullptr, MB_ICONERROR);
  if (end_process) ExitProcess(static_cast<UINT>(-1));
}

namespace {

HRESULT LoadModule(const char* name, HMODULE* out, OnFailure on_failure) {
  *out = nullptr;
  const std::string base = BasePath();
  char guide[MAX_PATH];
  if (FAILED(resFindGuideFile(guide, 1))) {
    const std::string path = base + name + kDefaultModuleExtension;
    if (!FileExists(path)) return Fail(on_failure, kNothingFound, path.c_str());
    return LoadFromPath(path, out, on_failure);
  }
  HRESULT result = E_FAIL;
  if (TryLanguageModule(name, out, on_failure, &result)) return result;
  if (on_failure == OnFailure::kReportAndEnd) {
    if (FAILED(resRunLanguageSetup(1))) resReportError(kSetupNotStarted, 1, "");
    if (TryLanguageModule(name, out, on_failure, &result)) return result;
  }
  if (TryAnyExtension(base, name, out)) return S_OK;
  return Fail(on_failure, kNoResources, "");
}

}  // namespace

HRESULT resLoadModule(const char* name, HMODULE* out) { return LoadModule(name, out, OnFailure::kReportAndEnd); }

HRESULT resFindModule(const char* name, HMODULE* out) { return LoadModule(name, out, OnFailure::kAnswer); }

int resFreeModule(HMODULE module) {
  if (module) FreeLibrary(module);
  return 0;
}

char* KbaWideToMultiByte(char* buffer, const wchar_t* text, int size, UINT code_page) {
  if (!buffer || !text) return nullptr;
  if (size > 0) buffer[0] = '\0';
  if (WideCharToMultiByte(code_page, 0, text, -1, buffer, size, nullptr, nullptr) == 0) return nullptr;
  return buffer;
}
