// SPDX-License-Identifier: GPL-3.0-or-later
// The main program: the fault handler first, so that a fault anywhere reaches the debug log's
// report; then the desktop host and the application object's start, run and end. The exit
// code is the application's: non-zero when the start failed.
#include <cstdio>
#include <exception>

#include "kba/runtime.h"
#include "klu/shell/app/klu_app.h"
#include "platform/ui/host_qt.h"

namespace {

CKluApp theApp;

}  // namespace

int main(int argc, char** argv) {
  Kba::ErInstallFaultHandler();
  theApp.SetCommandLine(argc, argv);
  try {
    const kp::ui::qt_host::Scope desktop;
    return theApp.StartAndRun();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "klu: %s\n", error.what());
    return 1;
  }
}
