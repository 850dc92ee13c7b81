// SPDX-License-Identifier: GPL-3.0-or-later
// A document for the engine's services to read: it answers the document interface with a user
// interface manager of the test's and nothing else of a real document.
#pragma once

#include "kba/orv_document.h"
#include "kba/orv_unknown.h"
#include "kba/vector/engine/ui_manager.h"

namespace kelvo::test {

class UiDocument : public COrvUnknown<IOrvDocument, IID_IOrvDocument> {
 public:
  explicit UiDocument(IOrvUIManager* manager) : manager_(manager) { manager_->AddRef(); }
  ~UiDocument() override { manager_->Release(); }
  HRESULT Initialize(int32_t, int32_t, int32_t, intptr_t, intptr_t) override { return S_OK; }
  HRESULT EnsureDefaultPalette() override { return S_OK; }
  HRESULT GetStyleManager(IOrvStyleManager**) override { return E_NOTIMPL; }
  HRESULT GetUIManager(IOrvUIManager** manager) override {
    manager_->AddRef();
    *manager = manager_;
    return S_OK;
  }
  uint32_t GetThreadId() override { return 0; }
  HRESULT OnEvent(uint32_t, void*) override { return S_OK; }

 private:
  IOrvUIManager* manager_;
};

}  // namespace kelvo::test
