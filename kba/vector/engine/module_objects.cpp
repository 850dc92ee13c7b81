// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/engine/module_objects.h"

#include <atomic>
#include <new>

#include "kba/runtime/builtin_objects.h"
#include "kba/runtime/components/component_engine.h"
#include "kba/engine_services.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/ui_manager.h"
#include "kba/vector/model/units.h"
#include "platform/com/hresult.h"
#include "platform/ui/user.h"

namespace {

// An object with the slots of IUnknown only, answering IUnknown alone; its final Release runs
// the end that its making chose, when the making succeeded.
class CKvdLifeObject final : public IUnknown {
 public:
  // The reference count starts at zero, so whoever receives the object must AddRef before any
  // Release. `end` is a plain function pointer, so the lambdas passed in can capture nothing.
  explicit CKvdLifeObject(void (*end)()) : end_(end) {}
  CKvdLifeObject(const CKvdLifeObject&) = delete;
  CKvdLifeObject& operator=(const CKvdLifeObject&) = delete;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<IUnknown*>(this);
    AddRef();
    return S_OK;
  }
  // Whether the making succeeded, so that the end is due.
  void Began(bool started) { started_ = started; }

  ULONG AddRef() override { return ++references_; }
  // Works from the copied count because the members are gone after the delete. The atomic
  // decrement lets just one caller see zero, and the end runs on that caller's thread.
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) {
      if (started_) end_();
      delete this;
    }
    return left;
  }

 private:
  // Private, so that outside code can neither delete the object nor put it on the stack; Release
  // is the way out.
  ~CKvdLifeObject() = default;

  bool started_ = false;
  void (*const end_)();
  std::atomic<ULONG> references_{0};
};

// The class table takes a function without arguments, so each class identifier gets an
// instantiation of its own that already knows which class to make.
template <const CLSID& kClass>
IUnknown* CreateBuiltIn() {
  return KbaCreateBuiltInObject(kClass);
}

// Without a device context KvdThreadInit is not called at all. Just S_OK counts as attached:
// another success code such as S_FALSE gives false, and the final Release then leaves
// KvdThreadDone out.
bool AttachWithScreenDC() {
  KvdSetFloatingPointControl();
  const HDC dc = KvdGetThreadScreenDC();
  return dc && KvdThreadInit(kKvdThreadScreenDC) == S_OK;
}

}  // namespace

IUnknown* KvdConstructModuleInit(int) {
  auto* object = new (std::nothrow) CKvdLifeObject([] { KvdDone(kKvdDoneFlushClipboard); });
  // The object is made before the start is tried, so running out of memory leaves nothing started
  // that no one would stop. Unlike the thread's attachment, any success code counts here, S_FALSE
  // included.
  if (object) object->Began(KvdInit(kKvdThreadScreenDC, nullptr, nullptr) >= 0);
  return object;
}

IUnknown* KvdConstructThreadInit(int) {
  auto* object = new (std::nothrow) CKvdLifeObject([] { KvdThreadDone(); });
  if (object) object->Began(AttachWithScreenDC());
  return object;
}

IUnknown* KvdConstructImpersonateInit(int) {
  auto* object = new (std::nothrow) CKvdLifeObject([] { KvdRevertImpersonation(1); });
  if (object) object->Began(KvdImpersonateMainThread() != 0);
  return object;
}

void KvdRegisterModuleClasses(bool registered) {
  KgiRegisterClass(CLSID_CKvdModuleInit, registered ? &CreateBuiltIn<CLSID_CKvdModuleInit> : nullptr);
  KgiRegisterClass(CLSID_CKvdThreadInit, registered ? &CreateBuiltIn<CLSID_CKvdThreadInit> : nullptr);
  KgiRegisterClass(CLSID_CKvdImpersonateInit, registered ? &CreateBuiltIn<CLSID_CKvdImpersonateInit> : nullptr);
  KgiRegisterClass(CLSID_OrvUnitManager, registered ? &CreateBuiltIn<CLSID_OrvUnitManager> : nullptr);
  KgiRegisterClass(CLSID_UIManager, registered ? &CreateBuiltIn<CLSID_UIManager> : nullptr);
}
