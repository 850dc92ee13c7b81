// SPDX-License-Identifier: GPL-3.0-or-later
// A window program's session with the main program: a window manager and the desktop host
// started in the scratch folder, klu started with the given arguments, the steps run once its
// window shows, then both programs stopped and the folder removed when nothing failed.
#pragma once

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "platform/ui/host_qt.h"
#include "tests/support/window_manager.h"

namespace window_program {

// `shown` tells when klu's window is up; `steps` then adds its failures. `name` heads the
// note when klu does not end in time.
inline std::vector<std::string> RunKluOnDesktop(const std::filesystem::path& root, const std::filesystem::path& klu,
                                                std::vector<std::string> arguments, const std::string& title,
                                                std::chrono::milliseconds patience, const std::function<bool()>& shown,
                                                const std::function<void(std::vector<std::string>&)>& steps,
                                                const char* name) {
  using std::chrono::seconds;
  std::vector<std::string> failures;
  Child manager({"openbox"}, {.folder = root});
  if (!WaitFor(patience, kelvo::test::WindowManagerRunning)) {
    failures.push_back("the window manager did not take the screen");
    return failures;
  }
  const kp::ui::qt_host::Scope desktop;
  {
    arguments.insert(arguments.begin(), klu.string());
    Child program(arguments, {.folder = root});
    if (!WaitFor(patience, shown)) {
      failures.push_back("no window titled " + title);
    } else {
      steps(failures);
    }
    if (!program.Stop(seconds(10))) std::fprintf(stderr, "%s: the program did not end\n", name);
  }
  manager.Stop(seconds(10));
  std::error_code ignored;
  if (failures.empty()) std::filesystem::remove_all(root, ignored);
  return failures;
}

}  // namespace window_program
