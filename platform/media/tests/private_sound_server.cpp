// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/tests/private_sound_server.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "platform/media/sound_server.h"
#include "tests/support/test_support.h"

namespace kp::media::test {

using kelvo::test::StartTiedProcess;
using kelvo::test::StopProcess;

PrivateSoundServer::PrivateSoundServer(const std::string& sink_options) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  dir_ = std::filesystem::path(runtime ? runtime : kelvo::test::TempRoot().string()) / "sound-server";
  std::filesystem::create_directories(dir_);
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_all);
  const std::string socket = (dir_ / "native").string();
  address_ = "unix:" + socket;
  // The socket lies in a folder only this user can enter, so the protocol needs no cookie.
  kelvo::test::WriteFileBytes(dir_ / "server.pa",
                              "load-module module-null-sink sink_name=kelvo_test " + sink_options + "\n"
                              "load-module module-native-protocol-unix socket=" + socket + " auth-anonymous=1\n"
                              "set-default-sink kelvo_test\n"
                              "set-default-source kelvo_test.monitor\n");
  const std::string script = (dir_ / "server.pa").string(), log = "file:" + (dir_ / "server.log").string();
  const std::string runtime_path = (dir_ / "runtime").string(), state_path = (dir_ / "state").string();
  // Root (as in containers) runs it per user too: -n with our own script, no daemon, no exit
  // when idle; it only warns that root should use the system mode.
  pid_ = StartTiedProcess({kProgram, "-n", "-F", script, "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                "--disable-shm=yes", "--log-target=" + log, "--log-level=info"},
               {{"PULSE_RUNTIME_PATH", runtime_path}, {"PULSE_STATE_PATH", state_path}});
  setenv("PULSE_SERVER", address_.c_str(), 1);
}

PrivateSoundServer::~PrivateSoundServer() {
  StopRecorder();
  StopProcess(keep_alive_pid_);
  StopProcess(pid_);
  unsetenv("PULSE_SERVER");
}

void PrivateSoundServer::Kill() {
  StopProcess(std::exchange(pid_, -1), SIGKILL);
}

std::unique_ptr<Device> PrivateSoundServer::Connect() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    Status status;
    if (auto device = ConnectSoundServer("kelvo tests", &status)) {
      KeepSinkRunning();
      return device;
    }
    int child_status = 0;
    if (pid_ <= 0 || waitpid(pid_, &child_status, WNOHANG) == pid_) {
      pid_ = -1;
      break;  // the server ended
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ADD_FAILURE() << "the private sound server did not come up; its log:\n" << Log();
  return nullptr;
}

// An idle null sink renders in blocks of two seconds, and a stream that starts meanwhile waits
// for the block to end. A stream of silence with a 10 ms latency keeps the sink rendering in
// short blocks; once the block running when it came has passed, streams start at once.
void PrivateSoundServer::KeepSinkRunning() {
  if (keep_alive_pid_ > 0) return;
  keep_alive_pid_ = StartTiedProcess({"/bin/sh", "-c", "exec /usr/bin/pacat --raw --latency-msec=10 < /dev/zero 2>/dev/null"},
                          {{"PULSE_SERVER", address_}});
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
}

void PrivateSoundServer::StartRecorder(const std::filesystem::path& file, const std::string& format, uint32_t rate,
                                       int channels) {
  StopRecorder();
  recorder_pid_ = StartTiedProcess({"/bin/sh", "-c",
                         "exec /usr/bin/parec --raw --latency-msec=10 --format=" + format + " --rate=" + std::to_string(rate) +
                             " --channels=" + std::to_string(channels) + " -d kelvo_test.monitor > '" + file.string() + "'"},
                        {{"PULSE_SERVER", address_}});
}

void PrivateSoundServer::StopRecorder() { StopProcess(std::exchange(recorder_pid_, -1)); }

std::string PrivateSoundServer::Log() const {
  std::error_code error;
  return std::filesystem::exists(dir_ / "server.log", error) ? kelvo::test::ReadFileBytes(dir_ / "server.log") : "";
}

}  // namespace kp::media::test
