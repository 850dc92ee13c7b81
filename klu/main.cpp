// SPDX-License-Identifier: GPL-3.0-or-later
// The main program. For now it starts and stops the support library.
#include "kba/runtime.h"

int main() {
  KbaInit();
  KbaDone();
  return 0;
}
