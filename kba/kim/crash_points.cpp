// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim/crash_points.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

void KimCrashPoint(const char* step) {
  const char* wanted = std::getenv(kKimCrashAtVariable);
  if (wanted && std::strcmp(wanted, step) == 0) std::raise(SIGKILL);
}
