// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/command_group.h"

// Binds a UI manager to the index of one of its groups, so that callers need only a command
// number. The factories fetch a manager, build the group and release their own reference, as the
// group keeps one itself. A null manager or a failed lookup leaves the index at -1, and the calls
// check Found before they touch the manager.
CommandGroup::CommandGroup(IOrvUIManager* manager, const GUID& id) : manager_(manager) {
  if (manager && FAILED(manager->FindGroup(&id, &index_))) index_ = -1;
}

CommandGroup CommandGroup::OfDocument(IOrvDocument* document) {
  IOrvUIManager* manager = nullptr;
  // The pointer is set back to null on failure, so the Release below is skipped.
  if (!document || FAILED(document->GetUIManager(&manager))) manager = nullptr;
  CommandGroup group(manager, GUID_UIDocument);
  if (manager) manager->Release();
  return group;
}

CommandGroup CommandGroup::DialogData() {
  IOrvUIManager* manager = KvdGetGlobalUIManager(1);
  CommandGroup group(manager, GUID_UIDialogData);
  if (manager) manager->Release();
  return group;
}

CommandGroup CommandGroup::OfView(IOrvView* view) {
  IOrvUIManager* manager = nullptr;
  if (!view || FAILED(view->GetViewUIManager(&manager, 1))) manager = nullptr;
  CommandGroup group(manager, GUID_UIView);
  if (manager) manager->Release();
  return group;
}

void CommandGroup::Pass(uint32_t command, intptr_t value) const {
  if (Found()) manager_->Invoke(Index(), command, value, 1);
}

bool CommandGroup::Checked(uint32_t command) const {
  uint32_t state = 0;
  // Tests the lowest bit only: state 5 reads as checked, state 4 does not.
  return Found() && SUCCEEDED(manager_->GetState(Index(), command, &state)) && (state & 1) != 0;
}

uint32_t CommandGroup::State(uint32_t command) const {
  uint32_t state = 0;
  // A failed call may have written something, so the state is cleared again.
  if (Found() && FAILED(manager_->GetState(Index(), command, &state))) state = 0;
  return state;
}

void CommandGroup::SetState(uint32_t command, uint32_t state, bool notify) const {
  if (Found()) manager_->SetState(Index(), command, state, notify ? 1 : 0);
}

void CommandGroup::SetBits(uint32_t command, uint32_t bits, bool on, bool notify) const {
  if (!Found()) return;
  if (on) {
    manager_->SetStateBits(Index(), command, bits, notify ? 1 : 0);
  } else {
    manager_->ClearStateBits(Index(), command, bits, notify ? 1 : 0);
  }
}

// S_FALSE tells a missing group from a failed command.
HRESULT CommandGroup::Fire(uint32_t command) const { return Found() ? manager_->FireCommand(Index(), command) : S_FALSE; }
