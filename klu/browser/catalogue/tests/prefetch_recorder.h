// SPDX-License-Identifier: GPL-3.0-or-later
// The media services' prefetch as these tests see it: the test program defines the prefetch
// entry point itself, so every file the walk hands over is recorded with the context it came
// with. A test may hold the first hand-over until it has acted (a cancel while the walk runs).
#pragma once

#include <functional>
#include <string>
#include <vector>

struct tagKdaContext;

namespace prefetch_recorder {

struct Prefetch {
  tagKdaContext* context;
  std::string path;
};

// Forgets what was recorded and any hold.
void Reset();
std::vector<Prefetch> Taken();
// The next hand-over runs `hold` on the worker thread before it is recorded.
void HoldNext(std::function<void()> hold);

}  // namespace prefetch_recorder
