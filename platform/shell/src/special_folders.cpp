// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/special_folders.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <string>

#include "platform/com/hresult.h"
#include "platform/win/text.h"

namespace {

struct UserFolderName {
  int csidl;
  const char* variable;  // in the user folders file
  const char* fallback;  // below the home folder
};

// The user's folders in the order a places list shows them; those with a folder number are
// answered by SHGetFolderPathW too.
constexpr UserFolderName kUserFolders[] = {
    {0, "XDG_DESKTOP_DIR", "Desktop"}, {CSIDL_PERSONAL, "XDG_DOCUMENTS_DIR", "Documents"},
    {0, "XDG_DOWNLOAD_DIR", "Downloads"}, {0, "XDG_MUSIC_DIR", "Music"},
    {CSIDL_MYPICTURES, "XDG_PICTURES_DIR", "Pictures"}, {0, "XDG_VIDEOS_DIR", "Videos"},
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

std::string UserFolderPath(const std::string& home, const UserFolderName& folder) {
  std::string path = FromUserDirs(home, folder.variable);
  return path.empty() ? home + "/" + folder.fallback : path;
}

}  // namespace

namespace kp::shell {

std::vector<UserFolder> ExistingUserFolders() {
  std::vector<UserFolder> folders;
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return folders;
  for (const UserFolderName& folder : kUserFolders) {
    std::string path = UserFolderPath(home, folder);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    struct stat info {};
    // A folder the desktop has switched off is named as the home folder itself.
    if (path == home || ::stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
    folders.push_back({kp::Utf8ToWide(folder.fallback), kp::Utf8ToWide(path)});
  }
  return folders;
}

std::wstring DataHomeFolder() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && *data) return kp::Utf8ToWide(data);
  const char* home = std::getenv("HOME");
  return kp::Utf8ToWide(std::string(home ? home : "") + "/.local/share");
}

std::wstring CacheHomeFolder() {
  const char* cache = std::getenv("XDG_CACHE_HOME");
  if (cache && *cache) return kp::Utf8ToWide(cache);
  const char* home = std::getenv("HOME");
  return kp::Utf8ToWide(std::string(home ? home : "") + "/.cache");
}

}  // namespace kp::shell

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR pszPath) {
  if (!pszPath) return E_INVALIDARG;
  pszPath[0] = L'\0';
  const UserFolderName* folder = nullptr;
  for (const UserFolderName& candidate : kUserFolders) {
    if (candidate.csidl != 0 && candidate.csidl == (csidl & 0xFF)) folder = &candidate;
  }
  if (!folder) return E_INVALIDARG;
  const char* home = std::getenv("HOME");
  if (!home || *home != '/') return E_FAIL;
  const std::wstring wide = kp::Utf8ToWide(UserFolderPath(home, *folder));
  if (wide.size() >= MAX_PATH) return E_FAIL;
  std::wcscpy(pszPath, wide.c_str());
  return S_OK;
}
