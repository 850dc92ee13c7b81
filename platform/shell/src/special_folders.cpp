// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/special_folders.h"

#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <string>

#include "platform/com/hresult.h"
#include "platform/win/text.h"

namespace {

struct UserFolder {
  int csidl;
  const char* variable;  // in the user folders file
  const char* fallback;  // below the home folder
};

constexpr UserFolder kUserFolders[] = {
    {CSIDL_PERSONAL, "XDG_DOCUMENTS_DIR", "Documents"},
    {CSIDL_MYPICTURES, "XDG_PICTURES_DIR", "Pictures"},
};

std::string ConfigFolder(const std::string& home) {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  return config && *config == '/' ? config : home + "/.config";
}

// The folder the user folders file names for the variable: a quoted "$HOME/..." or absolute
// path; empty when the file or the line is missing or the value is neither.
std::string FromUserDirs(const std::string& home, const char* variable) {
  std::ifstream file(ConfigFolder(home) + "/user-dirs.dirs");
  const std::string prefix = std::string(variable) + "=\"";
  for (std::string line; std::getline(file, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    const size_t end = line.find('"', prefix.size());
    if (end == std::string::npos) return {};
    std::string value = line.substr(prefix.size(), end - prefix.size());
    if (value.rfind("$HOME", 0) == 0) return home + value.substr(5);
    return value.rfind('/', 0) == 0 ? value : std::string();
  }
  return {};
}

}  // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  pszPath[0] = L'\0';
  const UserFolder* folder = nullptr;
  for (const UserFolder& candidate : kUserFolders) {
    if (candidate.csidl == (csidl & 0xFF)) folder = &candidate;
  }
  if (!folder) return E_INVALIDARG;
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return E_FAIL;
  std::string path = FromUserDirs(home, folder->variable);
  if (path.empty()) path = std::string(home) + "/" + folder->fallback;
  const std::wstring wide = kp::Utf8ToWide(path);
  if (wide.size() >= MAX_PATH) return E_FAIL;
  std::wcscpy(pszPath, wide.c_str());
  return S_OK;
}
