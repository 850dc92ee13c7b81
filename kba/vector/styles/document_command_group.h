// SPDX-License-Identifier: GPL-3.0-or-later
// The items of a document's command group as the page engine's services read them: the text
// settings the user last chose, the character set of its text.
#pragma once

#include <cstdint>

#include "kba/orv_document.h"
#include "kba/vector/engine/ui_manager.h"

// The character set the document's text takes.
constexpr uint32_t kItemCharset = 52;

// The document command group of the user interface of a document (an object that answers the
// document interface), or no manager when it has none.
struct DocumentCommandGroup {
  IOrvUIManager* manager = nullptr;
  uint32_t index = 0;

  explicit DocumentCommandGroup(IUnknown* owner) {
    void* found = nullptr;
    if (FAILED(owner->QueryInterface(IID_IOrvDocument, &found)) || !found) return;
    auto* document = static_cast<IOrvDocument*>(found);
    if (FAILED(document->GetUIManager(&manager))) manager = nullptr;
    document->Release();
    int32_t group = -1;
    if (manager && manager->FindGroup(&GUID_UIDocument, &group) == S_OK && group >= 0) {
      index = static_cast<uint32_t>(group);
    } else if (manager) {
      manager->Release();
      manager = nullptr;
    }
  }
  ~DocumentCommandGroup() {
    if (manager) manager->Release();
  }
  DocumentCommandGroup(const DocumentCommandGroup&) = delete;
  DocumentCommandGroup& operator=(const DocumentCommandGroup&) = delete;

  // The item's control writes its value over `value`, which keeps the default otherwise.
  template <typename T>
  void Query(uint32_t item, T* value) const {
    if (manager) manager->Query(index, item, reinterpret_cast<intptr_t>(value));
  }
  bool IsOn(uint32_t item) const {
    uint32_t state = 0;
    return manager && manager->GetState(index, item, &state) == S_OK && (state & 3) == 1;
  }
};
