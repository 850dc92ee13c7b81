// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/shell/folder_icons.h"

#include <cstring>
#include <fstream>
#include <string>

#include "platform/com/hresult.h"
#include "platform/shell/system_folder.h"
#include "platform/ui/cursor.h"
#include "platform/ui/sysmetrics.h"
#include "platform/win/errors.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/profile.h"
#include "platform/win/text.h"

namespace {

constexpr wchar_t kSection[] = L".ShellClassInfo";
constexpr size_t kIcoHeaderSize = 6;
constexpr size_t kIcoEntrySize = 16;

// The number of icons the file's first bytes announce: 1 for an .ico file whose directory
// lists at least one image, 1 for a PNG picture, else 0.
UINT IconsInHead(const unsigned char* head, size_t size, size_t fileSize) {
  static constexpr unsigned char kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size >= sizeof kPng && std::memcmp(head, kPng, sizeof kPng) == 0) return 1;
  if (size < kIcoHeaderSize || head[0] != 0 || head[1] != 0 || head[2] != 1 || head[3] != 0) return 0;
  const size_t images = head[4] | (head[5] << 8);
  return images > 0 && fileSize >= kIcoHeaderSize + images * kIcoEntrySize ? 1 : 0;
}

UINT CountIcons(const std::string& path) {
  std::ifstream file(path, std::ios::binary | std::ios::ate);
  if (!file) return 0;
  const auto fileSize = static_cast<size_t>(file.tellg());
  unsigned char head[8] = {};
  file.seekg(0);
  file.read(reinterpret_cast<char*>(head), sizeof head);
  return IconsInHead(head, static_cast<size_t>(file.gcount()), fileSize);
}

HICON LoadIconOfSize(LPCWSTR file, int metric) {
  const int size = GetSystemMetrics(metric);
  return static_cast<HICON>(LoadImageW(nullptr, file, IMAGE_ICON, size, size, LR_LOADFROMFILE));
}

bool IsFolder(LPCWSTR path) {
  const DWORD attributes = GetFileAttributesW(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

HRESULT LastErrorResult() { return HRESULT_FROM_WIN32(GetLastError()); }

HRESULT ReadIcon(const std::wstring& ini, SHFOLDERCUSTOMSETTINGS& settings) {
  if (!settings.pszIconFile || settings.cchIconFile == 0) return E_INVALIDARG;
  GetPrivateProfileStringW(kSection, L"IconFile", L"", settings.pszIconFile, settings.cchIconFile, ini.c_str());
  settings.iIconIndex = static_cast<int>(GetPrivateProfileIntW(kSection, L"IconIndex", 0, ini.c_str()));
  return settings.pszIconFile[0] ? S_OK : S_FALSE;
}

HRESULT WriteIcon(LPCWSTR folder, const std::wstring& ini, const SHFOLDERCUSTOMSETTINGS& settings) {
  const bool remove = !settings.pszIconFile || !settings.pszIconFile[0];
  const std::wstring index = std::to_wstring(settings.iIconIndex);
  if (!WritePrivateProfileStringW(kSection, L"IconFile", remove ? nullptr : settings.pszIconFile, ini.c_str()) ||
      !WritePrivateProfileStringW(kSection, L"IconIndex", remove ? nullptr : index.c_str(), ini.c_str())) {
    return LastErrorResult();
  }
  if (remove) return S_OK;
  SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE);
  PathMakeSystemFolderW(folder);
  return S_OK;
}

}  // namespace

UINT ExtractIconExW(LPCWSTR file, int index, HICON* large, HICON* small, UINT count) {
  if (!file) return 0;
  const UINT icons = CountIcons(kp::WideToUtf8(file));
  if (index == -1 && !large && !small) return icons;
  if (index < 0 || static_cast<UINT>(index) >= icons || count == 0) return 0;
  // Every icon file here holds one icon.
  HICON big = large ? LoadIconOfSize(file, SM_CXICON) : nullptr;
  HICON little = small ? LoadIconOfSize(file, SM_CXSMICON) : nullptr;
  if ((large && !big) || (small && !little)) {
    if (big) DestroyIcon(big);
    if (little) DestroyIcon(little);
    return 0;
  }
  if (large) large[0] = big;
  if (small) small[0] = little;
  return 1;
}

HRESULT SHGetSetFolderCustomSettings(LPSHFOLDERCUSTOMSETTINGS pfcs, LPCWSTR pszPath, DWORD dwReadWrite) {
  if (!pfcs || pfcs->dwSize != sizeof(SHFOLDERCUSTOMSETTINGS) || !pszPath || !IsFolder(pszPath)) return E_INVALIDARG;
  if (!(pfcs->dwMask & FCSM_ICONFILE)) return S_OK;
  std::wstring ini = pszPath;
  if (ini.empty() || ini.back() != L'/') ini += L'/';
  ini += L"desktop.ini";
  if (dwReadWrite == FCS_READ) return ReadIcon(ini, *pfcs);
  if (dwReadWrite & FCS_FORCEWRITE) return WriteIcon(pszPath, ini, *pfcs);
  return E_INVALIDARG;
}
