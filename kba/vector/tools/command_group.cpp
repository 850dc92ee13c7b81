// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/vector/tools/command_group.h"

CommandGroup::CommandGroup(IOrvUIManager* manager, const GUID& id) : manager_(manager) {
  if (manager && FAILED(manager->FindGroup(&id, &index_))) index_ = -1;
}

CommandGroup CommandGroup::OfDocument(IOrvDocument* document) {
  IOrvUIManager* manager = nullptr;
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

void CommandGroup::Pass(uint32_t command, intptr_t value) const {
  if (Found()) manager_->Invoke(Index(), command, value, 1);
}

bool CommandGroup::Checked(uint32_t command) const {
  uint32_t state = 0;
  return Found() && SUCCEEDED(manager_->GetState(Index(), command, &state)) && (state & 1) != 0;
}

HRESULT CommandGroup::Fire(uint32_t command) const { return Found() ? manager_->FireCommand(Index(), command) : S_FALSE; }
