// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings functions share: key handles that close themselves, the narrow and
// wide registry calls under one name, and opening the application root and a settings key
// below it. Every settings call opens and closes its own keys; a read takes one read of the hive.
#pragma once

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>

#include "kba/registry.h"
#include "platform/win/registry.h"

namespace kba::registry {

// An open key that is closed when the holder goes away.
class RegKey {
 public:
  RegKey() = default;
  explicit RegKey(HKEY key) : key_(key) {}
  RegKey(RegKey&& other) noexcept : key_(std::exchange(other.key_, nullptr)) {}
  RegKey& operator=(RegKey&& other) noexcept {
    if (this != &other) {
      Reset();
      key_ = std::exchange(other.key_, nullptr);
    }
    return *this;
  }
  RegKey(const RegKey&) = delete;
  RegKey& operator=(const RegKey&) = delete;
  ~RegKey() { Reset(); }

  HKEY get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }
  // Closes the held key and answers the slot for an out parameter.
  HKEY* Put() {
    Reset();
    return &key_;
  }
  // Hands the key to the caller, who closes it.
  [[nodiscard]] HKEY Release() { return std::exchange(key_, nullptr); }
  void Reset() {
    if (key_) RegCloseKey(std::exchange(key_, nullptr));
  }

 private:
  HKEY key_ = nullptr;
};

// The registry calls by the width of their names.
inline LSTATUS OpenKey(HKEY parent, const char* subkey, REGSAM access, HKEY* out) {
  return RegOpenKeyExA(parent, subkey, 0, access, out);
}
inline LSTATUS OpenKey(HKEY parent, const wchar_t* subkey, REGSAM access, HKEY* out) {
  return RegOpenKeyExW(parent, subkey, 0, access, out);
}
inline LSTATUS CreateKey(HKEY parent, const char* subkey, HKEY* out) {
  return RegCreateKeyExA(parent, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, out, nullptr);
}
inline LSTATUS CreateKey(HKEY parent, const wchar_t* subkey, HKEY* out) {
  return RegCreateKeyExW(parent, subkey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, out, nullptr);
}
inline LSTATUS QueryValue(HKEY key, const char* name, DWORD* type, void* data, DWORD* size) {
  return RegQueryValueExA(key, name, nullptr, type, static_cast<BYTE*>(data), size);
}
inline LSTATUS QueryValue(HKEY key, const wchar_t* name, DWORD* type, void* data, DWORD* size) {
  return RegQueryValueExW(key, name, nullptr, type, static_cast<BYTE*>(data), size);
}
inline LSTATUS SetValue(HKEY key, const char* name, DWORD type, const void* data, DWORD size) {
  return RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
}
inline LSTATUS SetValue(HKEY key, const wchar_t* name, DWORD type, const void* data, DWORD size) {
  return RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
}
inline LSTATUS DeleteValue(HKEY key, const char* name) { return RegDeleteValueA(key, name); }
inline LSTATUS DeleteValue(HKEY key, const wchar_t* name) { return RegDeleteValueW(key, name); }

HKEY Hive(int machine);

// The root in the selected hive, opened for enumerating subkeys and querying values; empty
// when no root is set or it cannot be opened.
RegKey OpenRootForReading(int machine);
// The root in the selected hive, created when missing, with full access; empty when no root
// is set or it cannot be created.
RegKey CreateRoot(int machine);

// A settings key below the root opened for reading; empty when the root or the key is missing.
template <typename Char>
RegKey OpenSettingsForReading(const Char* key, int machine) {
  const RegKey root = OpenRootForReading(machine);
  RegKey settings;
  if (root) OpenKey(root.get(), key, KEY_READ, settings.Put());
  return settings;
}

// A settings key below the root, created when missing, with full access; empty when the root
// or the key cannot be opened or created.
template <typename Char>
RegKey CreateSettings(const Char* key, int machine) {
  const RegKey root = CreateRoot(machine);
  RegKey settings;
  if (root) CreateKey(root.get(), key, settings.Put());
  return settings;
}

// Wide text of a narrow (UTF-8) or wide name; a null name is empty.
std::wstring Wide(const char* text);
inline std::wstring Wide(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }

// The value `name` of the key at the paths below `parent` (each below the one before), read in
// one read of the hive, in the width of Char. read->opened tells how many paths were opened.
template <typename Char, typename... Paths>
LSTATUS ReadBelow(HKEY parent, const Char* name, kp::RegistryValueRead* read, const Paths*... paths) noexcept {
  try {
    return kp::ReadRegistryValue(parent, {Wide(paths)...}, Wide(name), std::is_same_v<Char, wchar_t>, read);
  } catch (...) {
    read->opened = 0;
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

// The value `name` of the settings key below the root, read in one read of the hive.
// read->opened is 0 when no root is set or the root is missing, 1 when the settings key is.
template <typename Char>
LSTATUS ReadSetting(const Char* key, const Char* name, int machine, kp::RegistryValueRead* read) noexcept {
  read->opened = 0;
  const char* root = KbaGetRegRoot();
  if (!root) return ERROR_FILE_NOT_FOUND;
  return ReadBelow(Hive(machine), name, read, root, key);
}

// Creates the root and the settings key where missing and writes the value in one write of
// the hive, as the separate steps would; false when that fails, leaving the hive as it was.
// Narrow text values are left to the steps, which convert them.
bool StoreTogether(const std::wstring& key, const std::wstring& name, DWORD type, const void* data, DWORD size,
                   int machine) noexcept;

bool IsTextType(DWORD type);

// Writes the value, or deletes it when there is no data. Answers whether the settings key
// could be opened or created (whatever became of the write). A write is tried in one write of
// the hive first: saving many options then takes one transaction each instead of three.
template <typename Char>
bool StoreOrDelete(const Char* key, const Char* name, DWORD type, const void* data, DWORD size, int machine) {
  if (data && key && (std::is_same_v<Char, wchar_t> || !IsTextType(type)) &&
      StoreTogether(Wide(key), Wide(name), type, data, size, machine)) {
    return true;
  }
  const RegKey settings = CreateSettings(key, machine);
  if (!settings) return false;
  if (data) {
    SetValue(settings.get(), name, type, data, size);
  } else {
    DeleteValue(settings.get(), name);
  }
  return true;
}

// Queries the value over the bytes at `value`, which hold the caller's default: whatever fits
// replaces them. False when the root cannot be opened (no root set or missing).
// Data larger than `size` leaves the default as it is.
template <typename Char>
bool QueryOverDefault(const Char* key, const Char* name, void* value, DWORD size, int machine) {
  kp::RegistryValueRead read;
  const LSTATUS result = ReadSetting(key, name, machine, &read);
  if (read.opened == 0) return false;
  if (result == ERROR_SUCCESS && read.data.size() <= size) std::memcpy(value, read.data.data(), read.data.size());
  return true;
}

// Narrow (UTF-8) form of a wide name; a null name stays null.
class AnsiName {
 public:
  explicit AnsiName(const wchar_t* text);
  const char* get() const { return null_ ? nullptr : text_.c_str(); }

 private:
  bool null_;
  std::string text_;
};

// Runs the body of an exported function so that no exception leaves it.
template <typename Result, typename Body>
Result NoThrow(Result failure, Body&& body) noexcept {
  try {
    return body();
  } catch (...) {
    return failure;
  }
}

template <typename Body>
void NoThrow(Body&& body) noexcept {
  try {
    body();
  } catch (...) {
  }
}

}  // namespace kba::registry
