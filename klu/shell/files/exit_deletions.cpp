// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/shell/files/exit_deletions.h"

#include <cwchar>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "klu/shell/files/clipboard_files.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/registry.h"

namespace {

// The list's key below the settings root, opened with full access (created when asked).
HKEY OpenList(bool create) {
  const HKEY root = KbaGetRegRootKey(0, create ? 0 : 1);
  if (!root) return nullptr;
  HKEY key = nullptr;
  const LSTATUS status = create ? RegCreateKeyExW(root, kDeleteAtExitKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                                  nullptr)
                                : RegOpenKeyExW(root, kDeleteAtExitKey, 0, KEY_ALL_ACCESS, &key);
  RegCloseKey(root);
  return status == ERROR_SUCCESS ? key : nullptr;
}

bool HasValue(HKEY key, const std::wstring& name) {
  return RegQueryValueExW(key, name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS;
}

std::vector<std::wstring> ValueNames(HKEY key) {
  std::vector<std::wstring> names;
  for (DWORD index = 0;; ++index) {
    wchar_t name[256];
    DWORD length = 256;
    if (RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
    names.emplace_back(name, length);
  }
  return names;
}

std::wstring StringValue(HKEY key, const std::wstring& name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return {};
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (RegQueryValueExW(key, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS) {
    return {};
  }
  text.resize(std::wcslen(text.c_str()));
  return text;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

}  // namespace

BOOL AddFileToDeleteAtExit(const wchar_t* path) {
  if (!path || !*path) return FALSE;
  const HKEY key = OpenList(true);
  if (!key) return FALSE;
  int number = 0;
  while (HasValue(key, std::to_wstring(number))) ++number;
  const std::wstring name = std::to_wstring(number);
  const std::wstring text = path;
  const LSTATUS status = RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                                        static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  return status == ERROR_SUCCESS;
}

void DeleteFilesListedForExit() {
  const HKEY key = OpenList(false);
  if (!key) return;
  wchar_t* onClipboard = GetClipboardFileList();
  for (const std::wstring& name : ValueNames(key)) {
    const std::wstring path = StringValue(key, name);
    if (!path.empty()) {
      const std::wstring single = path + L'\0';
      if (onClipboard && MultiStringContains(single.c_str(), onClipboard)) continue;
      const DWORD attributes = GetFileAttributesW(path.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveDirectoryW(path.c_str());
        } else {
          DeleteFileW(path.c_str());
        }
      }
      if (Exists(path)) continue;
    }
    RegDeleteValueW(key, name.c_str());
  }
  delete[] onClipboard;
  RegCloseKey(key);
}
