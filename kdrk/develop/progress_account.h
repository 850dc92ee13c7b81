// SPDX-License-Identifier: GPL-3.0-or-later
// The progress of one develop across its stages: each step reports (done, total) of itself,
// and the caller sees the develop's share in percent. A negative answer of the caller sets the
// abort flag, which every step checks.
#pragma once

#include <atomic>

#include "kdrk/develop/base_engine.h"

namespace kdrk {

struct tagProgressAccount {
  DevelopProgress progress = nullptr;
  void* context = nullptr;
  int stage = 0;   // stages begun
  int stages = 0;  // stages in all
  std::atomic<bool> abort{false};
};

// The progress function handed to each step, with the account as its context.
int AccountProgress(int done, int total, void* account);

// Begins the next stage and reports it as one of one; false when the develop is to stop.
bool BeginStage(tagProgressAccount* account);

}  // namespace kdrk
