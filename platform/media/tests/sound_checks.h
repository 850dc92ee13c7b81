// SPDX-License-Identifier: GPL-3.0-or-later
// What the sound tests measure: test sounds made with sox, and the frequency and loudness of
// 16-bit PCM.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace kp::media::test {

// Runs sox with the arguments; fails the calling test when sox fails.
inline void Sox(const std::vector<std::string>& args) {
  const auto run = kelvo::test::RunProgram("/usr/bin/sox", args);
  ASSERT_EQ(run.exit_code, 0) << run.err;
}

// The samples of one channel of interleaved 16-bit PCM.
inline std::vector<int16_t> Channel(const std::vector<uint8_t>& pcm, int channels, int channel) {
  std::vector<int16_t> out;
  for (size_t at = size_t(channel) * 2; at + 1 < pcm.size(); at += size_t(channels) * 2) {
    int16_t value;
    std::memcpy(&value, pcm.data() + at, 2);
    out.push_back(value);
  }
  return out;
}

// The first and last index whose magnitude reaches `threshold`; {0, 0} for silence.
inline std::pair<size_t, size_t> LoudSpan(const std::vector<int16_t>& samples, int threshold) {
  size_t first = samples.size(), last = 0;
  for (size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(int(samples[i])) >= threshold) {
      first = std::min(first, i);
      last = i;
    }
  }
  return first < samples.size() ? std::pair{first, last} : std::pair<size_t, size_t>{0, 0};
}

// The frequency of a steady tone from its rising zero crossings over [begin, end); a crossing
// counts only after the wave went below -1000, so coding noise near zero adds none.
inline double ToneFrequency(const std::vector<int16_t>& samples, size_t begin, size_t end, uint32_t rate) {
  size_t first = 0, last = 0, count = 0;
  bool armed = false;
  for (size_t i = begin; i < end && i < samples.size(); ++i) {
    if (samples[i] < -1000) {
      armed = true;
    } else if (armed && samples[i] >= 0) {
      armed = false;
      if (count == 0) first = i;
      last = i;
      ++count;
    }
  }
  return count < 2 ? 0.0 : double(count - 1) * rate / double(last - first);
}

}  // namespace kp::media::test
