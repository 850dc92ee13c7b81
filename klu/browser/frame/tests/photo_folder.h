// SPDX-License-Identifier: GPL-3.0-or-later
// What the browser's tests on real folders share: photos made by ImageMagick, a wait that
// delivers media events (and, when asked, the thread's messages) until a condition holds, and
// the folder model opened on a folder.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "kba/folder_api.h"
#include "kba/folder_items.h"
#include "kba/media_events.h"
#include "platform/com/unknown.h"
#include "platform/ui/host_null.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace browser_test {

// A plasma photo; random unless `seed` names one (for checks whose tolerance the content sets).
inline void MakePhoto(const std::filesystem::path& path, const std::string& size, int seed = 0) {
  std::vector<std::string> args = {"convert", "-size", size, "plasma:", path.string()};
  if (seed != 0) args.insert(args.begin() + 1, {"-seed", std::to_string(seed)});
  const auto run = kelvo::test::RunProgram("/usr/bin/env", args);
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

// The folder model on the folder, scanned whole with its events delivered: the open handle
// (for KdaFolderClose) and its folder interface; false when it cannot be opened.
inline bool OpenScannedFolder(tagKdaContext* context, const std::filesystem::path& dir, IUnknown** handle,
                              kp::ComPtr<IKdaFolder>& folder) {
  *handle = KdaFolderOpenFromPathW(context, kp::Utf8ToWide(dir.string()).c_str());
  if (!*handle) return false;
  KdaFolderForceRescan(*handle);
  (*handle)->QueryInterface(IID_IKdaFolder, folder.PutVoid());
  if (!folder) return false;
  folder->CheckForEvents();
  return true;
}

}  // namespace browser_test
