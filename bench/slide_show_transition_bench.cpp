// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show's transition effects at 1920x1080: each effect run through all its steps on a
// window of the headless host (one step as the 10 ms timer draws it, window repaint included),
// beside an 8 MB memcpy (one full-screen buffer) timed in the same run. Prints, per effect, the
// mean and the slowest step in milliseconds and the slowest step over the memcpy. The goal is a
// step well within the 10 ms tick. Run from the optimised build: build-rel/bench/slide_show_transition_bench.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/bench_run.h"
#include "klu/viewer/slide_show_transition.h"
#include "platform/ui/host_null.h"
#include "platform/ui/message_log.h"
#include "platform/ui/styles.h"
#include "platform/ui/user.h"
#include "platform/win/random.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kW = 1920, kH = 1080;

double Ms(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double MemcpyMs() {
  std::vector<char> from(size_t{8} << 20, 1), to(size_t{8} << 20);
  double best = 1e30;
  for (int round = 0; round < 20; ++round) {
    const auto start = Clock::now();
    std::memcpy(to.data(), from.data(), from.size());
    best = std::min(best, Ms(start));
    from[round] = to[round + 1];
  }
  return best;
}

void Paint(CKluSlideShowTransition& transition, int seed) {
  uint32_t* bits = transition.GetNewImageBits();
  for (size_t i = 0; i < size_t{kW} * kH; ++i) bits[i] = static_cast<uint32_t>(i * 2654435761u + seed);
}

}  // namespace

int main() {
  BenchFolder();
  kp::ui::null_host::Scope host;
  kp::ui::null_host::MessageLog log(L"TransitionBench");
  const HWND window = CreateWindowExW(0, log.ClassName().c_str(), nullptr, WS_POPUP | WS_VISIBLE, 0, 0, kW, kH,
                                      nullptr, nullptr, nullptr, nullptr);
  CKluSlideShowTransition transition(0);
  transition.SetRect(RECT{0, 0, kW, kH});
  transition.Init(window);
  const double memcpyMs = MemcpyMs();
  std::printf("memcpy 8 MB: %.3f ms\n", memcpyMs);
  std::printf("effect  steps  mean ms  slowest ms  slowest/memcpy\n");
  double worst = 0;
  for (int effect = 0; effect < kTransitionEffectCount; ++effect) {
    BOOL flags[kTransitionEffectCount] = {};
    flags[effect] = TRUE;
    transition.SetEnabledEffects(flags);
    Paint(transition, 1);
    transition.SkipNextEffect();
    transition.Start();
    Paint(transition, 2);
    SeedRandom15(effect + 1);
    transition.Start();
    int steps = 0;
    double total = 0, slowest = 0;
    while (transition.IsRunning()) {
      const auto start = Clock::now();
      CKluSlideShowTransition::OnStep(window, WM_TIMER, reinterpret_cast<UINT_PTR>(&transition), 0);
      const double ms = Ms(start);
      total += ms;
      slowest = std::max(slowest, ms);
      ++steps;
    }
    worst = std::max(worst, slowest);
    std::printf("%6d  %5d  %7.3f  %10.3f  %14.2f\n", effect, steps, total / steps, slowest, slowest / memcpyMs);
  }
  std::printf("slowest step of all: %.3f ms (%.2f x memcpy; tick 10 ms)\n", worst, worst / memcpyMs);
  transition.Destroy();
  DestroyWindow(window);
  return 0;
}
