// SPDX-License-Identifier: GPL-3.0-or-later
// The registry calls on top of the hive store: key handles, access rights, key paths and the
// conversion of string data between the callers' text and the stored UTF-16LE form.
#include "platform/win/registry.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/win/clock.h"
#include "platform/win/src/registry_store.h"
#include "platform/win/text.h"

namespace {

using kp::RegistryError;
using kp::RegistryKeyId;
using kp::RegistrySession;
using kp::RegistryValue;

// Generic access rights, which a key handle turns into key rights.
constexpr REGSAM kGenericRead = 0x80000000;
constexpr REGSAM kGenericWrite = 0x40000000;
constexpr REGSAM kGenericAll = 0x10000000;
constexpr REGSAM kMaximumAllowed = 0x02000000;

// The longest key name, in UTF-16 code units.
constexpr size_t kMaxKeyNameUnits = 255;

[[noreturn]] void Fail(LONG code) { throw RegistryError{code}; }

// What a key handle refers to: a key of a hive, or (for HKEY_CLASSES_ROOT) a path below one.
struct KeyHandle {
  kp::RegistryHive* hive = nullptr;
  RegistryKeyId start = kp::kRegistryRootKey;
  std::vector<std::wstring> prefix;
  REGSAM access = KEY_ALL_ACCESS;
  bool predefined = false;
};

// The live key handles of the process. Handle values count up and are never reused, so a
// stale handle can never reach a newer key.
class HandleTable {
 public:
  HKEY Add(KeyHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    next_ += 4;
    handles_.emplace(next_, std::move(handle));
    return reinterpret_cast<HKEY>(next_);
  }

  std::optional<KeyHandle> Find(HKEY key) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = handles_.find(reinterpret_cast<uintptr_t>(key));
    if (found == handles_.end()) return std::nullopt;
    return found->second;
  }

  bool Remove(HKEY key) {
    std::lock_guard<std::mutex> lock(mutex_);
    return handles_.erase(reinterpret_cast<uintptr_t>(key)) != 0;
  }

 private:
  std::mutex mutex_;
  std::unordered_map<uintptr_t, KeyHandle> handles_;
  uintptr_t next_ = 0x1000;
};

HandleTable& Handles() {
  static HandleTable table;
  return table;
}

std::optional<KeyHandle> PredefinedKey(HKEY key) {
  if (key == HKEY_CURRENT_USER)
    return KeyHandle{&kp::UserRegistryHive(), kp::kRegistryRootKey, {}, KEY_ALL_ACCESS, true};
  if (key == HKEY_LOCAL_MACHINE)
    return KeyHandle{&kp::MachineRegistryHive(), kp::kRegistryRootKey, {}, KEY_ALL_ACCESS, true};
  if (key == HKEY_CLASSES_ROOT)
    return KeyHandle{&kp::MachineRegistryHive(), kp::kRegistryRootKey, {L"Software", L"Classes"}, KEY_ALL_ACCESS, true};
  return std::nullopt;
}

KeyHandle LookUp(HKEY key) {
  if (auto predefined = PredefinedKey(key)) return *std::move(predefined);
  if (auto handle = Handles().Find(key)) return *std::move(handle);
  Fail(ERROR_INVALID_HANDLE);
}

void Require(const KeyHandle& handle, REGSAM right) {
  if (!(handle.access & right)) Fail(ERROR_ACCESS_DENIED);
}

REGSAM EffectiveAccess(REGSAM desired) {
  REGSAM access = desired & 0x00FFFFFF;
  if (desired & kGenericRead) access |= KEY_READ;
  if (desired & kGenericWrite) access |= KEY_WRITE;
  if (desired & (kGenericAll | kMaximumAllowed)) access |= KEY_ALL_ACCESS;
  return access;
}

// Runs the body of an exported call: failures inside become its result, nothing escapes.
template <typename Body>
LSTATUS Guarded(Body&& body) noexcept {
  try {
    return body();
  } catch (const RegistryError& error) {
    return error.code;
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  } catch (...) {
    return ERROR_GEN_FAILURE;
  }
}

// ---- Names and paths ----

std::wstring ToWide(const wchar_t* text) { return text ? std::wstring(text) : std::wstring(); }
std::wstring ToWide(const char* text) { return text ? kp::Utf8ToWide(text) : std::wstring(); }

// Splits "a\b\c" into its key names. A path may end in one '\', never start with one, and
// has no empty names in between.
std::vector<std::wstring> SplitKeyPath(std::wstring_view path) {
  std::vector<std::wstring> names;
  if (!path.empty() && path.back() == L'\\') path.remove_suffix(1);
  if (path.empty()) return names;
  size_t start = 0;
  while (true) {
    const size_t end = path.find(L'\\', start);
    const std::wstring_view name = path.substr(start, end == std::wstring_view::npos ? end : end - start);
    if (name.empty()) Fail(ERROR_BAD_PATHNAME);
    names.emplace_back(name);
    if (end == std::wstring_view::npos) return names;
    start = end + 1;
  }
}

std::vector<std::wstring> PathBelow(const KeyHandle& handle, std::wstring_view subkey) {
  std::vector<std::wstring> names = handle.prefix;
  for (auto& name : SplitKeyPath(subkey)) names.push_back(std::move(name));
  return names;
}

void RequireExists(RegistrySession& session, const KeyHandle& handle) {
  if (!session.KeyExists(handle.start)) Fail(ERROR_KEY_DELETED);
}

std::optional<RegistryKeyId> FindPath(RegistrySession& session, RegistryKeyId key,
                                      const std::vector<std::wstring>& names) {
  for (const auto& name : names) {
    const auto found = session.FindSubkey(key, name);
    if (!found) return std::nullopt;
    key = *found;
  }
  return key;
}

// The key at the path below the handle's key, or none when the path does not exist; fails
// when the handle's key was deleted. Callers that look keys up often report a missing one
// without an exception: throwing costs more than the lookup.
std::optional<RegistryKeyId> ExistingPath(RegistrySession& session, const KeyHandle& handle,
                                          const std::vector<std::wstring>& names) {
  RequireExists(session, handle);
  return FindPath(session, handle.start, names);
}

// As ExistingPath, failing with ERROR_FILE_NOT_FOUND when the path does not exist.
RegistryKeyId OpenPath(RegistrySession& session, const KeyHandle& handle, const std::vector<std::wstring>& names) {
  const auto key = ExistingPath(session, handle, names);
  if (!key) Fail(ERROR_FILE_NOT_FOUND);
  return *key;
}

RegistryKeyId OpenHandleKey(RegistrySession& session, const KeyHandle& handle) {
  return OpenPath(session, handle, handle.prefix);
}

// ---- Value data: callers' bytes <-> stored bytes ----

bool IsStringType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// Strings end in their terminator, string lists in an empty string; what is missing is added.
void CompleteTerminators(std::wstring& text, DWORD type) {
  if (type != REG_MULTI_SZ) {
    if (text.empty() || text.back() != L'\0') text.push_back(L'\0');
    return;
  }
  if (text.empty()) text.push_back(L'\0');
  if (text.size() == 1 && text[0] == L'\0') return;  // the empty list
  while (text.size() < 2 || text[text.size() - 1] != L'\0' || text[text.size() - 2] != L'\0') text.push_back(L'\0');
}

// Wide text with embedded terminators as UTF-16LE, piece by piece, and back.
std::string Utf16LEFromWide(std::wstring_view text) {
  std::string bytes;
  while (true) {
    const size_t end = text.find(L'\0');
    if (end == std::wstring_view::npos) return bytes + kp::WideToUtf16LEBytes(text, false);
    bytes += kp::WideToUtf16LEBytes(text.substr(0, end), true);
    text.remove_prefix(end + 1);
  }
}

std::wstring WideFromUtf16LE(std::string_view bytes) {
  std::wstring text;
  const size_t size = bytes.size() & ~size_t{1};
  size_t start = 0;
  while (start < size) {
    size_t end = start;
    while (end < size && (bytes[end] != 0 || bytes[end + 1] != 0)) end += 2;
    text += kp::Utf16LEBytesToWide(bytes.data() + start, end - start);
    if (end < size) text.push_back(L'\0');
    start = end + 2;
  }
  return text;
}

template <typename Char>
std::wstring CallerTextToWide(const BYTE* data, DWORD size) {
  if constexpr (std::is_same_v<Char, wchar_t>) {
    std::wstring text(size / sizeof(wchar_t), L'\0');
    if (!text.empty()) std::memcpy(text.data(), data, text.size() * sizeof(wchar_t));
    return text;
  } else {
    return kp::Utf8ToWide(std::string_view(reinterpret_cast<const char*>(data), size));
  }
}

template <typename Char>
std::string WideToCallerBytes(std::wstring_view text) {
  if constexpr (std::is_same_v<Char, wchar_t>) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * sizeof(wchar_t));
  } else {
    return kp::WideToUtf8(text);
  }
}

template <typename Char>
std::string StoredData(DWORD type, const BYTE* data, DWORD size) {
  if (!IsStringType(type)) return size ? std::string(reinterpret_cast<const char*>(data), size) : std::string();
  std::wstring text = size ? CallerTextToWide<Char>(data, size) : std::wstring();
  CompleteTerminators(text, type);
  return Utf16LEFromWide(text);
}

template <typename Char>
std::string CallerData(const RegistryValue& value) {
  if (!IsStringType(value.type)) return value.data;
  return WideToCallerBytes<Char>(WideFromUtf16LE(value.data));
}

// Hands value data over by the Windows rules: no buffer asks for the size, too small a
// buffer answers ERROR_MORE_DATA with the size needed.
template <typename Char>
LSTATUS DeliverData(const RegistryValue& value, DWORD* type, BYTE* data, DWORD* size) {
  if (type) *type = value.type;
  if (!size) return ERROR_SUCCESS;
  const std::string bytes = CallerData<Char>(value);
  const auto needed = static_cast<DWORD>(bytes.size());
  if (data && *size < needed) {
    *size = needed;
    return ERROR_MORE_DATA;
  }
  if (data && needed) std::memcpy(data, bytes.data(), needed);
  *size = needed;
  return ERROR_SUCCESS;
}

template <typename Char>
std::basic_string<Char> CallerName(std::wstring_view name) {
  if constexpr (std::is_same_v<Char, wchar_t>) {
    return std::wstring(name);
  } else {
    return kp::WideToUtf8(name);
  }
}

// Whether a name and its terminator fit a buffer of that many characters.
template <typename Char>
bool NameFits(const std::basic_string<Char>& name, DWORD length) {
  return name.size() < length;
}

// Copies a name with its terminator; *length holds the buffer size in characters and
// receives the name's length without the terminator. Nothing changes when it does not fit.
template <typename Char>
LSTATUS DeliverName(const std::basic_string<Char>& name, Char* buffer, DWORD* length) {
  if (!NameFits(name, *length)) return ERROR_MORE_DATA;
  std::memcpy(buffer, name.c_str(), (name.size() + 1) * sizeof(Char));
  *length = static_cast<DWORD>(name.size());
  return ERROR_SUCCESS;
}

// Keys have no class here: an empty one is reported.
template <typename Char>
void DeliverEmptyClass(Char* buffer, DWORD* length) {
  if (buffer && length && *length > 0) buffer[0] = Char{};
  if (length) *length = 0;
}

// ---- The calls, shared by their wide and narrow forms ----

template <typename Char>
LSTATUS OpenKey(HKEY parent, const Char* subkey, REGSAM desired, HKEY* result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return Guarded([&]() -> LSTATUS {
    const KeyHandle handle = LookUp(parent);
    const auto names = PathBelow(handle, ToWide(subkey));
    auto session = handle.hive->Read();
    const auto key = ExistingPath(session, handle, names);
    if (!key) return ERROR_FILE_NOT_FOUND;
    *result = Handles().Add(KeyHandle{handle.hive, *key, {}, EffectiveAccess(desired), false});
    return ERROR_SUCCESS;
  });
}

bool ValidKeyNames(const std::vector<std::wstring>& names) {
  for (const auto& name : names) {
    if (kp::Utf16Length(name) > kMaxKeyNameUnits) return false;
  }
  return true;
}

// Creates the missing keys of the path inside the session. Reports whether one was created.
std::pair<RegistryKeyId, bool> CreatePathIn(RegistrySession& session, const KeyHandle& handle,
                                            const std::vector<std::wstring>& names) {
  RequireExists(session, handle);
  RegistryKeyId key = handle.start;
  bool created = false;
  for (const auto& name : names) {
    if (const auto found = session.FindSubkey(key, name)) {
      key = *found;
      continue;
    }
    key = session.AddSubkey(key, name);
    created = true;
  }
  return {key, created};
}

// Creates the missing keys of the path in one transaction.
std::pair<RegistryKeyId, bool> CreatePath(const KeyHandle& handle, const std::vector<std::wstring>& names) {
  auto session = handle.hive->Write();
  const auto opened = CreatePathIn(session, handle, names);
  session.Commit();
  return opened;
}

// An existing key is only opened, so that it needs no write access to the hive.
std::optional<RegistryKeyId> FindExisting(const KeyHandle& handle, const std::vector<std::wstring>& names) {
  auto session = handle.hive->Read();
  RequireExists(session, handle);
  return FindPath(session, handle.start, names);
}

template <typename Char>
LSTATUS CreateKey(HKEY parent, const Char* subkey, REGSAM desired, HKEY* result, DWORD* disposition) {
  if (!result || !subkey) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  return Guarded([&]() -> LSTATUS {
    const KeyHandle handle = LookUp(parent);
    const auto names = PathBelow(handle, ToWide(subkey));
    if (!ValidKeyNames(names)) return ERROR_INVALID_PARAMETER;
    std::pair<RegistryKeyId, bool> opened{0, false};
    if (const auto existing = FindExisting(handle, names)) {
      opened.first = *existing;
    } else {
      Require(handle, KEY_CREATE_SUB_KEY);
      opened = CreatePath(handle, names);
    }
    *result = Handles().Add(KeyHandle{handle.hive, opened.first, {}, EffectiveAccess(desired), false});
    if (disposition) *disposition = opened.second ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
  });
}

template <typename Char>
LSTATUS QueryValue(HKEY key, const Char* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size) {
  if (reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LSTATUS {
    const KeyHandle handle = LookUp(key);
    Require(handle, KEY_QUERY_VALUE);
    auto session = handle.hive->Read();
    const auto value = session.FindValue(OpenHandleKey(session, handle), ToWide(name));
    if (!value) return ERROR_FILE_NOT_FOUND;
    return DeliverData<Char>(*value, type, data, size);
  });
}

template <typename Char>
LSTATUS SetValue(HKEY key, const Char* name, DWORD type, const BYTE* data, DWORD size) {
  if (!data && size) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LSTATUS {
    const KeyHandle handle = LookUp(key);
    Require(handle, KEY_SET_VALUE);
    const std::string stored = StoredData<Char>(type, data, size);
    auto session = handle.hive->Write();
    session.SetValue(OpenHandleKey(session, handle), ToWide(name), type, stored);
    session.Commit();
    return ERROR_SUCCESS;
  });
}

template <typename Char>
LSTATUS DeleteValue(HKEY key, const Char* name) {
  return Guarded([&]() -> LSTATUS {
    const KeyHandle handle = LookUp(key);
    Require(handle, KEY_SET_VALUE);
    auto session = handle.hive->Write();
    if (!session.DeleteValue(OpenHandleKey(session, handle), ToWide(name))) return ERROR_FILE_NOT_FOUND;
    session.Commit();
    return ERROR_SUCCESS;
  });
}

// The key a delete call names; a hive's root and the predefined keys cannot be deleted.
RegistryKeyId KeyToDelete(RegistrySession& session, const KeyHandle& handle, const std::vector<std::wstring>& names) {
  const RegistryKeyId key = OpenPath(session, handle, names);
  if (key == kp::kRegistryRootKey || (handle.predefined && names == handle.prefix)) Fail(ERROR_ACCESS_DENIED);
  return key;
}

template <typename Char>
LSTATUS DeleteKey(HKEY parent, const Char* subkey) {
  if (!subkey) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LSTATUS {
    const KeyHandle handle = LookUp(parent);
    const auto names = PathBelow(handle, ToWide(subkey));
    auto session = handle.hive->Write();
    const RegistryKeyId key = KeyToDelete(session, handle, names);
    if (session.HasSubkeys(key)) return ERROR_ACCESS_DENIED;
    session.DeleteTree(key, true);
    session.Commit();
    return ERROR_SUCCESS;
  });
}

template <typename Char>
LSTATUS DeleteTree(HKEY parent, const Char* subkey) {
  return Guarded([&]() -> LSTATUS {
    const KeyHandle handle = LookUp(parent);
    const std::wstring below = ToWide(subkey);
    if (below.empty()) Require(handle, KEY_SET_VALUE);
    const auto names = PathBelow(handle, below);
    auto session = handle.hive->Write();
    if (below.empty()) {
      session.DeleteTree(OpenHandleKey(session, handle), false);
    } else {
      session.DeleteTree(KeyToDelete(session, handle, names), true);
    }
    session.Commit();
    return ERROR_SUCCESS;
  });
}

template <typename Char>
LSTATUS EnumKey(HKEY key, DWORD index, Char* name, DWORD* name_length, DWORD* reserved, Char* class_name,
                DWORD* class_length, FILETIME* last_write) {
  if (!name || !name_length || reserved) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LSTATUS {
    const KeyHandle handle = LookUp(key);
    Require(handle, KEY_ENUMERATE_SUB_KEYS);
    auto session = handle.hive->Read();
    const auto subkey = session.SubkeyAt(OpenHandleKey(session, handle), index);
    if (!subkey) return ERROR_NO_MORE_ITEMS;
    const LSTATUS result = DeliverName(CallerName<Char>(subkey->name), name, name_length);
    if (result != ERROR_SUCCESS) return result;
    DeliverEmptyClass(class_name, class_length);
    if (last_write) *last_write = kp::MakeFileTime(subkey->last_write);
    return ERROR_SUCCESS;
  });
}

template <typename Char>
LSTATUS EnumValue(HKEY key, DWORD index, Char* name, DWORD* name_length, DWORD* reserved, DWORD* type, BYTE* data,
                  DWORD* size) {
  if (!name || !name_length || reserved || (data && !size)) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LSTATUS {
    const KeyHandle handle = LookUp(key);
    Require(handle, KEY_QUERY_VALUE);
    auto session = handle.hive->Read();
    const auto value = session.ValueAt(OpenHandleKey(session, handle), index);
    if (!value) return ERROR_NO_MORE_ITEMS;
    // The name is only handed over with the data, when both fit.
    const auto value_name = CallerName<Char>(value->name);
    if (!NameFits(value_name, *name_length)) return ERROR_MORE_DATA;
    const LSTATUS result = DeliverData<Char>(*value, type, data, size);
    if (result == ERROR_SUCCESS) DeliverName(value_name, name, name_length);
    return result;
  });
}

struct KeySummary {
  DWORD subkeys = 0;
  DWORD longest_subkey = 0;
  DWORD values = 0;
  DWORD longest_value_name = 0;
  DWORD longest_data = 0;
  uint64_t last_write = 0;
};

KeySummary Summarize(RegistrySession& session, RegistryKeyId key) {
  KeySummary summary;
  for (const auto& subkey : session.Subkeys(key)) {
    ++summary.subkeys;
    summary.longest_subkey = std::max(summary.longest_subkey, static_cast<DWORD>(subkey.name.size()));
  }
  for (const auto& value : session.Values(key)) {
    ++summary.values;
    summary.longest_value_name = std::max(summary.longest_value_name, static_cast<DWORD>(value.name.size()));
    summary.longest_data = std::max(summary.longest_data, static_cast<DWORD>(CallerData<wchar_t>(value).size()));
  }
  summary.last_write = session.LastWriteTime(key);
  return summary;
}

void Store(DWORD* target, DWORD value) {
  if (target) *target = value;
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  return OpenKey(hKey, lpSubKey, samDesired, phkResult);
}

LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult) {
  return OpenKey(hKey, lpSubKey, samDesired, phkResult);
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired, LPSECURITY_ATTRIBUTES,
                        PHKEY phkResult, DWORD* lpdwDisposition) {
  return CreateKey(hKey, lpSubKey, samDesired, phkResult, lpdwDisposition);
}

LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, LPSTR, DWORD, REGSAM samDesired, LPSECURITY_ATTRIBUTES,
                        PHKEY phkResult, DWORD* lpdwDisposition) {
  return CreateKey(hKey, lpSubKey, samDesired, phkResult, lpdwDisposition);
}

// Closing a predefined key does nothing, as on Windows.
LSTATUS RegCloseKey(HKEY hKey) {
  return Guarded([&]() -> LSTATUS {
    if (PredefinedKey(hKey) || Handles().Remove(hKey)) return ERROR_SUCCESS;
    return ERROR_INVALID_HANDLE;
  });
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                         DWORD* lpcbData) {
  return QueryValue(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}

LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, DWORD* lpReserved, DWORD* lpType, BYTE* lpData,
                         DWORD* lpcbData) {
  return QueryValue(hKey, lpValueName, lpReserved, lpType, lpData, lpcbData);
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  return SetValue(hKey, lpValueName, dwType, lpData, cbData);
}

LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
  return SetValue(hKey, lpValueName, dwType, lpData, cbData);
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) { return DeleteValue(hKey, lpValueName); }

LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName) { return DeleteValue(hKey, lpValueName); }

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) { return DeleteKey(hKey, lpSubKey); }

LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey) { return DeleteKey(hKey, lpSubKey); }

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) { return DeleteTree(hKey, lpSubKey); }

LSTATUS RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey) { return DeleteTree(hKey, lpSubKey); }

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName, DWORD* lpReserved, LPWSTR lpClass,
                      DWORD* lpcchClass, FILETIME* lpftLastWriteTime) {
  return EnumKey(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass, lpftLastWriteTime);
}

LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD* lpcchName, DWORD* lpReserved, LPSTR lpClass,
                      DWORD* lpcchClass, FILETIME* lpftLastWriteTime) {
  return EnumKey(hKey, dwIndex, lpName, lpcchName, lpReserved, lpClass, lpcchClass, lpftLastWriteTime);
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, DWORD* lpcchValueName, DWORD* lpReserved,
                      DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
  return EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData, lpcbData);
}

LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, DWORD* lpcchValueName, DWORD* lpReserved,
                      DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
  return EnumValue(hKey, dwIndex, lpValueName, lpcchValueName, lpReserved, lpType, lpData, lpcbData);
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, DWORD* lpcchClass, DWORD* lpReserved, DWORD* lpcSubKeys,
                         DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen, DWORD* lpcValues, DWORD* lpcbMaxValueNameLen,
                         DWORD* lpcbMaxValueLen, DWORD* lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime) {
  if (lpReserved) return ERROR_INVALID_PARAMETER;
  return Guarded([&]() -> LSTATUS {
    const KeyHandle handle = LookUp(hKey);
    Require(handle, KEY_QUERY_VALUE);
    auto session = handle.hive->Read();
    const KeySummary summary = Summarize(session, OpenHandleKey(session, handle));
    DeliverEmptyClass(lpClass, lpcchClass);
    Store(lpcSubKeys, summary.subkeys);
    Store(lpcbMaxSubKeyLen, summary.longest_subkey);
    Store(lpcbMaxClassLen, 0);
    Store(lpcValues, summary.values);
    Store(lpcbMaxValueNameLen, summary.longest_value_name);
    Store(lpcbMaxValueLen, summary.longest_data);
    Store(lpcbSecurityDescriptor, 0);
    if (lpftLastWriteTime) *lpftLastWriteTime = kp::MakeFileTime(summary.last_write);
    return ERROR_SUCCESS;
  });
}

LSTATUS kp::ReadRegistryValue(HKEY key, const std::vector<std::wstring>& paths, const std::wstring& name, bool wide,
                              RegistryValueRead* read) noexcept {
  if (!read) return ERROR_INVALID_PARAMETER;
  read->opened = 0;
  read->type = REG_NONE;
  read->data.clear();
  return Guarded([&]() -> LSTATUS {
    KeyHandle handle = LookUp(key);
    if (paths.empty()) Require(handle, KEY_QUERY_VALUE);
    auto session = handle.hive->Read();
    RegistryKeyId found = paths.empty() ? OpenHandleKey(session, handle) : handle.start;
    for (const std::wstring& path : paths) {
      const auto below = ExistingPath(session, handle, PathBelow(handle, path));
      if (!below) return ERROR_FILE_NOT_FOUND;
      found = *below;
      handle = KeyHandle{handle.hive, found, {}, KEY_READ, false};
      ++read->opened;
    }
    const auto value = session.FindValue(found, name);
    if (!value) return ERROR_FILE_NOT_FOUND;
    read->type = value->type;
    read->data = wide ? CallerData<wchar_t>(*value) : CallerData<char>(*value);
    return ERROR_SUCCESS;
  });
}

LSTATUS kp::SetRegistryValuesTogether(HKEY key, const std::vector<RegistryValueWrite>& writes) {
  return ReplaceRegistryKeysTogether(key, {}, writes);
}

LSTATUS kp::ReplaceRegistryKeysTogether(HKEY key, const std::vector<std::wstring>& deletions,
                                        const std::vector<RegistryValueWrite>& writes) {
  return Guarded([&]() -> LSTATUS {
    const KeyHandle handle = LookUp(key);
    Require(handle, KEY_SET_VALUE | KEY_CREATE_SUB_KEY);
    std::vector<std::vector<std::wstring>> deleted;
    for (const std::wstring& path : deletions) {
      auto names = PathBelow(handle, path);
      if (names.empty() || !ValidKeyNames(names)) return ERROR_INVALID_PARAMETER;
      deleted.push_back(std::move(names));
    }
    std::vector<std::pair<std::vector<std::wstring>, std::string>> prepared;
    prepared.reserve(writes.size());
    for (const RegistryValueWrite& write : writes) {
      if (write.data.size() > 0xFFFFFFFFu) return ERROR_INVALID_PARAMETER;
      auto names = PathBelow(handle, write.key);
      if (!ValidKeyNames(names)) return ERROR_INVALID_PARAMETER;
      prepared.emplace_back(std::move(names), StoredData<wchar_t>(write.type, write.data.data(),
                                                                  static_cast<DWORD>(write.data.size())));
    }
    auto session = handle.hive->Write();
    RequireExists(session, handle);
    for (const auto& names : deleted) {
      const auto found = FindPath(session, handle.start, names);
      if (!found) continue;
      if (*found == kp::kRegistryRootKey || (handle.predefined && names == handle.prefix)) return ERROR_ACCESS_DENIED;
      session.DeleteTree(*found, true);
    }
    for (size_t i = 0; i < writes.size(); ++i) {
      const RegistryKeyId target = CreatePathIn(session, handle, prepared[i].first).first;
      session.SetValue(target, writes[i].name, writes[i].type, prepared[i].second);
    }
    session.Commit();
    return ERROR_SUCCESS;
  });
}

kp::RegistryBatch::RegistryBatch(HKEY key, Kind kind) noexcept {
  Guarded([&]() -> LSTATUS {
    RegistryHive* hive = LookUp(key).hive;
    if (hive->BatchedHere()) return ERROR_SUCCESS;
    hive->BeginBatch(kind == Kind::kWrite);
    hive_ = hive;
    return ERROR_SUCCESS;
  });
}

LSTATUS kp::RegistryBatch::End() noexcept {
  if (!hive_) return ERROR_SUCCESS;
  RegistryHive* hive = hive_;
  hive_ = nullptr;
  return hive->EndBatch();
}
