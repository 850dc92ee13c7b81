// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/registry_access.h"

#include "kba/registry.h"
#include "platform/win/text.h"

namespace kba::registry {

HKEY Hive(int machine) { return machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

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

AnsiName::AnsiName(const wchar_t* text) : null_(text == nullptr), text_(text ? kp::WideToUtf8(text) : std::string()) {}

}  // namespace kba::registry
