// SPDX-License-Identifier: GPL-3.0-or-later
// A private, unprivileged CUPS scheduler for tests that print for real: cupsd runs in the
// foreground from a folder of its own (configuration, spool, cache, logs and its Unix socket all
// inside it), with nothing read from /etc/cups. Each queue is cups-filters' generic PDF printer
// on a file:// device, so the scheduler's filters apply copies, turn and paper and every job
// rewrites <folder>/out/<queue>.pdf. CUPS_SERVER points this process (and the programs it
// starts) at the scheduler while the object lives.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace kelvo::test {

class PrintServer {
 public:
  // Starts the scheduler in `folder` (made when missing) with the queues named, the first the
  // default; no queue gives a server without printers. Fails the calling test (ADD_FAILURE)
  // and leaves Running() false when it cannot start.
  explicit PrintServer(const std::filesystem::path& folder, const std::vector<std::string>& queues = {"kelvo-pdf"});
  ~PrintServer();
  PrintServer(const PrintServer&) = delete;
  PrintServer& operator=(const PrintServer&) = delete;

  bool Running() const { return pid_ > 0; }
  // The file the queue's jobs are written to.
  std::filesystem::path OutputPath(const std::string& queue = "kelvo-pdf") const;
  // Runs one of the CUPS command-line clients (lpstat, lpadmin, cupsreject, ...) against this
  // server and answers what it printed.
  std::string Client(const std::string& program, const std::vector<std::string>& args) const;
  // Waits (generously) until the scheduler has no job left that is not completed, cancelled or
  // aborted; false when the deadline passes.
  bool WaitUntilIdle() const;
  // The scheduler's error log, to show when a test fails.
  std::string ErrorLog() const;
  // The scheduler's page log: a line per job printed with its queue, user, job id, time, copies,
  // job name, paper and sides.
  std::string PageLog() const;

 private:
  std::filesystem::path folder_;
  std::string socket_;
  std::string previous_server_;
  bool had_previous_server_ = false;
  pid_t pid_ = -1;
};

}  // namespace kelvo::test
