// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/reg_values.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr DWORD kLongestString = 1023;

// The key opened with the access, made when it is missing; null when neither works.
HKEY OpenOrCreate(HKEY root, const std::wstring& key, REGSAM access) {
  HKEY opened = nullptr;
  if (RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, access, nullptr, &opened, nullptr) == ERROR_SUCCESS)
    return opened;
  if (RegOpenKeyExW(root, key.c_str(), 0, access, &opened) == ERROR_SUCCESS) return opened;
  return nullptr;
}

}  // namespace

int ReadRegDword(HKEY root, const std::wstring& key, const wchar_t* name, int def, int minimum, int maximum) {
  int result = def;
  if (HKEY opened = OpenOrCreate(root, key, KEY_READ)) {
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD && size == sizeof value) {
      result = static_cast<int>(value);
    }
    RegCloseKey(opened);
  }
  if (minimum != maximum) result = std::clamp(result, std::min(minimum, maximum), std::max(minimum, maximum));
  return result;
}

bool ReadRegBool(HKEY root, const std::wstring& key, const wchar_t* name, bool def) {
  return ReadRegDword(root, key, name, def ? 1 : 0, 0, 1) != 0;
}

std::wstring ReadRegString(HKEY root, const std::wstring& key, const wchar_t* name, const std::wstring& def) {
  HKEY opened = OpenOrCreate(root, key, KEY_READ);
  if (!opened) return def;
  wchar_t text[kLongestString + 1] = {};
  DWORD type = 0, size = sizeof text;
  const bool read = RegQueryValueExW(opened, name, nullptr, &type, reinterpret_cast<BYTE*>(text), &size) ==
                        ERROR_SUCCESS &&
                    (type == REG_SZ || type == REG_EXPAND_SZ);
  RegCloseKey(opened);
  const size_t units = size / sizeof(wchar_t);
  if (!read || size % sizeof(wchar_t) != 0 || units == 0 || text[units - 1] != L'\0') return def;
  return std::wstring(text, units - 1);
}

void WriteRegString(HKEY root, const std::wstring& key, const wchar_t* name, const wchar_t* text) {
  if (!text) return;
  HKEY opened = OpenOrCreate(root, key, KEY_WRITE);
  if (!opened) return;
  RegSetValueExW(opened, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                 static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t)));
  RegCloseKey(opened);
}

void WriteRegDword(HKEY root, const std::wstring& key, const wchar_t* name, DWORD value) {
  HKEY opened = OpenOrCreate(root, key, KEY_WRITE);
  if (!opened) return;
  RegSetValueExW(opened, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
  RegCloseKey(opened);
}
