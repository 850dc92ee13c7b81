// SPDX-License-Identifier: GPL-3.0-or-later
// The brush's latency on a real X server: the pointer moved through the server's test
// extension over a 24-megapixel photo in the editor's view, timed until the view has taken the
// move and painted its dabs to the desktop host's window, at fit and at 100 %, beside OpenCV
// doing the same pixel work (bench/brush_latency.h). Medians of 300 moves; the goal is under
// 16 ms a move. Needs an X display (xvfb-run); run from the optimised build:
// build-release/bench/brush_latency_desktop_bench.
#include "bench/brush_latency.h"
#include "platform/ui/host_qt.h"

namespace {

// Dispatches this thread's messages until the view has had the pointer message and has no
// paint left to do; waiting in between lets the host take the server's events.
void PumpUntilPainted(HWND view, UINT seen) {
  bool arrived = false;
  for (;;) {
    MSG msg{};
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.hwnd == view && msg.message == seen) arrived = true;
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    RECT pending{};
    if (arrived && !::GetUpdateRect(view, &pending, FALSE)) return;
    ::WaitMessage();
  }
}

}  // namespace

int main() {
  KbaInit();
  const kp::ui::qt_host::Scope host;
  if (!kp::ui::RegisterStandardControlClasses()) return 1;
  return brush_latency::RunBothZooms("X server", [](brush_latency::Session& session) {
    const HWND view = session.View();
    const auto screen = [view](POINT at) {
      ::ClientToScreen(view, &at);
      return at;
    };
    const auto button = [view, screen](bool press) {
      return [view, screen, press](POINT at) {
        kp::ui::qt_host::FakeMouse(screen(at), 1, press);
        PumpUntilPainted(view, press ? WM_LBUTTONDOWN : WM_LBUTTONUP);
      };
    };
    const auto move = [view, screen](POINT at) {
      kp::ui::qt_host::FakeMouse(screen(at), 0, false);
      PumpUntilPainted(view, WM_MOUSEMOVE);
    };
    return session.TimeMoves(button(true), move, button(false), [] {});
  });
}
