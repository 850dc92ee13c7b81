// SPDX-License-Identifier: GPL-3.0-or-later
// sonorel's program: the arguments to the run, the standard streams as they are.
#include <unistd.h>

#include <csignal>

#include "helpers/sonorel/sonorel.h"

int main(int argc, char** argv) {
  // A reader that goes away makes writes fail, which ends the track.
  std::signal(SIGPIPE, SIG_IGN);
  return sonorel::RunSonorel(std::vector<std::string>(argv + 1, argv + argc), STDIN_FILENO, STDOUT_FILENO,
                             STDERR_FILENO);
}
