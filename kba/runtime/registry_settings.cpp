// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/registry.h"
#include "platform/win/registry.h"

namespace {

// The caller's root text; the caller keeps it alive (programs pass string constants).
const char* g_root = nullptr;

HKEY Hive(int machine) { return machine ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER; }

// Queries a value into the buffer that holds the default; whatever fits replaces it bytewise.
void QueryInto(HKEY key, const char* name, void* buffer, DWORD size) {
  RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &size);
}

}  // namespace

void KbaSetRegRoot(const char* root) { g_root = root; }

const char* KbaGetRegRoot() { return g_root; }

int KbaIsRegRootSet() { return g_root ? 1 : 0; }

int KbaLoadRegInt(const char* key, const char* name, int def, int min, int max, int machine) {
  if (!g_root) return def;
  HKEY root = nullptr;
  if (RegOpenKeyExA(Hive(machine), g_root, 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, &root) != ERROR_SUCCESS)
    return def;
  int32_t value = def;
  HKEY settings = nullptr;
  if (RegOpenKeyExA(root, key, 0, KEY_READ, &settings) == ERROR_SUCCESS) {
    QueryInto(settings, name, &value, sizeof value);
    RegCloseKey(settings);
  }
  RegCloseKey(root);
  if (min != max) {
    if (value < min) value = min;
    if (value > max) value = max;
  }
  return value;
}

int KbaLoadRegBOOL(const char* key, const char* name, int def, int machine) {
  return KbaLoadRegInt(key, name, def, 0, 0, machine);
}
