// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's program: the fault handler, the desktop host, then the application
// object's whole run with the program's arguments. The exit code is 0 once the wizard has
// closed, 1 when the desktop could not be had.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "kba/runtime.h"
#include "kmo/app/kmo_app.h"
#include "platform/ui/host_qt.h"
#include "platform/win/text.h"

namespace {

CKmoApp theApp;

}  // namespace

int main(int argc, char** argv) {
  Kba::ErInstallFaultHandler();
  std::vector<std::wstring> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(kp::Utf8ToWide(argv[i]));
  theApp.SetArguments(std::move(arguments));
  try {
    const kp::ui::qt_host::Scope desktop;
    theApp.InitInstance();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "kmo: %s\n", error.what());
    return 1;
  }
  return 0;
}
