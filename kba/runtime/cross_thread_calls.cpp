// SPDX-License-Identifier: GPL-3.0-or-later
// The support library's cross-thread call service: one object of Kba::CallService behind the
// exported functions.
#include "kba/runtime/cross_thread_calls.h"

#include <optional>

#include "kba/call_service.h"
#include "kba/thread_calls.h"

namespace {

// The lock and the thread list live as long as the process, so calls made while the service
// is stopped find no thread instead of touching a deleted lock.
Kba::CallService& Service() {
  static Kba::CallService service;
  return service;
}

// Runs on the main thread for every message its loops retrieve.
LRESULT WakeUpHook(int code, WPARAM wParam, LPARAM lParam) { return Service().HookMessage(code, wParam, lParam); }

}  // namespace

int tcInit() { return Service().Start(WakeUpHook); }

int tcDone() {
  Service().Stop();
  return 1;
}

int tcAttachThread() { return Service().Attach() ? 1 : 0; }

int tcDetachThread() { return Service().Detach() ? 1 : 0; }

int tcAsyncCall(DWORD thread_id, TcCallProc proc, void* first, void* second) {
  return Service().AsyncCall(thread_id, proc, first, second) ? 1 : 0;
}

int tcSyncCall(DWORD thread_id, TcCallProc proc, int* result, void* first, void* second) {
  return Service().SyncCall(thread_id, proc, result, first, second) ? 1 : 0;
}

int tcWaitForCall(DWORD milliseconds) { return Service().WaitForCall(milliseconds); }

int tcCallAvaiable(int wait) { return Service().WaitForCall(wait ? INFINITE : 0); }

void tcProcessCalls(int wait) { Service().ProcessCalls(wait); }

void tcBreakPC() { Service().RequestBreak(); }

int tcWaitForObjectAndProcessCalls(HANDLE handle) {
  Service().WaitForObject(handle, std::nullopt);
  return 0;
}

int tcWaitForObjectAndProcessCallsTimeOut(HANDLE handle, DWORD milliseconds) {
  return Service().WaitForObject(handle, milliseconds) ? 1 : 0;
}
