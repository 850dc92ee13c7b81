// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser's tests on real folders share: photos made by ImageMagick, and a wait that
// delivers media events (and, when asked, the thread's messages) until a condition holds.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "kba/media_events.h"
#include "platform/ui/host_null.h"
#include "tests/support/test_support.h"

namespace browser_test {

inline void MakePhoto(const std::filesystem::path& path, const std::string& size) {
  const auto run = kelvo::test::RunProgram("/usr/bin/env", {"convert", "-size", size, "plasma:", path.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
}

// False when 15 s passed first.
inline bool WaitUntil(const std::function<bool()>& done, bool pumpMessages = false) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    KdaCheckForEvents(0);
    if (pumpMessages) kp::ui::null_host::PumpMessages();
  }
  return true;
}

}  // namespace browser_test
