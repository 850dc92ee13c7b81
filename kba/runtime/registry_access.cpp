// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/registry_access.h"

#include <vector>

#include "kba/registry.h"
#include "platform/win/text.h"

namespace kba::registry {

HKEY Hive(int machine) { return machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// The open's status is not passed on; callers test the returned holder instead.
RegKey OpenRootForReading(int machine) {
  RegKey root;
  const char* path = KbaGetRegRoot();
  if (path) RegOpenKeyExA(Hive(machine), path, 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, root.Put());
  return root;
}

RegKey CreateRoot(int machine) {
  RegKey root;
  const char* path = KbaGetRegRoot();
  if (path) CreateKey(Hive(machine), path, root.Put());
  return root;
}

std::wstring Wide(const char* text) { return text ? kp::Utf8ToWide(text) : std::wstring(); }

bool IsTextType(DWORD type) { return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ; }

// False sends StoreOrDelete on to its separate create and set steps, so a failure here, even a
// lack of memory, does not end the save.
bool StoreTogether(const std::wstring& key, const std::wstring& name, DWORD type, const void* data, DWORD size,
                   int machine) noexcept {
  const char* root = KbaGetRegRoot();
  if (!root) return false;
  try {
    const auto* bytes = static_cast<const BYTE*>(data);
    // The size counts bytes, not characters, and data must hold that many. Root and key are joined
    // into one path under the hive.
    const kp::RegistryValueWrite write{Wide(root) + L"\\" + key, name, type, std::vector<BYTE>(bytes, bytes + size)};
    return kp::SetRegistryValuesTogether(Hive(machine), {write}) == ERROR_SUCCESS;
  } catch (...) {
    return false;
  }
}

// The flag keeps a null name apart from an empty one, as both leave text_ empty.
AnsiName::AnsiName(const wchar_t* text) : null_(text == nullptr), text_(text ? kp::WideToUtf8(text) : std::string()) {}

}  // namespace kba::registry
