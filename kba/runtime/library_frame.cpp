// SPDX-License-Identifier: GPL-3.0-or-later
// Reference-counted start and stop of the support library, its class factory entry points
// and its module lock count.
#include "kba/runtime/library_frame.h"

#include <cstdlib>
#include <new>

#include "kba/kim/kim_init.h"
#include "kba/media/knl_library.h"
#include "kba/media/shell_change_reports.h"
#include "kba/media/kvl_library.h"
#include "kba/registry.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/runtime/components/dll_class_factory.h"
#include "kba/runtime/debug_log.h"
#include "kba/runtime/last_error.h"
#include "kba/runtime/resource_modules.h"
#include "kba/tie/lookup_tables.h"
#include "kba/tie/size_config.h"
#include "kba/vector/document/document_object.h"
#include "kba/vector/engine/global_object.h"
#include "kba/vector/engine/module_objects.h"
#include "kba/vector/objects/standard_shapes.h"
#include "kba/vector/objects/table_object.h"
#include "kba/vector/styles/font_manager.h"
#include "kba/vector/styles/style_kinds.h"
#include "kba/vector/tools/std_tools_plugin.h"
#include "kba/vector/engine/engine_state.h"
#include "platform/com/com.h"
#include "platform/com/hresult.h"
#include "platform/shell/change_notify.h"
#include "platform/ui/user_stubs.h"
#include "platform/win/module.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"

namespace {

// Start and stop run on the program's main thread, so the count needs no lock.
int32_t g_start_count = 0;
HMODULE g_resource_module = nullptr;
// Changed with interlocked calls, as locks may be taken and released on different threads.
volatile LONG g_module_locks = 0;

constexpr const char kPreferences[] = "Preferences";

// Written after each major step of the stop, so the last line in the log shows how far it got.
void ShutdownLine(const wchar_t* text) { Kba::DebugLogPrintW(Kba::DltAppShutdown, text); }

// Two registry preferences steer this step: one skips OleUninitialize altogether, the other delays
// it by a number of milliseconds, with 0 meaning no delay.
void UninitializeOle() {
  if (KbaLoadRegBOOL(kPreferences, "KbaTerm_DisableOleUninitialize", 0, 0)) {
    ShutdownLine(L"Kba::KbaDone - OleUninitialize skipped\n");
    return;
  }
  const int sleep_ms = KbaLoadRegInt(kPreferences, "KbaTerm_SleepBeforeOleUninitialize", 0, 0, 0, 0);
  if (sleep_ms != 0) Sleep(static_cast<DWORD>(sleep_ms));
  OleUninitialize();
  ShutdownLine(L"Kba::KbaDone - after OleUninitialize\n");
}

}  // namespace

// Only the call that raises the count from 0 to 1 does the work. Later calls just add to the
// count, so each needs a KbaDone of its own.
void KbaInit() {
  if (++g_start_count != 1) return;
  // This handle carries no reference of its own, so KbaDone has nothing to free for it.
  HMODULE self = GetModuleHandleW(L"KBA.DLL");
  KvdClearGlobalState();
  resInitFromModule(self);
  resLoadModule("KBARes", &g_resource_module);
  KgiSetModuleHandle(self);
  KgiInitialize();
  KvdRegisterFontClasses(true);
  KvdRegisterModuleClasses(true);
  KvdRegisterStyleClasses(true);
  KvdRegisterShapeClasses(true);
  KvdRegisterTableClass(true);
  KvdRegisterStdToolsPlugIn(true);
  KvdRegisterGlobalClasses(true);
  KvdRegisterDocumentClasses(true);
  KbaOpenDebugLog();
  // OLE is left alone when a top-level window with this class and title already exists.
  if (!FindWindowW(L"TaskbarNotifierClass", L"DAP Message Center")) OleInitialize(nullptr);
  KbaErrorInit();
  kp::shell::SetChangeNotifySink(&KluJournalPostShellChange);
  KIMInit();
  KVLInit();
  KNLInit();
}

// Only the call that brings the count back to 0 stops the library; with two starts, the first call
// here just lowers the count to 1. A call without a start is ignored. The subsystems and class
// registrations are undone in the reverse of their order in KbaInit.
void KbaDone() {
  if (g_start_count == 0) return;
  if (--g_start_count > 0) return;
  KvlFreeGhostscriptPath();
  ShutdownLine(L"Kba::KbaDone - begin\n");
  KNLDone();
  ShutdownLine(L"Kba::KbaDone - after KNLDone\n");
  KVLDone();
  ShutdownLine(L"Kba::KbaDone - after KVLDone\n");
  KIMDone();
  ShutdownLine(L"Kba::KbaDone - after KIMDone\n");
  kp::shell::SetChangeNotifySink(nullptr);
  KbaErrorDone();
  ShutdownLine(L"Kba::KbaDone - after KbaErrorDone\n");
  UninitializeOle();
  ShutdownLine(L"Kba::KbaDone - end\n");
  // The log closes only after the last shutdown line; the steps below write none.
  KbaCloseDebugLog();
  KvdRegisterDocumentClasses(false);
  KvdRegisterGlobalClasses(false);
  KvdRegisterStdToolsPlugIn(false);
  KvdRegisterTableClass(false);
  KvdRegisterShapeClasses(false);
  KvdRegisterStyleClasses(false);
  KvdRegisterModuleClasses(false);
  KvdRegisterFontClasses(false);
  KgiUninitialize();
  resFreeModule(g_resource_module);
  // Cleared so that KbaGetResourceModule answers null after the stop instead of a freed module.
  g_resource_module = nullptr;
  CTIESizeConfig::FreeTables();
  STIELookupTables::Free();
  // This comes last because TerminateProcess ends the process at once, without running static
  // destructors or exit handlers.
  if (KbaLoadRegBOOL(kPreferences, "KbaTerm_KbaDoneTerminateProcess", 0, 0))
    TerminateProcess(GetCurrentProcess(), 0);
}

HMODULE KbaGetResourceModule() { return g_resource_module; }

// Each raise needs a matching lower, or DllCanUnloadNow keeps answering S_FALSE.
void KbaLockModule(bool lock) {
  if (lock) InterlockedIncrement(&g_module_locks);
  else InterlockedDecrement(&g_module_locks);
}

HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Only the class factory interface is served. The output is already null here, so a refused
  // request leaves no stray pointer with the caller.
  if (!IsEqualIID(iid, IID_IClassFactory)) return E_FAIL;
  auto* factory = new (std::nothrow) CDllClassFactory(clsid);
  if (!factory) return E_OUTOFMEMORY;
  const HRESULT result = factory->QueryInterface(iid, out);
  // After a failed query the caller holds no reference that could release the factory, so it is
  // deleted directly.
  if (FAILED(result)) delete factory;
  return result;
}

// Both counts must be 0 for S_OK: with no locks but two live objects the answer is S_FALSE.
HRESULT DllCanUnloadNow() { return g_module_locks != 0 || KbaLiveObjectCount() != 0 ? S_FALSE : S_OK; }
