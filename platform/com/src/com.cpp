// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/com/com.h"

namespace {

// What this thread has asked of CoInitializeEx and not yet balanced.
struct ThreadInitialization {
  int count = 0;
  DWORD model = COINIT_MULTITHREADED;
};

thread_local ThreadInitialization t_initialization;

constexpr DWORD ConcurrencyModel(DWORD flags) { return flags & COINIT_APARTMENTTHREADED; }

HRESULT AnswerClassNotRegistered(LPVOID* object) {
  if (object == nullptr) {
    return E_POINTER;
  }
  *object = nullptr;
  return REGDB_E_CLASSNOTREG;
}

}  // namespace

HRESULT CoInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

HRESULT CoInitializeEx(LPVOID /*reserved*/, DWORD flags) {
  ThreadInitialization& state = t_initialization;
  const DWORD model = ConcurrencyModel(flags);
  if (state.count == 0) {
    state = {1, model};
    return S_OK;
  }
  if (state.model != model) {
    return RPC_E_CHANGED_MODE;
  }
  ++state.count;
  return S_FALSE;
}

void CoUninitialize() {
  ThreadInitialization& state = t_initialization;
  if (state.count > 0) {
    --state.count;
  }
}

HRESULT OleInitialize(LPVOID reserved) { return CoInitializeEx(reserved, COINIT_APARTMENTTHREADED); }

void OleUninitialize() { CoUninitialize(); }

HRESULT CoCreateInstance(REFCLSID /*clsid*/, LPUNKNOWN /*outer*/, DWORD /*context*/, REFIID /*iid*/,
                         LPVOID* object) {
  return AnswerClassNotRegistered(object);
}

HRESULT CoGetClassObject(REFCLSID /*clsid*/, DWORD /*context*/, LPVOID /*server_info*/, REFIID /*iid*/,
                         LPVOID* object) {
  return AnswerClassNotRegistered(object);
}
