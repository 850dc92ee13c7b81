// SPDX-License-Identifier: GPL-3.0-or-later
// Takes the named mutex given on the command line and ends without releasing it, as a process
// that dies in the middle of a load does.
//
//   mutex_holder <name>
//
// Exits with 0 after taking the mutex, 1 when it could not be taken, 2 for bad arguments.
#include <unistd.h>

#include "platform/win/sync.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  const HANDLE mutex = CreateMutexA(nullptr, FALSE, argv[1]);
  if (!mutex || WaitForSingleObject(mutex, 5000) != WAIT_OBJECT_0) return 1;
  _exit(0);
}
