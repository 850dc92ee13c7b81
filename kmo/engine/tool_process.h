// SPDX-License-Identifier: GPL-3.0-or-later
// An outside tool of the disc build started from an argument vector (never a command line that
// is split again), looked up beside the program first and then on the search path, in a working
// folder, with extra environment entries and given descriptors for its standard streams. The
// caller waits for it within a limit, kills it, and reads how it ended.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

class CKmoToolProcess {
 public:
  CKmoToolProcess() = default;
  ~CKmoToolProcess();
  CKmoToolProcess(const CKmoToolProcess&) = delete;
  CKmoToolProcess& operator=(const CKmoToolProcess&) = delete;

  // The program's file: beside the running program when it is there, else the first match on
  // the search path; empty when neither has it.
  static std::string Locate(const std::string& name);

  // Starts the tool (arguments without the program); a negative descriptor leaves the stream
  // this process's own. False when the tool is missing or cannot start.
  bool Start(const std::string& name, const std::vector<std::string>& arguments, const std::string& folder = {},
             int input = -1, int output = -1, const std::vector<std::string>& environment = {});
  // True once the tool has ended within the limit (negative: no limit); its status is kept.
  bool Wait(int limit_ms);
  void Kill();
  bool Started() const { return m_pid > 0 || m_bEnded; }
  // Ended by itself with exit status 0.
  bool Succeeded() const { return m_bEnded && m_nStatus == 0; }
  // "name arg arg": what the build log shows of the call.
  const std::string& Description() const { return m_strDescription; }

 private:
  pid_t m_pid = -1;
  bool m_bEnded = false;
  int m_nStatus = -1;
  std::string m_strDescription;
};

// A pipe whose write end the tool does not inherit, raised towards the size asked for as far as
// the system allows. False when no pipe can be made.
bool CreateToolPipe(int ends[2], int size);
// Writes the whole block; false when the reader has gone.
bool WriteAllTo(int fd, const void* data, size_t size);
