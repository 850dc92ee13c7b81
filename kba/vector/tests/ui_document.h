// SPDX-License-Identifier: GPL-3.0-or-later
// User interface objects for the engine's services to read: a control that answers a value, and
// a document that answers the document interface with a user interface manager of the test's
// and nothing else of a real document.
#pragma once

#include <cstring>

#include "kba/orv_unknown.h"
#include "kba/vector/tests/document_double.h"
#include "kba/vector/engine/ui_manager.h"

namespace kelvo::test {

// The test's own interface id: the managers ask controls only through their methods.
constexpr IID IID_IOrvUICtrlObject = {0x5A5A0002, 0x1111, 0x2222, {3, 4, 5, 6, 7, 8, 9, 10}};

// A control of a command group that stores its value where it is asked to, and takes the value
// it is handed to show.
template <typename T>
class ValueControl final : public COrvUnknown<IOrvUICtrlObject, IID_IOrvUICtrlObject> {
 public:
  explicit ValueControl(T value) : value_(value) {}
  T Value() const { return value_; }
  HRESULT StateChanged(uint32_t, uint32_t, uint32_t) override { return S_OK; }
  HRESULT Invoke(uint32_t, uint32_t, intptr_t value) override {
    std::memcpy(&value_, &value, sizeof value_);
    return S_OK;
  }
  HRESULT Query(uint32_t, uint32_t, intptr_t at) override {
    std::memcpy(reinterpret_cast<void*>(at), &value_, sizeof value_);
    return S_OK;
  }

 private:
  T value_;
};

class UiDocument : public DocumentDouble {
 public:
  explicit UiDocument(IOrvUIManager* manager) : manager_(manager) { manager_->AddRef(); }
  ~UiDocument() override { manager_->Release(); }
  HRESULT GetUIManager(IOrvUIManager** manager) override {
    manager_->AddRef();
    *manager = manager_;
    return S_OK;
  }

 private:
  IOrvUIManager* manager_;
};

}  // namespace kelvo::test
