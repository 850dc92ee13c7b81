// SPDX-License-Identifier: GPL-3.0-or-later
// The fake sound device of the tests (library kplatform_media_fake): its streams move with a
// clock the test gives, such as the headless window host's virtual clock, so the order of a
// sound loop's positions and messages is tested without a sound server.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/media/device.h"

namespace kp::media {

class FakeDevice : public Device {
 public:
  // `now_ms` is the clock in milliseconds; streams start at the time they open.
  explicit FakeDevice(std::function<uint64_t()> now_ms);
  ~FakeDevice() override;

  // Brings every open stream to the clock's time, calling their listeners here: playback plays
  // what is queued (nothing while paused, before a period is queued or Drain asked, or when it
  // runs dry), capture records from the capture source.
  void Pump();
  // What capture streams record: these bytes, then silence.
  void SetCaptureSource(std::vector<uint8_t> bytes);
  // The bytes played by every playback stream, in the order played, since the last call.
  std::vector<uint8_t> TakePlayed();
  // The playback streams opened since the device was made.
  uint64_t PlaybacksOpened();
  // The next open fails with kStreamFailed, as when a server refuses the format.
  void RefuseNextOpen();

  Status OpenPlayback(const PcmFormat& format, uint32_t period_bytes, PlaybackListener* listener,
                      std::unique_ptr<PlaybackStream>* out) override;
  Status OpenCapture(const PcmFormat& format, uint32_t period_bytes, CaptureListener* listener,
                     std::unique_ptr<CaptureStream>* out) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace kp::media
