// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/tie_objects.h"

#include <new>

#include "kba/tie/memory_manager.h"
#include "kba/tie/tile_manager.h"

CTIEObjectWMM::CTIEObjectWMM(CTIEMemoryManager* memoryManager) : memory_manager_(memoryManager) {
  if (memory_manager_) memory_manager_->AddRef();
}

CTIEObjectWMM::~CTIEObjectWMM() {
  if (memory_manager_) memory_manager_->Release();
}

CTIEObjectWTM::CTIEObjectWTM(STIEManagers managers) : tile_manager_(managers.pTileManager) {
  if (tile_manager_) {
    tile_manager_->AddRef();
    return;
  }
  tile_manager_ = new (std::nothrow) CTIETileManager(managers.pMemoryManager, nullptr, L"TIE\\TIETileManager", 357);
}

CTIEObjectWTM::~CTIEObjectWTM() {
  if (tile_manager_) tile_manager_->Release();
}
