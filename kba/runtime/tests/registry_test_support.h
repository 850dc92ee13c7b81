// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the settings tests: a fixture with a fresh application root, and raw access to
// the stored values below it through the registry calls themselves.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "kba/registry.h"
#include "platform/win/registry.h"

namespace kba_test {

inline constexpr char kRoot[] = "Software\\KELVO\\Settings";

inline std::string BelowRoot(const std::string& key) { return key.empty() ? kRoot : std::string(kRoot) + "\\" + key; }

// A value as a narrow caller reads it (strings as UTF-8 with their terminator).
struct Stored {
  bool found = false;
  DWORD type = REG_NONE;
  std::string bytes;
};

inline Stored ReadStored(const std::string& key, const char* name, HKEY hive = HKEY_CURRENT_USER) {
  Stored stored;
  HKEY opened = nullptr;
  if (RegOpenKeyExA(hive, BelowRoot(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return stored;
  DWORD size = 0;
  if (RegQueryValueExA(opened, name, nullptr, &stored.type, nullptr, &size) == ERROR_SUCCESS) {
    stored.bytes.resize(size);
    stored.found = RegQueryValueExA(opened, name, nullptr, nullptr, reinterpret_cast<BYTE*>(stored.bytes.data()),
                                    &size) == ERROR_SUCCESS;
  }
  RegCloseKey(opened);
  return stored;
}

// The size of a value as a wide caller sees it; 0 when it is missing.
inline DWORD WideSize(const std::string& key, const char* name) {
  HKEY opened = nullptr;
  DWORD size = 0;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, BelowRoot(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return 0;
  const std::wstring wide_name(name, name + std::char_traits<char>::length(name));
  RegQueryValueExW(opened, wide_name.c_str(), nullptr, nullptr, nullptr, &size);
  RegCloseKey(opened);
  return size;
}

// Writes a value below the root through the narrow calls, creating the key.
inline void StoreRaw(const std::string& key, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, BelowRoot(key).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &created, nullptr),
            ERROR_SUCCESS);
  EXPECT_EQ(RegSetValueExA(created, name, 0, type, static_cast<const BYTE*>(data), size), ERROR_SUCCESS);
  RegCloseKey(created);
}

inline void StoreDword(const std::string& key, const char* name, int32_t value) {
  StoreRaw(key, name, REG_DWORD, &value, sizeof value);
}

inline void StoreText(const std::string& key, const char* name, const std::string& text, DWORD type = REG_SZ) {
  StoreRaw(key, name, type, text.c_str(), static_cast<DWORD>(text.size() + 1));
}

inline bool KeyExists(const std::string& key, HKEY hive = HKEY_CURRENT_USER) {
  HKEY opened = nullptr;
  if (RegOpenKeyExA(hive, BelowRoot(key).c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
  RegCloseKey(opened);
  return true;
}

inline std::string Bytes(const void* data, size_t size) { return std::string(static_cast<const char*>(data), size); }

// Each test starts from an empty root that is set; the root is unset afterwards.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    RegDeleteTreeA(HKEY_CURRENT_USER, kRoot);
    KbaSetRegRoot(kRoot);
  }
  void TearDown() override { KbaSetRegRoot(nullptr); }
};

}  // namespace kba_test
