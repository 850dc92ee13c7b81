// SPDX-License-Identifier: GPL-3.0-or-later
// pango-view's side of a text benchmark: each iteration is the time of its run with many
// layouts less that of its run with one, per layout, so that its start, its reading of the file
// and its writing of an image are not counted.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

// The seconds of one run of pango-view with `arguments` laying the text out `runs` times; -1
// when it did not run.
inline double PangoViewSeconds(const std::string& arguments, int runs) {
  const std::string command = "pango-view -q --runs=" + std::to_string(runs) + " " + arguments;
  const auto start = std::chrono::steady_clock::now();
  FILE* run = popen(command.c_str(), "r");
  if (run == nullptr || pclose(run) != 0) return -1;
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times each of the state's iterations (manual time) as one layout by pango-view with
// `arguments`, stopping when it does not run.
inline void TimePangoViewLayouts(benchmark::State& state, const std::string& arguments) {
  constexpr int kRuns = 40;
  for (auto _ : state) {
    const double one = PangoViewSeconds(arguments, 1);
    const double many = PangoViewSeconds(arguments, 1 + kRuns);
    if (one < 0 || many < 0) {
      state.SkipWithError("pango-view did not run");
      break;
    }
    state.SetIterationTime(std::max(many - one, 0.0) / kRuns);
  }
}
