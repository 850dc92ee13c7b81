// SPDX-License-Identifier: GPL-3.0-or-later
// Recording what a private sound server plays, from its sink's monitor, and the checks of a
// recorded tone: shared by the tests of the sound layer and of its users.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/media/device.h"

namespace kp::media::test {

// The format the tests record the monitor in.
inline constexpr PcmFormat kMonitor{1, 48000, 16};

// Reads a capture stream on its own thread until stopped, so the two-period ring never overflows.
class Recorder : public CaptureListener {
 public:
  Recorder(Device* device, const PcmFormat& format, uint32_t period);
  ~Recorder() override;

  void OnPeriodCaptured(uint64_t captured) override { periods_.push_back(captured); }
  void OnCaptureEnded(uint64_t) override {}

  // Stops capturing and gives every byte captured.
  std::vector<uint8_t> Finish();
  CaptureStream* stream() { return stream_.get(); }
  const std::vector<uint64_t>& periods() const { return periods_; }

 private:
  void Drain();
  void TakeReadable();

  std::unique_ptr<CaptureStream> stream_;
  std::thread reader_;
  std::atomic<bool> done_{false};
  std::vector<uint8_t> bytes_;
  std::vector<uint64_t> periods_;  // written on the device's thread, read after Finish
};

// The tone in a recording: its length in seconds (within 50 ms) and a frequency of 440 Hz
// (within 2 Hz) in each channel.
void ExpectTone(const std::vector<uint8_t>& recording, const PcmFormat& format, double seconds);

}  // namespace kp::media::test
