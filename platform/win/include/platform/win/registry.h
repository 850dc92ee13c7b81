// SPDX-License-Identifier: GPL-3.0-or-later
// The registry: a tree of keys, each with named values of the Windows types, in two hives.
// The user hive lives in $XDG_CONFIG_HOME/kelvo/registry.db, the machine hive in
// $KELVO_MACHINE_DIR/registry.db (default /etc/kelvo; read-only when its folder is not
// writable). Key and value names compare case-insensitively and keep their spelling; key
// paths use '\' as their separator. Strings are stored as UTF-16LE with their terminator;
// wide callers see wchar_t text and sizes, narrow callers UTF-8 text and sizes.
// Every call returns a Windows error code (ERROR_SUCCESS on success).
#pragma once

#include "platform/win/errors.h"
#include "platform/win/export.h"
#include "platform/win/types.h"

using REGSAM = DWORD;
using LSTATUS = LONG;
using PHKEY = HKEY*;

struct SECURITY_ATTRIBUTES;
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;

// The predefined keys, with the sign-extended values Windows gives them.
#define KP_PREDEFINED_KEY(value) (reinterpret_cast<HKEY>(static_cast<intptr_t>(static_cast<LONG>(value))))
#define HKEY_CLASSES_ROOT KP_PREDEFINED_KEY(0x80000000u)
#define HKEY_CURRENT_USER KP_PREDEFINED_KEY(0x80000001u)
#define HKEY_LOCAL_MACHINE KP_PREDEFINED_KEY(0x80000002u)

// Value types.
constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_LITTLE_ENDIAN = 4;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;
constexpr DWORD REG_QWORD_LITTLE_ENDIAN = 11;

// Access rights of a key handle. The WOW64 view flags are accepted and ignored: there is one view.
constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_NOTIFY = 0x0010;
constexpr REGSAM KEY_CREATE_LINK = 0x0020;
constexpr REGSAM KEY_WOW64_64KEY = 0x0100;
constexpr REGSAM KEY_WOW64_32KEY = 0x0200;
constexpr REGSAM KEY_READ = 0x00020019;
constexpr REGSAM KEY_WRITE = 0x00020006;
constexpr REGSAM KEY_EXECUTE = KEY_READ;
constexpr REGSAM KEY_ALL_ACCESS = 0x000F003F;

// Options of RegCreateKeyEx; every key is kept on disk.
constexpr DWORD REG_OPTION_RESERVED = 0;
constexpr DWORD REG_OPTION_NON_VOLATILE = 0;

// Dispositions that RegCreateKeyEx reports.
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

// A null or empty subkey opens a new handle to hKey itself.
extern "C" KPLATFORM_API LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                               PHKEY phkResult);
extern "C" KPLATFORM_API LSTATUS RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions, REGSAM samDesired,
                                               PHKEY phkResult);

// Opens the key, creating it and every missing key above it. lpClass and lpSecurityAttributes
// are accepted and not kept.
extern "C" KPLATFORM_API LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved, LPWSTR lpClass,
                                                 DWORD dwOptions, REGSAM samDesired,
                                                 LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                                 DWORD* lpdwDisposition);
extern "C" KPLATFORM_API LSTATUS RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                                                 DWORD dwOptions, REGSAM samDesired,
                                                 LPSECURITY_ATTRIBUTES lpSecurityAttributes, PHKEY phkResult,
                                                 DWORD* lpdwDisposition);

extern "C" KPLATFORM_API LSTATUS RegCloseKey(HKEY hKey);

// A null or empty name is the key's default value. A null lpData asks for the size only;
// too small a buffer answers ERROR_MORE_DATA with the needed size in *lpcbData.
extern "C" KPLATFORM_API LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD* lpReserved, DWORD* lpType,
                                                  BYTE* lpData, DWORD* lpcbData);
extern "C" KPLATFORM_API LSTATUS RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, DWORD* lpReserved, DWORD* lpType,
                                                  BYTE* lpData, DWORD* lpcbData);

// String data that lacks its terminator (or a string list its closing empty string) is
// stored with it.
extern "C" KPLATFORM_API LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved, DWORD dwType,
                                                const BYTE* lpData, DWORD cbData);
extern "C" KPLATFORM_API LSTATUS RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved, DWORD dwType,
                                                const BYTE* lpData, DWORD cbData);

extern "C" KPLATFORM_API LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
extern "C" KPLATFORM_API LSTATUS RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);

// Deletes a key that has no subkeys (ERROR_ACCESS_DENIED otherwise), with its values.
// An empty subkey deletes hKey itself.
extern "C" KPLATFORM_API LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
extern "C" KPLATFORM_API LSTATUS RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);

// Deletes the subkey with everything below it; a null subkey empties hKey and keeps it.
extern "C" KPLATFORM_API LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);
extern "C" KPLATFORM_API LSTATUS RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey);

// Subkeys and values are enumerated in a stable order (by case-folded name), so that a
// caller can delete while it enumerates index 0. Name lengths are in characters: *lpcchName
// holds the buffer size with the terminator and receives the length without it.
extern "C" KPLATFORM_API LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName,
                                               DWORD* lpReserved, LPWSTR lpClass, DWORD* lpcchClass,
                                               FILETIME* lpftLastWriteTime);
extern "C" KPLATFORM_API LSTATUS RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD* lpcchName,
                                               DWORD* lpReserved, LPSTR lpClass, DWORD* lpcchClass,
                                               FILETIME* lpftLastWriteTime);
extern "C" KPLATFORM_API LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, DWORD* lpcchValueName,
                                               DWORD* lpReserved, DWORD* lpType, BYTE* lpData, DWORD* lpcbData);
extern "C" KPLATFORM_API LSTATUS RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName, DWORD* lpcchValueName,
                                               DWORD* lpReserved, DWORD* lpType, BYTE* lpData, DWORD* lpcbData);

// Counts and the longest name (characters, without terminator) and data (bytes, as a wide
// caller receives it) among the subkeys and values of the key. Keys have no class and no
// security descriptor here: both sizes are 0.
extern "C" KPLATFORM_API LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, DWORD* lpcchClass, DWORD* lpReserved,
                                                  DWORD* lpcSubKeys, DWORD* lpcbMaxSubKeyLen, DWORD* lpcbMaxClassLen,
                                                  DWORD* lpcValues, DWORD* lpcbMaxValueNameLen, DWORD* lpcbMaxValueLen,
                                                  DWORD* lpcbSecurityDescriptor, FILETIME* lpftLastWriteTime);

#include <string>
#include <vector>

namespace kp {

// One value to set: the key's path below the handle's key (created when missing), the value's
// name, type and data as a wide caller gives it.
struct RegistryValueWrite {
  std::wstring key;
  std::wstring name;
  DWORD type = REG_NONE;
  std::vector<BYTE> data;
};

// What ReadRegistryValue found.
struct RegistryValueRead {
  size_t opened = 0;  // how many of the paths were opened
  DWORD type = REG_NONE;
  std::string data;  // the value's data as RegQueryValueExW (wide) or RegQueryValueExA hands it over
};

// Opens each path below the key the one before it opened, as RegOpenKeyEx does, and queries
// the named value of the last key, all in one read of the hive: what another process wrote
// before the call is seen, and nothing between the steps can change what they find. Answers
// the first failing step's result (the open's, or the query's); read->opened tells which step
// it was. With no paths the value is queried on the key itself, which needs KEY_QUERY_VALUE.
KPLATFORM_API LSTATUS ReadRegistryValue(HKEY key, const std::vector<std::wstring>& paths, const std::wstring& name,
                                        bool wide, RegistryValueRead* read) noexcept;

// Creates the keys and sets the values in one transaction of the hive: either every value is
// written or, when one fails, none is and the hive stays as it was.
KPLATFORM_API LSTATUS SetRegistryValuesTogether(HKEY key, const std::vector<RegistryValueWrite>& writes);

// Deletes the keys below the handle's key, each with everything below it (a key that does not
// exist is passed over), then creates the keys and sets the values, all in one transaction of
// the hive: a failure, or a crash, at any step leaves the hive as it was.
KPLATFORM_API LSTATUS ReplaceRegistryKeysTogether(HKEY key, const std::vector<std::wstring>& deletions,
                                                  const std::vector<RegistryValueWrite>& writes);

class RegistryHive;

// While a batch lives, the registry calls its thread makes on the key's hive run in one
// database transaction, and other threads' calls on that hive wait for it to end: many small
// reads or writes then cost one transaction instead of one each. Every call answers as it
// would alone. In a write batch a call that fails undoes only its own changes, and the others
// reach the hive when the batch ends (End tells whether they did); in a read batch the reads
// see one state, and a write commits at once. A batch that cannot start, or one inside another
// batch of the same hive, changes nothing: each call then runs on its own.
class KPLATFORM_API RegistryBatch {
 public:
  enum class Kind { kRead, kWrite };

  RegistryBatch(HKEY key, Kind kind) noexcept;
  ~RegistryBatch() { End(); }
  RegistryBatch(const RegistryBatch&) = delete;
  RegistryBatch& operator=(const RegistryBatch&) = delete;

  // Ends the batch; ERROR_SUCCESS unless committing its writes failed. Later calls do nothing.
  LSTATUS End() noexcept;

 private:
  RegistryHive* hive_ = nullptr;
};

}  // namespace kp
