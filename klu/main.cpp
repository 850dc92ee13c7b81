// SPDX-License-Identifier: GPL-3.0-or-later
// The main program: the fault handler first, so that a fault anywhere reaches the debug log's
// report; then the desktop host and the application object's start, run and end (or the
// settings kept when the display goes away during the run). The exit code is the
// application's: non-zero when the start failed or the display went away.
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
    kp::ui::qt_host::ShowsWebPages();  // the support dialog and the wizards show pages
    const kp::ui::qt_host::Scope desktop;
    kp::ui::qt_host::SetDisplayLostHandler([] { theApp.KeepSettingsWithoutDisplay(); });
    return theApp.StartAndRun();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "klu: %s\n", error.what());
    return 1;
  }
}
