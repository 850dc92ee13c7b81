// SPDX-License-Identifier: GPL-3.0-or-later
// What the sound tests measure: test sounds made with sox, and the frequency and loudness of
// 16-bit PCM.
#pragma once

#include <algorithm>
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

// The frequency of a steady tone over [begin, end), from the lengths of its cycles between
// rising zero crossings. A crossing counts only after the wave went below -1000, so coding
// noise near zero adds none; cycles far from the median length (a dropout of a loaded
// machine's sound server) are left out.
inline double ToneFrequency(const std::vector<int16_t>& samples, size_t begin, size_t end, uint32_t rate) {
  std::vector<size_t> cycles;
  size_t previous = 0;
  bool armed = false, seen = false;
  for (size_t i = begin; i < end && i < samples.size(); ++i) {
    if (samples[i] < -1000) {
      armed = true;
    } else if (armed && samples[i] >= 0) {
      armed = false;
      if (seen) cycles.push_back(i - previous);
      previous = i;
      seen = true;
    }
  }
  if (cycles.empty()) return 0.0;
  std::vector<size_t> sorted = cycles;
  std::nth_element(sorted.begin(), sorted.begin() + sorted.size() / 2, sorted.end());
  const double median = double(sorted[sorted.size() / 2]);
  double total = 0;
  size_t count = 0;
  for (const size_t cycle : cycles) {
    if (cycle > median / 2 && cycle < median * 3 / 2) {
      total += double(cycle);
      ++count;
    }
  }
  return double(count) * rate / total;
}

}  // namespace kp::media::test
