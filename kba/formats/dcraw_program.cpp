// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/formats/dcraw_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/win/clock.h"
#include "platform/win/quiet_spawn.h"

namespace {

constexpr size_t kReadChunk = 1 << 16;

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

// Reads the pipe until its end; false when the output passes the limit or time runs out.
bool ReadAll(int input, size_t limit, int64_t deadline, std::string& out) {
  std::string chunk(kReadChunk, '\0');
  for (;;) {
    const int64_t left = deadline - kp::ProcessMilliseconds();
    if (left <= 0) return false;
    pollfd ready{input, POLLIN, 0};
    const int polled = poll(&ready, 1, static_cast<int>(std::min<int64_t>(left, INT32_MAX)));
    if (polled < 0 && errno != EINTR) return false;
    if (polled <= 0) continue;
    const ssize_t count = read(input, chunk.data(), chunk.size());
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    if (out.size() + static_cast<size_t>(count) > limit) return false;
    out.append(chunk.data(), static_cast<size_t>(count));
  }
}

// The exit status once the process ended; it is killed when the deadline passes first.
std::optional<int> Finish(pid_t pid, int64_t deadline, bool kill_now) {
  int status = 0;
  while (!kill_now) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
    if ((done < 0 && errno != EINTR) || kp::ProcessMilliseconds() >= deadline) break;
    // The output has ended: the program is leaving; its exit is awaited in short steps.
    poll(nullptr, 0, 5);
  }
  kill(pid, SIGKILL);
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> RawRunDcraw(const std::vector<std::string>& arguments, size_t limit, int limit_ms) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  Descriptor input(ends[0]);
  Descriptor output(ends[1]);
  std::vector<std::string> texts = {kDcrawProgram};
  texts.insert(texts.end(), arguments.begin(), arguments.end());
  const std::optional<pid_t> started = kp::SpawnQuiet(texts, output.Get());
  if (!started) return std::nullopt;
  const pid_t pid = *started;
  // Only the program writes now: its end of the pipe closes when it exits.
  output.Close();
  const int64_t deadline = kp::ProcessMilliseconds() + limit_ms;
  std::string out;
  const bool complete = ReadAll(input.Get(), limit, deadline, out);
  const std::optional<int> status = Finish(pid, deadline, !complete);
  if (!complete || status != 0) return std::nullopt;
  return out;
}
