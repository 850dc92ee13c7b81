// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie/object_bases.h"

#include "kba/tie/memory_manager.h"

CTIEObjectWMM::CTIEObjectWMM(CTIEMemoryManager* memoryManager) : memory_manager_(memoryManager) {
  if (memory_manager_) memory_manager_->AddRef();
}

CTIEObjectWMM::~CTIEObjectWMM() {
  if (memory_manager_) memory_manager_->Release();
}
