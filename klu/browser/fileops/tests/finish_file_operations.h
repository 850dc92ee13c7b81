// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of background file operations share: a wait that dispatches the thread's
// messages (the operations' events arrive there) until every operation has finished.
#pragma once

#include <chrono>
#include <thread>

#include "klu/browser/fileops/run_file_operation.h"
#include "platform/ui/queue.h"
#include "platform/ui/user.h"

// False when a minute passed first.
inline bool FinishFileOperations() {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  MSG message;
  while (!RunningFileOperations().empty() && std::chrono::steady_clock::now() < end) {
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return RunningFileOperations().empty();
}
