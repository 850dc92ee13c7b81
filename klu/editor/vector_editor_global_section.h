// SPDX-License-Identifier: GPL-3.0-or-later
// The answers the page engine gets for its settings that hold for every document (options of
// its tools and dialogs, drawing constants and limits): one object of the application serves
// the engine's global dialog group for the whole run. Some values are constants, some are kept
// and may be changed by the engine, the rest keep their starting value whatever is written.
// Nothing of it is stored between runs.
#pragma once

#include "kba/orv_ui_manager.h"

class CKluVectorEditor_GlobalDialogSection final : public IOrvUICtrlObject {
 public:
  // The number of values of the group (ids 0 to 64).
  static constexpr uint32_t kValueCount = 65;

  CKluVectorEditor_GlobalDialogSection() { Reset(); }

  HRESULT QueryInterface(REFIID iid, void** out) override;
  // A plain counter: the object lives for the whole program and is never deleted.
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override { return --references_; }
  HRESULT StateChanged(uint32_t group, uint32_t item, uint32_t value) override;
  // Stores the value of a kept id; 0 for every id up to 64, E_INVALIDARG above.
  HRESULT Invoke(uint32_t group, uint32_t item, intptr_t value) override;
  // Writes the id's value into the engine's 8-byte cell; E_INVALIDARG for id 56 and above 64.
  HRESULT Query(uint32_t group, uint32_t item, intptr_t value) override;

  // Every value back at its start.
  void Reset();

 private:
  uint32_t references_ = 0;
  int32_t stored_[kValueCount] = {};
};

// The application's one object.
CKluVectorEditor_GlobalDialogSection& GlobalDialogSection();
// At start, after the page engine: the group registered in the engine's global manager with
// the object bound to every id. At exit: the group found and removed.
void RegisterGlobalDialogSection();
void UnregisterGlobalDialogSection();
