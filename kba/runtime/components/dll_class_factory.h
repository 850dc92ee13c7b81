// SPDX-License-Identifier: GPL-3.0-or-later
// The class factory that the support library hands out for its built-in classes.
#pragma once

#include <atomic>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"

class CDllClassFactory : public IClassFactory {
 public:
  // Counts itself in the library's module lock count for its lifetime; starts at 0 references.
  explicit CDllClassFactory(REFCLSID clsid);
  virtual ~CDllClassFactory();

  HRESULT QueryInterface(REFIID iid, void** out) override;
  ULONG AddRef() override;
  ULONG Release() override;
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT LockServer(BOOL lock) override;

 private:
  std::atomic<ULONG> references_{0};
  CLSID clsid_;
};
