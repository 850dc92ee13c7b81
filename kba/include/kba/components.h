// SPDX-License-Identifier: GPL-3.0-or-later
// The component engine: components served by the suite's own libraries, described in ".idc"
// files beside the support library, created by class identifier without a system registry.
// A class that no description names, or whose described library fails, goes to the system's
// COM calls, whose answer the caller then sees.
#pragma once

#include <cstdint>

#include "kba/export.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/win/types.h"

// Reference-counted start and stop: the first start reads the descriptions.
extern "C" KBA_API HRESULT KgiInitialize();
extern "C" KBA_API HRESULT KgiUninitialize();
extern "C" KBA_API HRESULT KgiCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
extern "C" KBA_API HRESULT KgiGetClassFactory(REFCLSID clsid, DWORD context, REFIID iid, void** out);
// Unloads the loaded component libraries whose DllCanUnloadNow answers S_OK.
extern "C" KBA_API void KgiFreeUnusedLibraries();
extern "C" KBA_API HRESULT KgiDllCanUnloadNow();
extern "C" KBA_API HRESULT KgiLockThisServer(BOOL lock);

// The engine's entry points as a table that crosses module boundaries.
struct KgiInterface {
  uint32_t size;      // 72, set by the caller
  uint32_t reserved;  // 0, set by the caller
  BOOL (*get_interface)(KgiInterface* table);
  HRESULT (*initialize)();
  HRESULT (*uninitialize)();
  HRESULT (*create_instance)(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, void** out);
  HRESULT (*get_class_factory)(REFCLSID clsid, DWORD context, REFIID iid, void** out);
  void (*free_unused_libraries)();
  HRESULT (*dll_can_unload_now)();
  HRESULT (*lock_this_server)(BOOL lock);
};
static_assert(sizeof(KgiInterface) == 72 && offsetof(KgiInterface, get_interface) == 8 &&
              offsetof(KgiInterface, lock_this_server) == 64);

// Fills the table: 1; 0 for a null table, a size other than 72 or a non-zero second field.
extern "C" KBA_API BOOL KgiGetInterface(KgiInterface* table);
