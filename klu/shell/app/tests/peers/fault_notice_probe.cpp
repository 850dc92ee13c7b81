// SPDX-License-Identifier: GPL-3.0-or-later
// A run that ends in a fault as the application's would: the fault marker armed as the main
// window arms it, the fault handler installed, then a read of an inaccessible page inside a
// guard of the class given as the only argument. The process ends by SIGSEGV.
#include <sys/mman.h>

#include <cstdlib>

#include "kba/runtime.h"
#include "klu/shell/fault_notices.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (!ArmFaultMarker()) return 3;
  if (!Kba::ErInstallFaultHandler()) return 4;
  const Kba::ErFaultGuard guard(static_cast<Kba::EAVCode>(std::atoi(argv[1])));
  volatile const char* page =
      static_cast<const char*>(mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  return page[16];
}
