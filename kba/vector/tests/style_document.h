// SPDX-License-Identifier: GPL-3.0-or-later
// A minimal document for drawing tests: it answers the document interface with a real style
// manager of the component engine and nothing else of a real document.
#pragma once

#include "kba/components.h"
#include "kba/orv_document.h"
#include "kba/orv_unknown.h"
#include "kba/styles.h"
#include "platform/com/com.h"

namespace kelvo::test {

class StyleDocument : public COrvUnknown<IOrvDocument, IID_IOrvDocument> {
 public:
  StyleDocument() {
    void* made = nullptr;
    if (SUCCEEDED(KgiCreateInstance(CLSID_OrvStyleManager, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvStyleManager, &made))) {
      manager_.Attach(static_cast<IOrvStyleManager*>(made));
    }
  }
  IOrvStyleManager* Styles() const { return manager_.get(); }

  HRESULT Initialize(int32_t, int32_t, int32_t, intptr_t, intptr_t) override { return S_OK; }
  HRESULT EnsureDefaultPalette() override { return S_OK; }
  HRESULT GetStyleManager(IOrvStyleManager** manager) override {
    *manager = manager_.get();
    if (*manager) (*manager)->AddRef();
    return *manager ? S_OK : E_FAIL;
  }
  HRESULT GetUIManager(IOrvUIManager**) override { return E_NOTIMPL; }
  uint32_t GetThreadId() override { return 0; }
  HRESULT OnEvent(uint32_t, void*) override { return S_OK; }

 private:
  COrvSmartPtr<IOrvStyleManager> manager_;
};

}  // namespace kelvo::test
