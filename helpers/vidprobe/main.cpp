// SPDX-License-Identifier: GPL-3.0-or-later
// vidprobe's program: the arguments to the run, standard output and error as they are.
#include <unistd.h>

#include <csignal>

#include "helpers/vidprobe/vidprobe.h"

int main(int argc, char** argv) {
  // A reader that goes away leaves writes failing, which the decoding goes on past.
  std::signal(SIGPIPE, SIG_IGN);
  return vidprobe::RunVidprobe(std::vector<std::string>(argv + 1, argv + argc), STDOUT_FILENO, STDERR_FILENO);
}
