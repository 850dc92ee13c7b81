// SPDX-License-Identifier: GPL-3.0-or-later
// The class factory that the support library hands out for its built-in classes. Every live
// factory counts in the library's module lock count.
#pragma once

#include "kba/orv_unknown.h"
#include "platform/com/guid.h"
#include "platform/com/unknown.h"

class CDllClassFactory final : public COrvUnknown<IClassFactory, IID_IClassFactory> {
 public:
  explicit CDllClassFactory(REFCLSID clsid);
  ~CDllClassFactory() override;

  // Aggregation is refused: E_FAIL for IID_IUnknown, E_NOINTERFACE for any other interface.
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT LockServer(BOOL lock) override;

 private:
  CLSID clsid_;
};
