// SPDX-License-Identifier: GPL-3.0-or-later
// The reference count and interface query of small COM objects that answer one interface
// besides IUnknown. The object starts with no reference: its maker takes the first.
#pragma once

#include <atomic>

#include "platform/com/unknown.h"

namespace kp {

template <typename Interface, const IID& kId>
class ComObject : public Interface {
 public:
  virtual ~ComObject() = default;
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, kId)) return E_NOINTERFACE;
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<ULONG> references_{0};
};

}  // namespace kp
