// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/styles/command_provider.h"

#include <strings.h>

#include <array>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "kba/runtime/components/component_engine.h"
#include "platform/win/module.h"

namespace {

constexpr size_t kMaxParameters = 5;

// The parameters a pattern such as "%d%i4%s3" asks for, with their kinds.
struct CallParameters {
  std::array<intptr_t, kMaxParameters> values{};
  std::string kinds;
};

// Reads the pattern against the command's arguments; E_INVALIDARG for a sixth parameter, a
// kind letter before the first "%", an argument number out of range, or a parameter given no
// value.
HRESULT ParsePattern(const char* pattern, const char* const* arguments, uint32_t count, void* a, void* b,
                     CallParameters* parameters) {
  int current = -1;
  for (const char* at = pattern; *at; ++at) {
    const char letter = static_cast<char>(*at | 0x20);
    if (*at == '%') {
      if (++current >= static_cast<int>(kMaxParameters)) return E_INVALIDARG;
      parameters->kinds.push_back('\0');
      continue;
    }
    if (letter != 'd' && letter != 'v' && letter != 'i' && letter != 's') continue;
    if (current < 0) return E_INVALIDARG;
    intptr_t& value = parameters->values[current];
    if (letter == 'd' || letter == 'v') {
      value = reinterpret_cast<intptr_t>(letter == 'd' ? a : b);
    } else {
      const char digit = at[1];
      if (digit < '0' || digit > '9' || static_cast<uint32_t>(digit - '0') >= count) return E_INVALIDARG;
      const char* argument = arguments[digit - '0'];
      value = letter == 'i' ? static_cast<intptr_t>(atoi(argument)) : reinterpret_cast<intptr_t>(argument);
      ++at;
    }
    parameters->kinds[current] = letter;
  }
  if (parameters->kinds.find('\0') != std::string::npos) return E_INVALIDARG;
  return S_OK;
}

// The library's resolved path when it lies directly in the trusted folder, else empty.
std::string TrustedLibrary(const std::string& name, const std::string& folder) {
  const std::string candidate = name[0] == '/' ? name : folder + name;
  char resolved[PATH_MAX];
  if (!realpath(candidate.c_str(), resolved)) return {};
  const std::string path(resolved);
  const size_t slash = path.find_last_of('/');
  if (path.compare(0, slash + 1, folder) != 0 || slash + 1 != folder.size()) return {};
  return path;
}

const KvdCallProcFunction* Listed(const KvdCallProcPolicy& policy, const std::string& library, const char* function) {
  for (const KvdCallProcFunction& listed : policy.functions) {
    if (listed.library == library && listed.function == function) return &listed;
  }
  return nullptr;
}

HRESULT Call(FARPROC function, const CallParameters& parameters) {
  using P = intptr_t;
  const auto& v = parameters.values;
  intptr_t answer = 0;
  switch (parameters.kinds.size()) {
    case 0: answer = reinterpret_cast<P (*)()>(function)(); break;
    case 1: answer = reinterpret_cast<P (*)(P)>(function)(v[0]); break;
    case 2: answer = reinterpret_cast<P (*)(P, P)>(function)(v[0], v[1]); break;
    case 3: answer = reinterpret_cast<P (*)(P, P, P)>(function)(v[0], v[1], v[2]); break;
    case 4: answer = reinterpret_cast<P (*)(P, P, P, P)>(function)(v[0], v[1], v[2], v[3]); break;
    default: answer = reinterpret_cast<P (*)(P, P, P, P, P)>(function)(v[0], v[1], v[2], v[3], v[4]); break;
  }
  return static_cast<HRESULT>(answer);
}

IUnknown* CreateSuiteProvider() {
  auto* provider = new (std::nothrow) CKvdCommandProvider(KvdSuiteCallProcPolicy());
  if (provider) provider->AddRef();
  return provider;
}

}  // namespace

KvdCallProcPolicy KvdSuiteCallProcPolicy() {
  char module_path[PATH_MAX] = {};
  const HMODULE module = kp::ModuleOfAddress(reinterpret_cast<const void*>(&KvdSuiteCallProcPolicy));
  const DWORD length = GetModuleFileNameA(module, module_path, sizeof module_path);
  char resolved[PATH_MAX];
  if (length == 0 || length >= sizeof module_path || !realpath(module_path, resolved)) return {};
  std::string folder(resolved);
  folder.erase(folder.find_last_of('/') + 1);
  return {folder, {}};
}

HRESULT CKvdCommandProvider::Execute(const char* name, const char* const* arguments, uint32_t count, void* a, void* b) {
  if (strcmp(name, "CallProc") != 0) return S_OK;
  return CallProc(arguments, count, a, b);
}

HRESULT CKvdCommandProvider::CallProc(const char* const* arguments, uint32_t count, void* a, void* b) {
  if (count < 3 || !arguments[0][0] || !arguments[1][0] || !arguments[2][0]) return E_INVALIDARG;
  if (strcasecmp(arguments[1], "KVDAPI") != 0 && strcasecmp(arguments[1], "WINAPI") != 0) return E_INVALIDARG;
  CallParameters parameters;
  if (count > 3) {
    const HRESULT parsed = ParsePattern(arguments[3], arguments, count, a, b, &parameters);
    if (FAILED(parsed)) return parsed;
  }
  if (policy_.folder.empty()) return E_FAIL;
  const std::string path = TrustedLibrary(arguments[0], policy_.folder);
  if (path.empty()) return E_FAIL;
  const KvdCallProcFunction* listed = Listed(policy_, path.substr(policy_.folder.size()), arguments[2]);
  if (!listed || listed->kinds != parameters.kinds) return E_FAIL;
  const HMODULE library = LoadLibraryA(path.c_str());
  if (!library) return E_FAIL;
  const FARPROC function = GetProcAddress(library, arguments[2]);
  const HRESULT result = function ? Call(function, parameters) : E_FAIL;
  FreeLibrary(library);
  return result;
}

void KvdRegisterCommandProviderClass(bool registered) {
  KgiRegisterClass(CLSID_KvdCommandProvider, registered ? &CreateSuiteProvider : nullptr);
}
