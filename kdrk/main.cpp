// SPDX-License-Identifier: GPL-3.0-or-later
// The RAW converter's program: the fault handler first, then the desktop host and the
// application object's start and run. The exit code is 1 when the start failed before the main
// window, else 0.
#include <cstdio>
#include <exception>

#include "kba/runtime.h"
#include "kdrk/app/kdrk_app.h"
#include "platform/ui/host_qt.h"

namespace {

kdrk::CKdrkApp theApp;

}  // namespace

int main(int argc, char** argv) {
  Kba::ErInstallFaultHandler();
  theApp.SetCommandLine(argc, argv);
  try {
    const kp::ui::qt_host::Scope desktop;
    return theApp.StartAndRun();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kdrk: %s\n", error.what());
    return 1;
  }
}
