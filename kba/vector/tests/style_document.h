// SPDX-License-Identifier: GPL-3.0-or-later
// A minimal document for drawing tests: it answers the document interface with a real style
// manager of the component engine and nothing else of a real document.
#pragma once

#include "kba/components.h"
#include "kba/orv_unknown.h"
#include "kba/styles.h"
#include "kba/vector/tests/document_double.h"
#include "platform/com/com.h"

namespace kelvo::test {

class StyleDocument : public DocumentDouble {
 public:
  StyleDocument() {
    void* made = nullptr;
    if (SUCCEEDED(KgiCreateInstance(CLSID_OrvStyleManager, nullptr, CLSCTX_INPROC_SERVER, IID_IOrvStyleManager, &made))) {
      manager_.Attach(static_cast<IOrvStyleManager*>(made));
    }
  }
  IOrvStyleManager* Styles() const { return manager_.get(); }

  HRESULT GetStyleManager(IOrvStyleManager** manager) override {
    *manager = manager_.get();
    if (*manager) (*manager)->AddRef();
    return *manager ? S_OK : E_FAIL;
  }

 private:
  COrvSmartPtr<IOrvStyleManager> manager_;
};

}  // namespace kelvo::test
