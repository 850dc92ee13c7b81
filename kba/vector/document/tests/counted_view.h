// SPDX-License-Identifier: GPL-3.0-or-later
// A view for the view events of a tool host: counted, nothing more.
#pragma once

#include "kba/orv_view.h"
#include "platform/com/unknown.h"

namespace kelvo::test {

class CountedView final : public IUnknown {
 public:
  HRESULT QueryInterface(REFIID, void** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++references; }
  ULONG Release() override { return --references; }
  IOrvView* View() { return reinterpret_cast<IOrvView*>(this); }
  ULONG references = 1;
};

}  // namespace kelvo::test
