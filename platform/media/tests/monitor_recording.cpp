// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/media/tests/monitor_recording.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/media/tests/sound_checks.h"

namespace kp::media::test {

Recorder::Recorder(Device* device, const PcmFormat& format, uint32_t period) {
  EXPECT_EQ(device->OpenCapture(format, period, this, &stream_), Status::kOk);
  // A failed open leaves no thread to join, so Finish then returns the empty bytes_ without
  // touching the null stream_.
  if (stream_) reader_ = std::thread([this] { Drain(); });
}

// Joins the reader if Finish was not called before; destroying a joinable std::thread would end
// the program.
Recorder::~Recorder() { Finish(); }

std::vector<uint8_t> Recorder::Finish() {
  if (!reader_.joinable()) return bytes_;
  stream_->Stop();
  done_ = true;
  reader_.join();
  // Once the reader is joined, bytes_ belongs to this thread alone; this last pass collects what
  // was captured after the reader's final look.
  TakeReadable();
  return bytes_;
}

void Recorder::Drain() {
  while (!done_) {
    TakeReadable();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void Recorder::TakeReadable() {
  std::vector<uint8_t> piece(stream_->Readable());
  // Trims the piece to what Read really gave, so no zero padding enters the recording.
  piece.resize(stream_->Read(piece.data(), piece.size()));
  bytes_.insert(bytes_.end(), piece.begin(), piece.end());
}

void ExpectTone(const std::vector<uint8_t>& recording, const PcmFormat& format, double seconds) {
  for (int channel = 0; channel < format.channels; ++channel) {
    SCOPED_TRACE("channel " + std::to_string(channel));
    const auto samples = Channel(recording, format.channels, channel);
    const auto [first, last] = LoudSpan(samples, 4000);
    ASSERT_GT(last, first) << "the recording holds no tone";
    // The span counts samples of one channel: 24000 at 48000 Hz make 0.5 s.
    EXPECT_NEAR(double(last - first) / format.rate, seconds, 0.05);
    EXPECT_NEAR(ToneFrequency(samples, first, last, format.rate), 440.0, 2.0);
  }
}

}  // namespace kp::media::test
