// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine started as the programs start it: the engine runs while its start object
// lives, and its global object (a stock object) is made once the engine runs. The support
// library must be started before Start and stopped only after Stop.
#pragma once

#include "kba/components.h"
#include "kba/orv_global.h"
#include "platform/com/com.h"

namespace kelvo::test {

class StartedPageEngine {
 public:
  // Whether Start also makes the engine's global object.
  enum class Global { kNone, kMade };

  StartedPageEngine() = default;
  StartedPageEngine(const StartedPageEngine&) = delete;
  StartedPageEngine& operator=(const StartedPageEngine&) = delete;
  ~StartedPageEngine() { Stop(); }

  // Starts the engine, then makes its global object when asked; answers the first failure.
  HRESULT Start(Global global = Global::kNone) {
    void* made = nullptr;
    HRESULT result = KgiCreateInstance(CLSID_CKvdModuleInit, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &made);
    if (FAILED(result)) return result;
    start_ = static_cast<IUnknown*>(made);
    if (global == Global::kNone) return result;
    result = KgiCreateInstance(CLSID_OrvGlobal, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvGlobal, &made);
    if (SUCCEEDED(result)) global_ = static_cast<IOrvGlobal*>(made);
    return result;
  }
  // Lets the global object go, then the start object: the engine stops. Nothing when not started.
  void Stop() {
    if (global_ != nullptr) global_->Release();
    global_ = nullptr;
    if (start_ != nullptr) start_->Release();
    start_ = nullptr;
  }
  // The engine's global object; null unless Start made it.
  IOrvGlobal* global() const { return global_; }

 private:
  IUnknown* start_ = nullptr;
  IOrvGlobal* global_ = nullptr;
};

}  // namespace kelvo::test
