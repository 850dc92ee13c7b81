// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/runtime/last_error.h"

#include "platform/win/tls.h"

namespace {
// Keeps one 32-bit code per thread in a TLS slot that KbaErrorInit allocates and KbaErrorDone
// frees; the out-of-indexes value marks the time without a slot.
DWORD g_error_slot = TLS_OUT_OF_INDEXES;
}

void KbaErrorInit() { g_error_slot = TlsAlloc(); }

void KbaErrorDone() {
  TlsFree(g_error_slot);
  g_error_slot = TLS_OUT_OF_INDEXES;
}

bool KbaSetLastError(int32_t code) {
  // Stored sign-extended in the pointer-sized slot value.
  return TlsSetValue(g_error_slot, reinterpret_cast<void*>(static_cast<intptr_t>(code))) != FALSE;
}

int32_t KbaGetLastError() {
  if (g_error_slot == TLS_OUT_OF_INDEXES) return 0;
  // A thread that stored nothing reads null, hence 0.
  return static_cast<int32_t>(reinterpret_cast<intptr_t>(TlsGetValue(g_error_slot)));
}
