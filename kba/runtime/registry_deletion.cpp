// SPDX-License-Identifier: GPL-3.0-or-later
// Deleting settings keys and values selectively, and moving a value between settings keys.
#include <algorithm>
#include <cstring>
#include <cwchar>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime/registry_access.h"
#include "platform/com/hresult.h"

using kba::registry::AnsiName;
using kba::registry::NoThrow;
using kba::registry::RegKey;

namespace {

// Key names have at most 255 UTF-16 units; each takes at most three bytes of UTF-8 and one
// wide character.
template <typename Char>
constexpr DWORD NameCapacity() {
  return std::is_same_v<Char, char> ? 255 * 3 + 1 : 256;
}

inline LSTATUS FirstValueName(HKEY key, char* name, DWORD* length) {
  return RegEnumValueA(key, 0, name, length, nullptr, nullptr, nullptr, nullptr);
}
inline LSTATUS FirstValueName(HKEY key, wchar_t* name, DWORD* length) {
  return RegEnumValueW(key, 0, name, length, nullptr, nullptr, nullptr, nullptr);
}

// Deletes parent\subkey after its subkeys, depth first, stopping at the first failure.
HRESULT DeleteKeyTree(HKEY parent, const char* subkey) {
  RegKey key;
  if (RegOpenKeyExA(parent, subkey, 0, KEY_ALL_ACCESS, key.Put()) != ERROR_SUCCESS) return E_FAIL;
  HRESULT result = S_OK;
  char name[NameCapacity<char>()];
  DWORD length = sizeof name;
  while (SUCCEEDED(result) && RegEnumKeyExA(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) ==
                                  ERROR_SUCCESS) {
    result = DeleteKeyTree(key.get(), name);
    length = sizeof name;
  }
  key.Reset();
  return RegDeleteKeyA(parent, subkey) == ERROR_SUCCESS ? result : E_FAIL;
}

// Deletes the values one by one; answers the error of the first enumeration or delete that
// fails.
template <typename Char>
LONG DeleteValues(HKEY parent, const Char* subkey) {
  RegKey key;
  if (kba::registry::OpenKey(parent, subkey, KEY_ALL_ACCESS, key.Put()) != ERROR_SUCCESS) return E_FAIL;
  Char name[NameCapacity<Char>()];
  while (true) {
    DWORD length = NameCapacity<Char>();
    const LONG found = FirstValueName(key.get(), name, &length);
    if (found == ERROR_NO_MORE_ITEMS) return ERROR_SUCCESS;
    if (found != ERROR_SUCCESS) return found;
    const LONG deleted = kba::registry::DeleteValue(key.get(), name);
    if (deleted != ERROR_SUCCESS) return deleted;
  }
}

// What follows the subkey's name in a keep entry whose components after the first `depth`
// begin with the name; null when the entry does not match.
const wchar_t* RestAfterMatch(const wchar_t* entry, const wchar_t* name, int depth) {
  for (int skipped = 0; skipped < depth; ++skipped) {
    entry = std::wcschr(entry, L'\\');
    if (!entry) return nullptr;
    ++entry;
  }
  const size_t length = std::wcslen(name);
  return std::wcsncmp(entry, name, length) == 0 ? entry + length : nullptr;
}

// The rest of the first keep entry that matches; null when none does.
const wchar_t* FirstMatch(const wchar_t* const* keep, const wchar_t* name, int depth) {
  for (; keep && *keep; ++keep) {
    if (const wchar_t* rest = RestAfterMatch(*keep, name, depth)) return rest;
  }
  return nullptr;
}

HRESULT DeleteSubkey(HKEY parent, const wchar_t* name) { return KbaDeleteRegKey(parent, AnsiName(name).get()); }

// Keeps the subkeys that the keep list names below it and deletes its values.
HRESULT PruneSubkey(HKEY parent, const wchar_t* name, const wchar_t* const* keep, int depth) {
  const HRESULT result = KbaDeleteRegKeyBut(parent, name, keep, depth + 1);
  if (FAILED(result)) return result;
  return HRESULT_FROM_WIN32(static_cast<DWORD>(KbaDeleteValuesInRegKeyW(parent, name)));
}

HRESULT DeleteAllBut(HKEY parent, const wchar_t* subkey, const wchar_t* const* keep, int depth) {
  RegKey key;
  if (RegOpenKeyExW(parent, subkey, 0, KEY_ALL_ACCESS, key.Put()) != ERROR_SUCCESS) return E_FAIL;
  HRESULT result = S_OK;
  wchar_t name[NameCapacity<wchar_t>()];
  DWORD index = 0;
  DWORD length = NameCapacity<wchar_t>();
  while (SUCCEEDED(result) &&
         RegEnumKeyExW(key.get(), index, name, &length, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    length = NameCapacity<wchar_t>();
    const wchar_t* rest = FirstMatch(keep, name, depth);
    if (!rest) {
      result = DeleteSubkey(key.get(), name);  // the next subkey moves up to this index
      continue;
    }
    ++index;
    if (std::wcschr(rest, L'\\')) result = PruneSubkey(key.get(), name, keep, depth);
  }
  return result;
}

// A value read whole, with its type.
struct StoredValue {
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// Null when the value is missing, empty or cannot be read.
std::optional<StoredValue> ReadWhole(HKEY key, const char* name) {
  StoredValue value;
  DWORD size = 0;
  if (RegQueryValueExA(key, name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS || size == 0)
    return std::nullopt;
  value.data.resize(size);
  if (RegQueryValueExA(key, name, nullptr, &value.type, value.data.data(), &size) != ERROR_SUCCESS || size == 0)
    return std::nullopt;
  value.data.resize(size);
  return value;
}

// Deletes the value from its old key. When the key cannot be opened for setting values, the
// value stays there and is written to the new key all the same; only a failing delete stops.
bool RemoveFromOldKey(HKEY root, const char* old_key, const char* name) {
  RegKey key;
  if (RegOpenKeyExA(root, old_key, 0, KEY_SET_VALUE, key.Put()) != ERROR_SUCCESS) return true;
  return RegDeleteValueA(key.get(), name) == ERROR_SUCCESS;
}

// Integers and byte arrays keep their kind; texts become one narrow string. Other kinds
// (64-bit integers, untyped data) are written as they were read.
void WriteToNewKey(const char* key, const char* name, const StoredValue& value, int machine) {
  const auto size = static_cast<DWORD>(value.data.size());
  switch (value.type) {
    case REG_DWORD: {
      int32_t number = 0;
      std::memcpy(&number, value.data.data(), std::min<size_t>(size, sizeof number));
      KbaSaveRegInt(key, name, number, machine);
      return;
    }
    case REG_BINARY:
      KbaSaveRegBYTEArray(key, name, value.data.data(), size, machine);
      return;
    case REG_SZ:
    case REG_EXPAND_SZ:
    case REG_MULTI_SZ: {
      const std::string text(value.data.begin(), value.data.end());
      KbaSaveRegString(key, name, text.c_str(), machine);
      return;
    }
    default:
      kba::registry::StoreOrDelete(key, name, value.type, value.data.data(), size, machine);
  }
}

HRESULT MoveValue(const char* old_key, const char* name, const char* new_key, int machine) {
  const RegKey root = kba::registry::OpenRootForReading(machine);
  if (!root) return S_OK;
  RegKey old_settings;
  if (RegOpenKeyExA(root.get(), old_key, 0, KEY_READ, old_settings.Put()) != ERROR_SUCCESS) return E_FAIL;
  const std::optional<StoredValue> value = ReadWhole(old_settings.get(), name);
  if (!value || !RemoveFromOldKey(root.get(), old_key, name)) return E_FAIL;
  WriteToNewKey(new_key, name, *value, machine);
  return S_OK;
}

}  // namespace

HRESULT KbaDeleteRegKey(HKEY key, const char* subkey) {
  RegKey root;
  if (!key) {
    root = kba::registry::CreateRoot(0);
    if (!root) return E_FAIL;
    key = root.get();
  }
  return DeleteKeyTree(key, subkey);
}

HRESULT KbaDeleteRegKeyW(HKEY key, const wchar_t* subkey) {
  return NoThrow(E_FAIL, [&] { return KbaDeleteRegKey(key, AnsiName(subkey).get()); });
}

LONG KbaDeleteValuesInRegKey(HKEY key, const char* subkey) { return DeleteValues(key, subkey); }

LONG KbaDeleteValuesInRegKeyW(HKEY key, const wchar_t* subkey) { return DeleteValues(key, subkey); }

LONG KbaDeleteRegKeyRecursiveW(const wchar_t* key, int machine) {
  const RegKey root = kba::registry::CreateRoot(machine);
  if (!root) return E_FAIL;
  const LONG result = KbaDeleteValuesInRegKeyW(root.get(), key);
  return result == ERROR_SUCCESS ? KbaDeleteRegKeyW(root.get(), key) : result;
}

HRESULT KbaDeleteRegKeyBut(HKEY key, const wchar_t* subkey, const wchar_t* const* keep, int depth) {
  return NoThrow(E_FAIL, [&] { return DeleteAllBut(key, subkey, keep, depth); });
}

HRESULT KbaMoveRegKey(const char* old_key, const char* name, const char* new_key, int machine) {
  return NoThrow(E_FAIL, [&] { return MoveValue(old_key, name, new_key, machine); });
}
