// SPDX-License-Identifier: GPL-3.0-or-later
// The steps of the engine's start, each with the stop that undoes it. The first KvdInit runs
// them in order; a failing step has the completed ones undone backwards, and the start count
// lowered again. The last KvdDone undoes every step backwards. Each step is written to the
// debug log as it starts and as it is undone.
#include <array>

#include "kba/components.h"
#include "kba/debug_log.h"
#include "kba/orv_global.h"
#include "kba/resource_modules.h"
#include "kba/runtime.h"
#include "kba/thread_calls.h"
#include "kba/tool_events.h"
#include "kba/vector/engine/clipboard_viewer.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/render/paint.h"
#include "kba/vector/engine/engine_state.h"
#include "kba/vector/engine/filter_registry.h"
#include "kba/vector/engine/stock_objects.h"
#include "kba/vector/model/units.h"
#include "kba/font_style.h"
#include "kba/vector/styles/command_provider.h"
#include "kba/vector/styles/font_manager.h"
#include "kba/vector/styles/tool_plugins.h"
#include "kba/vector/styles/tools_menu.h"
#include "platform/com/hresult.h"
#include "platform/ui/ole.h"
#include "platform/win/module.h"
#include "platform/win/process.h"
#include "platform/win/resource.h"
#include "platform/win/tls.h"

namespace {

constexpr uint32_t kRedrawQuality = 6;

struct StartStep {
  const wchar_t* name;
  HRESULT (*start)(uint32_t thread_flags);
  long (*stop)();  // S_OK, or the thread attachment's answer
};

HRESULT StartComponents(uint32_t) { return KgiInitialize(); }
long StopComponents() {
  KgiUninitialize();
  return S_OK;
}

// Floating-point exceptions are masked on every engine thread, so none reaches the support
// library's fault handler, which stands for the engine's exception filter; it stays installed
// for the process.
HRESULT StartFaultHandler(uint32_t) {
  Kba::ErInstallFaultHandler();
  KvdEngineState& engine = g_kvd_engine;
  engine.ui_manager = nullptr;
  KvdForgetDocuments();
  engine.redraw_quality = kRedrawQuality;
  engine.main_thread = GetCurrentThreadId();
  return S_OK;
}
long StopFaultHandler() {
  KvdForgetDocuments();
  g_kvd_engine.main_thread = 0;
  return S_OK;
}

HRESULT StartLanguageModule(uint32_t) {
  return SUCCEEDED(resLoadModule("KBARes", &g_kvd_engine.resource_module)) && g_kvd_engine.resource_module ? S_OK
                                                                                                         : E_FAIL;
}
long StopLanguageModule() {
  resFreeModule(g_kvd_engine.resource_module);
  g_kvd_engine.resource_module = nullptr;
  return S_OK;
}

// The support library's own module, found from an address of its code.
HRESULT StartOwnModule(uint32_t) {
  g_kvd_engine.kba_module = kp::ModuleOfAddress(reinterpret_cast<const void*>(&KvdInit));
  return g_kvd_engine.kba_module ? S_OK : E_FAIL;
}
long StopOwnModule() {
  g_kvd_engine.kba_module = nullptr;
  return S_OK;
}

HRESULT StartClipboardViewer(uint32_t) { return KvdJoinClipboardChain() ? S_OK : E_OUTOFMEMORY; }
long StopClipboardViewer() {
  KvdLeaveClipboardChain();
  return S_OK;
}

HRESULT StartThreadService(uint32_t) {
  g_kvd_engine.dc_slot = TlsAlloc();
  if (g_kvd_engine.dc_slot == TLS_OUT_OF_INDEXES) return E_OUTOFMEMORY;
  if (tcInit()) return S_OK;
  TlsFree(g_kvd_engine.dc_slot);
  g_kvd_engine.dc_slot = TLS_OUT_OF_INDEXES;
  return E_OUTOFMEMORY;
}
long StopThreadService() {
  tcDone();
  TlsFree(g_kvd_engine.dc_slot);
  g_kvd_engine.dc_slot = TLS_OUT_OF_INDEXES;
  return S_OK;
}

HRESULT StartMainThread(uint32_t thread_flags) { return KvdThreadInit(thread_flags); }
long StopMainThread() { return KvdThreadDone(); }

// The modifier keys are followed on the main thread for the interactive tools.
HRESULT StartToolHooks(uint32_t) { return KvdInstallToolHooks(); }
long StopToolHooks() {
  KvdRemoveToolHooks();
  return S_OK;
}

// The command providers and the tools menu of the description files beside the library, with
// the engine's own provider class.
HRESULT StartToolDescriptions(uint32_t) {
  KvdRegisterCommandProviderClass(true);
  return KvdLoadToolDescriptions();
}
long StopToolDescriptions() {
  KvdFreeToolTables();
  KvdRegisterCommandProviderClass(false);
  return S_OK;
}

// The short texts of the document model; a missing one stays empty.
HRESULT StartTexts(uint32_t) {
  for (uint32_t id = kKvdFirstStartText; id <= kKvdLastStartText; ++id) {
    char* text = g_kvd_engine.start_texts[id - kKvdFirstStartText];
    if (LoadStringA(g_kvd_engine.resource_module, id, text, sizeof g_kvd_engine.start_texts[0]) <= 0) text[0] = '\0';
  }
  return S_OK;
}
long StopTexts() {
  for (char* text : g_kvd_engine.start_texts) text[0] = '\0';
  return S_OK;
}

// The stock objects whose classes the engine has: the font manager with its TrueType font
// driver, the unit manager, which must initialise, and the character cache. Their release and
// that of every other cached object, and of the UI manager, come with the stop.
HRESULT StartStockObjects(uint32_t) {
  auto* font_manager = static_cast<IOrvFontManager*>(KvdGetStockClassObject(CLSID_OrvFontManager, IID_IOrvFontManager, 1));
  if (!font_manager) return E_OUTOFMEMORY;
  // The installed faces come through the TrueType font driver; a manager without it lists none.
  font_manager->AddDriver(CLSID_TTFontDriver);
  font_manager->Release();
  auto* units = static_cast<IOrvUnitManager*>(KvdGetStockClassObject(CLSID_OrvUnitManager, IID_IOrvUnitManager, 1));
  if (!units) return E_OUTOFMEMORY;
  const HRESULT initialised = units->Init();
  units->Release();
  if (FAILED(initialised)) return E_OUTOFMEMORY;
  IUnknown* char_cache = KvdGetStockClassObject(CLSID_CharCache, IID_IOrvCharCache, 1);
  if (!char_cache) return E_OUTOFMEMORY;
  char_cache->Release();
  return S_OK;
}
long StopStockObjects() {
  KvdFreeStockObjects();
  if (IUnknown* manager = g_kvd_engine.ui_manager) manager->Release();
  g_kvd_engine.ui_manager = nullptr;
  return S_OK;
}

// The global object, a stock object, registers the main thread for its event listeners and
// makes the transport document; the stop lets the transport document and the import and export
// filters go and leaves it before the stock objects go.
HRESULT StartGlobalObject(uint32_t) {
  auto* global = static_cast<IOrvGlobal*>(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, 1));
  if (!global) return E_OUTOFMEMORY;
  HRESULT result = global->EnterThread();
  // The transport document, through which records travel between documents and files. Its
  // selection's quiet mode comes with the selection of the editor.
  if (SUCCEEDED(result)) result = global->CreateDocument(&g_kvd_engine.transport_document, 0, 0);
  if (FAILED(result)) global->LeaveThread();
  global->Release();
  return result;
}
long StopGlobalObject() {
  if (IUnknown* transport = g_kvd_engine.transport_document) transport->Release();
  g_kvd_engine.transport_document = nullptr;
  KvdUnregisterFilters();
  if (auto* global = static_cast<IOrvGlobal*>(KvdGetStockClassObject(CLSID_OrvGlobal, IID_IOrvGlobal, 0))) {
    global->LeaveThread();
    global->Release();
  }
  return S_OK;
}

// The tool plug-ins are given the global object when they start and when they stop.
HRESULT StartToolPlugins(uint32_t) { return KvdLoadToolPlugins(); }
long StopToolPlugins() {
  KvdUnloadToolPlugins();
  return S_OK;
}

constexpr std::array<StartStep, 10> kSteps{{
    {L"component engine", StartComponents, StopComponents},
    {L"fault handler", StartFaultHandler, StopFaultHandler},
    {L"language module", StartLanguageModule, StopLanguageModule},
    {L"own module", StartOwnModule, StopOwnModule},
    {L"clipboard viewer", StartClipboardViewer, StopClipboardViewer},
    {L"thread service", StartThreadService, StopThreadService},
    {L"main thread", StartMainThread, StopMainThread},
    {L"tool hooks", StartToolHooks, StopToolHooks},
    {L"tool descriptions", StartToolDescriptions, StopToolDescriptions},
    {L"document texts", StartTexts, StopTexts},
}};
constexpr std::array<StartStep, 3> kLastSteps{{
    {L"stock objects", StartStockObjects, StopStockObjects},
    {L"global object", StartGlobalObject, StopGlobalObject},
    {L"tool plug-ins", StartToolPlugins, StopToolPlugins},
}};

const StartStep& Step(uint32_t index) {
  if (index < kSteps.size()) return kSteps[index];
  return kLastSteps[index - kSteps.size()];
}
constexpr uint32_t kStepCount = kSteps.size() + kLastSteps.size();

// Undoes the steps in effect backwards; answers what undoing the main thread's attachment did.
long UndoSteps() {
  long result = S_OK;
  while (g_kvd_engine.steps_done > 0) {
    const StartStep& step = Step(--g_kvd_engine.steps_done);
    Kba::DebugLogPrintFW(Kba::DltAppShutdown, L"Kvd::KvdDone - %ls\n", step.name);
    const long stopped = step.stop();
    if (stopped != S_OK) result = stopped;
  }
  return result;
}

}  // namespace

long KvdInit(uint32_t thread_flags, void*, int32_t* message) {
  KvdSetFloatingPointControl();
  if (message) *message = 0;
  KvdEngineState& engine = g_kvd_engine;
  if (engine.start_count++ != 0) return S_FALSE;
  for (engine.steps_done = 0; engine.steps_done < kStepCount; ++engine.steps_done) {
    const StartStep& step = Step(engine.steps_done);
    Kba::DebugLogPrintFW(Kba::DltStartUp, L"Kvd::KvdInit - %ls\n", step.name);
    const HRESULT result = step.start(thread_flags);
    if (FAILED(result)) {
      Kba::DebugLogPrintFW(Kba::DltStartUp, L"Kvd::KvdInit - %ls failed (0x%08X)\n", step.name,
                           static_cast<unsigned>(result));
      UndoSteps();
      engine.start_count = 0;
      return result;
    }
  }
  // The documents' views on windows are this module's.
  KvdRegisterPaintViews();
  return S_OK;
}

long KvdDone(uint32_t flags) {
  KvdEngineState& engine = g_kvd_engine;
  if (engine.start_count == 0) return E_UNEXPECTED;
  if (--engine.start_count != 0) return S_FALSE;
  if (flags & kKvdDoneFlushClipboard) OleFlushClipboard();
  return UndoSteps();
}
