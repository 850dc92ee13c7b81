// SPDX-License-Identifier: GPL-3.0-or-later
// The page engine of one fuzz input: started before it and stopped after it, so that nothing
// outlives the input.
#pragma once

#include <cstdint>

#include "kba/runtime.h"
#include "kba/vector/engine/engine.h"
#include "kba/vector/engine/ui_manager.h"

class Engine {
 public:
  Engine() {
    KbaInit();
    int32_t message = 0;
    KvdInit(kKvdThreadScreenDC, nullptr, &message);
    ui_manager_ = KvdGetGlobalUIManager(1);
  }
  ~Engine() {
    if (ui_manager_) ui_manager_->Release();
    KvdDone(0);
    KbaDone();
  }
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

 private:
  IOrvUIManager* ui_manager_ = nullptr;
};
