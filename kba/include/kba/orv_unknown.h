// SPDX-License-Identifier: GPL-3.0-or-later
// `COrvUnknown`, the reference-counting base of the COM-style objects that implement one
// interface, in the support library and in the programs that hand objects to it. A new object
// starts with no reference; the Release that takes the count to 0 deletes it. Counts may move
// on any thread.
#pragma once

#include <atomic>

#include "platform/com/unknown.h"

template <typename Interface, const IID& kInterfaceId>
class COrvUnknown : public Interface {
 public:
  COrvUnknown() = default;
  COrvUnknown(const COrvUnknown&) = delete;
  COrvUnknown& operator=(const COrvUnknown&) = delete;
  virtual ~COrvUnknown() = default;

  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (!object) return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, kInterfaceId)) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG left = --references_;
    if (left == 0) delete this;  // the object owns itself once handed out
    return left;
  }

 private:
  std::atomic<ULONG> references_{0};
};
