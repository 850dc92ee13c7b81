// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_crash_points.h"

#include <csignal>
#include <cstdlib>
#include <cstring>

void KluCrashPoint(const char* step) {
  const char* chosen = std::getenv("KELVO_CATALOGUE_KILL_AT");
  // SIGKILL cannot be caught, so no destructor or rollback runs after the step.
  if (chosen && std::strcmp(chosen, step) == 0) std::raise(SIGKILL);
}
