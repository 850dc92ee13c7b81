// SPDX-License-Identifier: GPL-3.0-or-later
// The main program. For now it installs the fault handler, so that a fault anywhere in the
// program reaches the debug log's report, and starts and stops the support library.
#include "kba/runtime.h"

int main() {
  Kba::ErInstallFaultHandler();
  KbaInit();
  KbaDone();
  return 0;
}
