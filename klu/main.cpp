// SPDX-License-Identifier: GPL-3.0-or-later
// The main program: the fault handler first, so that a fault anywhere reaches the debug log's
// report; then the arguments (UTF-8, each one token) for the application object, the desktop
// host and the application's start, run and end. The exit code is the application's: non-zero
// when the start failed.
#include <cstdio>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "kba/runtime.h"
#include "klu/shell/app/klu_app.h"
#include "platform/ui/host_qt.h"
#include "platform/win/text.h"

namespace {

CKluApp theApp;

}  // namespace

int main(int argc, char** argv) {
  Kba::ErInstallFaultHandler();
  try {
    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i) arguments.push_back(kp::Utf8ToWide(argv[i]));
    theApp.SetArguments(std::move(arguments));
    const kp::ui::qt_host::Scope desktop;
    return theApp.StartAndRun();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "klu: %s\n", error.what());
    return 1;
  }
}
