// SPDX-License-Identifier: GPL-3.0-or-later
// xdotool started beside a window program's message loop, which takes the input as it comes: a
// script step sends its input and is judged once the run has ended.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

class XdotoolRun {
 public:
  // Starts xdotool with the arguments (a run still going is left to end by itself).
  void Start(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "xdotool");
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    if (posix_spawnp(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
  }
  // Whether the last run has ended.
  bool Done() {
    if (pid_ == 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == 0) return false;
    pid_ = 0;
    return true;
  }

 private:
  pid_t pid_ = 0;
};
