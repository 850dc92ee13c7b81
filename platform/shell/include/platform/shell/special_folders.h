// SPDX-License-Identifier: GPL-3.0-or-later
// The user's special folders by their Windows numbers, found the desktop's way: the user
// folders file ("user-dirs.dirs" in the configuration folder) and else the folder of the
// same name in the home folder.
#pragma once

#include "platform/win/export.h"
#include "platform/win/types.h"

constexpr int CSIDL_PERSONAL = 0x0005;    // Documents
constexpr int CSIDL_MYPICTURES = 0x0027;  // Pictures

// Copies the folder's path (at most MAX_PATH characters with the terminator) into pszPath.
// S_OK; E_INVALIDARG for another folder number or a null buffer; E_FAIL without a home
// folder or for a path that does not fit. The folder is not created. The window, token and
// flags are not used.
extern "C" KPLATFORM_API HRESULT SHGetFolderPathW(HWND hwnd, int csidl, HANDLE hToken, DWORD dwFlags, LPWSTR pszPath);

#include <string>
#include <vector>

namespace kp::shell {

// One of the user's folders: its usual name ("Pictures") and its path.
struct UserFolder {
  std::wstring name;
  std::wstring path;
};

// The user's desktop, documents, downloads, music, pictures and videos folders found the same
// way, in that order, those that exist as folders only; empty without a home folder.
KPLATFORM_API std::vector<UserFolder> ExistingUserFolders();

// The user's data folder: $XDG_DATA_HOME when set and not empty, else "~/.local/share".
KPLATFORM_API std::wstring DataHomeFolder();
// The user's cache folder: $XDG_CACHE_HOME when set and not empty, else "~/.cache".
KPLATFORM_API std::wstring CacheHomeFolder();

}  // namespace kp::shell
