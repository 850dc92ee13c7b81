// SPDX-License-Identifier: GPL-3.0-or-later
#include "helpers/kdisc/image_tool.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/disc_file_tree.h"
#include "platform/win/errors.h"

// Runs the external image writer and turns its output into engine progress and log lines.
// RunImageTool starts the child with stdout and stderr on one pipe, and FollowMessages reads that
// pipe on the calling thread until it ends or the engine is cancelled. The child is then reaped
// and its exit status judged, with the last message line as the error text.
extern char** environ;

namespace {

constexpr int kCancelPollMs = 100;
constexpr uint64_t kProgressScale = 10000;  // hundredths of a per cent

// "12.34% done, estimate finish ..." is a progress line.
bool TellProgress(const std::string& line, CKRE* engine) {
  const size_t mark = line.find("% done");
  if (mark == std::string::npos) return false;
  const double percent = std::strtod(line.c_str(), nullptr);
  if (engine) engine->Progress(kProgressScale, static_cast<uint64_t>(percent * 100));
  return true;
}

// Reads the program's messages until it closes them or the engine is cancelled; the last
// message line stays in `last`.
bool FollowMessages(int messages, CKRE* engine, std::string& last) {
  std::string pending;
  for (;;) {
    // Checked on each pass; a silent program still brings the loop back here after kCancelPollMs,
    // so a cancel is noticed within about 100 ms.
    if (engine && engine->IsCancelled()) return false;
    pollfd wait{messages, POLLIN, 0};
    if (poll(&wait, 1, kCancelPollMs) <= 0) continue;
    char block[4096];
    const ssize_t count = read(messages, block, sizeof block);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return true;
    pending.append(block, static_cast<size_t>(count));
    // A read can end in the middle of a line, so the remainder stays in pending until the next
    // block completes it.
    for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      const std::string line = pending.substr(0, end);
      if (line.empty() || TellProgress(line, engine)) continue;
      last = line;
      if (engine) engine->Log("%s", line.c_str());
    }
  }
}

}  // namespace

HRESULT LastSystemResult() { return HRESULT_FROM_WIN32(kp::Win32ErrorFromErrno(errno)); }

int MakeTemporaryFile(const std::string& stem, std::string& path) {
  const char* folder = std::getenv("TMPDIR");
  path = std::string(folder && folder[0] == '/' ? folder : "/tmp") + "/" + stem + "_XXXXXX";
  // mkostemp replaces the X's in path itself, so the caller gets the real name along with an open
  // descriptor it has to close.
  return mkostemp(path.data(), O_CLOEXEC);
}

std::vector<std::string> ImageToolArguments(const std::string& label) {
  return {kImageToolProgram, "-input-charset", "utf-8", "-V", label, "-A", kre::kApplicationId,
          "-publisher", kre::kPublisherId};
}

void RunImageTool(const std::vector<std::string>& arguments, CKRE* engine, SKREError& error) {
  int pipeEnds[2];
  if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
    error.result = HRESULT_FROM_WIN32(kp::Win32ErrorFromErrno(errno));
    return;
  }
  std::vector<char*> argv;
  // The pointers lead into the caller's strings, which must stay unchanged until the error text
  // below has used argv[0].
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  pid_t child = -1;
  const int started = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go, or read would never report the end of the
  // messages.
  close(pipeEnds[1]);
  if (started != 0) {
    close(pipeEnds[0]);
    // posix_spawnp returns the error number instead of setting errno.
    error.result = HRESULT_FROM_WIN32(kp::Win32ErrorFromErrno(started));
    return;
  }
  std::string last;
  const bool finished = FollowMessages(pipeEnds[0], engine, last);
  // Without the signal, waitpid below would block until the program had finished by itself.
  if (!finished) kill(child, SIGTERM);
  close(pipeEnds[0]);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (finished && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
    error.sdkError = kre::kSdkFailure;
    std::snprintf(error.sdkErrorText, sizeof error.sdkErrorText, "%s: %s", argv[0], last.c_str());
  }
}
