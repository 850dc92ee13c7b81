// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/window_host.h"

#include <atomic>
#include <chrono>

#include "platform/gdi/src/device_context.h"
#include "platform/ui/core/src/posted_cursor_pos.h"
#include "platform/ui/core/src/window.h"

namespace kp::ui {
namespace {

// Holds the process-wide pointer to the current window host and answers for it when none is set.
// Installing a host bumps a generation counter and then copies the first screen's size and DPI
// into the GDI metrics and the desktop rectangle. The screen and clock queries read the pointer
// afresh on each call.
std::atomic<WindowHost*> g_window_host{nullptr};
std::atomic<uint64_t> g_window_host_generation{0};

// Without a host: one full-HD screen at 96 DPI.
HostScreen BuiltInScreen() {
  const RECT screen{0, 0, 1920, 1080};
  return HostScreen{screen, screen, 96, true};
}

}  // namespace

WindowHost* SetWindowHost(WindowHost* host) {
  WindowHost* const previous = g_window_host.exchange(host);
  ++g_window_host_generation;
  // Read after the exchange, so the numbers come from the new host; with a null host they are 1920
  // by 1080 at 96 DPI. front() is valid because HostScreens never returns an empty list.
  const HostScreen primary = HostScreens().front();
  gdi::ScreenMetrics metrics = gdi::GetScreenMetrics();
  metrics.width = RectWidth(primary.monitor);
  metrics.height = RectHeight(primary.monitor);
  metrics.dpi = primary.dpi;
  gdi::SetScreenMetrics(metrics);
  SetDesktopRect(primary.monitor);
  return previous;
}

WindowHost* CurrentWindowHost() { return g_window_host.load(); }

uint64_t WindowHostGeneration() { return g_window_host_generation.load(); }

std::vector<HostScreen> HostScreens() {
  WindowHost* const host = CurrentWindowHost();
  std::vector<HostScreen> screens = host ? host->Screens() : std::vector<HostScreen>{};
  if (screens.empty()) screens.push_back(BuiltInScreen());
  return screens;
}

uint64_t HostNowMs() {
  if (WindowHost* host = CurrentWindowHost()) return host->NowMs();
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

}  // namespace kp::ui
