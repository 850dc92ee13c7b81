// SPDX-License-Identifier: GPL-3.0-or-later
// The brush's latency on the headless host: from a pointer move over a 24-megapixel photo in
// the editor's view to the view presenting the move's dabs, at fit and at 100 %, beside OpenCV
// doing the same pixel work (bench/brush_latency.h). Medians of 300 moves; the goal is under
// 16 ms a move. Run from the optimised build: build-release/bench/brush_latency_bench.
#include "bench/brush_latency.h"
#include "platform/ui/host_null.h"

int main() {
  KbaInit();
  kp::ui::null_host::Scope host;
  if (!kp::ui::RegisterStandardControlClasses()) return 1;
  return brush_latency::RunBothZooms("headless host", [](brush_latency::Session& session) {
    const HWND view = session.View();
    const HWND top = ::GetParent(view);
    const auto send = [view](UINT message, WPARAM keys) {
      return [view, message, keys](POINT at) { ::SendMessageW(view, message, keys, MAKELPARAM(at.x, at.y)); };
    };
    // Painted and handed to the host's screen.
    const auto presented = [view, top] {
      ::UpdateWindow(view);
      kp::ui::null_host::TakePresented(top);
    };
    return session.TimeMoves(send(WM_LBUTTONDOWN, MK_LBUTTON), send(WM_MOUSEMOVE, MK_LBUTTON), send(WM_LBUTTONUP, 0),
                             presented);
  });
}
