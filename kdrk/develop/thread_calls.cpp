// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/thread_calls.h"

namespace kdrk {
namespace {

LRESULT RunConverterCalls(int code, WPARAM wParam, LPARAM lParam) { return Calls().HookMessage(code, wParam, lParam); }

}  // namespace

Kba::CallService& Calls() {
  // Lives as long as the process, so calls made while the service is stopped find no thread.
  static Kba::CallService service;
  return service;
}

bool StartCalls() { return Calls().Start(RunConverterCalls) == 1; }

void StopCalls() { Calls().Stop(); }

}  // namespace kdrk
