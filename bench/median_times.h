// SPDX-License-Identifier: GPL-3.0-or-later
// The iteration times of the sides of a whole-process benchmark, kept by name, and the line
// that ends its run with both medians, their difference and their ratio.
#pragma once

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

// The iteration times of one side, in seconds.
inline std::vector<double>& SideTimes(const std::string& side) {
  static std::map<std::string, std::vector<double>> all;
  return all[side];
}

inline double MedianMs(const std::string& side) {
  std::vector<double> times = SideTimes(side);
  if (times.empty()) return 0;
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2] * 1000;
}

// Prints "<what>: median <ours> ms, <peer name> <peer> ms: <difference> ms more, ratio <ratio>"
// when both sides ran.
inline void PrintMedianRatio(const char* what, const std::string& ours, const std::string& peer) {
  const double ours_ms = MedianMs(ours), peer_ms = MedianMs(peer);
  if (ours_ms > 0 && peer_ms > 0) {
    std::printf("%s: median %.2f ms, %s %.2f ms: %.2f ms more, ratio %.2f\n", what, ours_ms, peer.c_str(), peer_ms,
                ours_ms - peer_ms, ours_ms / peer_ms);
  }
}
