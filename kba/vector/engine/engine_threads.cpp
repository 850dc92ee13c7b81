// SPDX-License-Identifier: GPL-3.0-or-later
// Threads of the page engine: their floating-point set-up, attachment to the cross-thread
// call service and cached screen device contexts, and the engine's small process-wide values.
#include <cfenv>

#include "kba/thread_calls.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/engine_state.h"
#include "platform/com/hresult.h"
#include "platform/ui/user.h"
#include "platform/win/tls.h"

namespace {

bool HaveSlot() { return g_kvd_engine.dc_slot != TLS_OUT_OF_INDEXES; }

HDC CachedScreenDC() { return HaveSlot() ? static_cast<HDC>(TlsGetValue(g_kvd_engine.dc_slot)) : nullptr; }

// Keeps the thread's device context while the engine runs (else only the caller has it).
void Cache(HDC dc) {
  if (HaveSlot()) TlsSetValue(g_kvd_engine.dc_slot, dc);
}

}  // namespace

void KvdSetFloatingPointControl() {
  std::fenv_t previous;
  std::feholdexcept(&previous);
}

long KvdThreadInit(uint32_t flags) {
  KvdSetFloatingPointControl();
  if ((flags & kKvdThreadScreenDC) && !CachedScreenDC()) {
    const HDC dc = GetDC(nullptr);
    if (!dc) return E_OUTOFMEMORY;
    Cache(dc);
  }
  return tcAttachThread() ? S_OK : E_OUTOFMEMORY;
}

long KvdThreadDone() {
  if (!tcDetachThread()) return S_FALSE;
  if (const HDC dc = CachedScreenDC()) {
    ReleaseDC(nullptr, dc);
    Cache(nullptr);
  }
  return S_OK;
}

HDC KvdGetThreadScreenDC() {
  if (const HDC dc = CachedScreenDC()) return dc;
  const HDC dc = GetDC(nullptr);
  if (dc) Cache(dc);
  return dc;
}

HINSTANCE KvdGetResourceInstExt() { return g_kvd_engine.resource_module; }

void KvdSetMainframeHwnd(HWND hwnd) { g_kvd_engine.mainframe = hwnd; }

HWND KvdGetMainframeHwndExt() { return g_kvd_engine.mainframe; }

const char* KvdGetAppModuleName() { return "KPEN5.EXE"; }

int KvdIsOrvaneRunning() { return 0; }

int KvdIsDrawingProgramHost() { return KvdIsOrvaneRunning(); }

const char* KvdGetStartText(uint32_t id) {
  if (id < kKvdFirstStartText || id > kKvdLastStartText) return nullptr;
  return g_kvd_engine.start_texts[id - kKvdFirstStartText];
}

void KvdProcessIncomingCalls() { tcProcessCalls(0); }
