// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/wizards/first_run/older_versions.h"

#include "platform/win/registry.h"

namespace {

// Six versions, the size of the flag arrays; version v has index v - 7.
constexpr int kFirstVersion = 7, kLastVersion = 12;

}  // namespace

std::wstring VersionName(int version) { return L"Kelvo Lumiva " + std::to_wstring(version); }

std::wstring VersionTree(int version) { return L"Software\\KELVO\\" + VersionName(version); }

// The key is relative to the current user's root, so it must itself start with "Software", as
// VersionTree's result does.
std::wstring ReadSoftwareRegString(const std::wstring& key, const wchar_t* name) {
  HKEY opened = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return {};
  DWORD type = 0, size = 0;
  std::wstring text;
  // The first query only learns the type and the size in bytes; the second fills the buffer.
  if (RegQueryValueExW(opened, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size >= sizeof(wchar_t)) {
    std::wstring data(size / sizeof(wchar_t), L'\0');
    if (RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS) {
      // Copying up to the first null drops the stored terminator; otherwise an empty value would
      // have length 1 and count as present.
      text.assign(data.c_str());
    }
  }
  RegCloseKey(opened);
  return text;
}

std::array<int32_t, 6> DetectOlderVersions() {
  std::array<int32_t, 6> present{};
  for (int version = kFirstVersion; version <= kLastVersion; ++version) {
    const wchar_t* name = version == kLastVersion ? L"CachePathEx" : L"CachePath";
    present[version - kFirstVersion] = ReadSoftwareRegString(VersionTree(version) + L"\\Preferences\\Cache", name).empty() ? 0 : 1;
  }
  return present;
}

int NewestOlderVersion(const std::array<int32_t, 6>& present) {
  // Counts down, so the first flag found is the newest: with 8 and 11 present the result is 11.
  for (int version = kLastVersion; version >= kFirstVersion; --version) {
    if (present[version - kFirstVersion]) return version;
  }
  return 0;
}
