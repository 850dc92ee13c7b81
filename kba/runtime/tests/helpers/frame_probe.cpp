// SPDX-License-Identifier: GPL-3.0-or-later
// Starts and stops the support library as a program does; tests run it beside a
// logfile.ini. Each argument is one step: init, done, log (a general line with a
// per-cent sign), root (sets the registry root "Software\KELVO\Probe").
#include <cstdio>
#include <cstring>

#include "kba/debug_log.h"
#include "kba/registry.h"
#include "kba/runtime.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const char* step = argv[i];
    if (!std::strcmp(step, "init")) KbaInit();
    else if (!std::strcmp(step, "done")) KbaDone();
    else if (!std::strcmp(step, "root")) KbaSetRegRoot("Software\\KELVO\\Probe");
    else if (!std::strcmp(step, "log")) Kba::DebugLogPrintW(Kba::DltGeneral, L"general 100%s line\n");
    else return 2;
    std::printf("%s\n", step);
    std::fflush(stdout);
  }
  return 0;
}
