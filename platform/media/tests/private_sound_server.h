// SPDX-License-Identifier: GPL-3.0-or-later
// A private PulseAudio server for the tests: started without a daemon, without the user's
// configuration and with a null sink (whose monitor is the default source), its socket in the
// test process's own runtime folder; stopped at the end of its scope.
#pragma once

#include <filesystem>
#include <memory>
#include <cstdint>
#include <string>

#include "platform/media/device.h"

namespace kp::media::test {

class PrivateSoundServer {
 public:
  // The server program; the tests that need a server skip, saying so, when it is missing.
  static constexpr const char* kProgram = "/usr/bin/pulseaudio";

  // Starts the server and points this process's client library (PULSE_SERVER) at it. The null
  // sink takes `sink_options` (its sample format: "format=s32le rate=48000 channels=1").
  explicit PrivateSoundServer(const std::string& sink_options = "");
  ~PrivateSoundServer();
  PrivateSoundServer(const PrivateSoundServer&) = delete;
  PrivateSoundServer& operator=(const PrivateSoundServer&) = delete;

  // A connection, or null (with the server's log in the failure) when it did not come up.
  std::unique_ptr<Device> Connect();
  const std::string& address() const { return address_; }
  // Ends the server at once, as a crash would.
  void Kill();
  std::string Log() const;
  // Records the sink's monitor with the server's own recorder (parec) into a raw file, in the
  // sample format ("s32le"), rate and channels given, until StopRecorder.
  void StartRecorder(const std::filesystem::path& file, const std::string& format, uint32_t rate, int channels);
  void StopRecorder();

 private:
  void KeepSinkRunning();

  std::filesystem::path dir_;
  std::string address_;
  int pid_ = -1;
  int keep_alive_pid_ = -1;
  int recorder_pid_ = -1;
};

}  // namespace kp::media::test
