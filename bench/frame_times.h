// SPDX-License-Identifier: GPL-3.0-or-later
// Frame times of a benchmark that steps an interface, in milliseconds, reported as the median,
// the 99th percentile and the worst frame.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

class FrameTimes {
 public:
  template <typename Step>
  void Time(Step step) {
    const auto start = std::chrono::steady_clock::now();
    step();
    frames_.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  // The counters' names begin with `prefix`, for a benchmark that times two kinds of frame.
  void Report(benchmark::State& state, const std::string& prefix = "") {
    std::sort(frames_.begin(), frames_.end());
    if (frames_.empty()) return;
    state.counters[prefix + "median_ms"] = frames_[frames_.size() / 2];
    state.counters[prefix + "p99_ms"] = frames_[std::min(frames_.size() - 1, frames_.size() * 99 / 100)];
    state.counters[prefix + "worst_ms"] = frames_.back();
    state.counters[prefix + "frames"] = static_cast<double>(frames_.size());
  }

 private:
  std::vector<double> frames_;
};
