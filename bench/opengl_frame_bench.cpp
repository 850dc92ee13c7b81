// SPDX-License-Identifier: GPL-3.0-or-later
// The window layer's cost of one OpenGL frame on the desktop host: a drawing thread of its own
// makes its context current on a 640x480 child window, clears it and swaps, frame after frame,
// while the window's thread runs its message loop; beside Qt's QOpenGLContext doing the same on
// a QWindow of that size from a thread of its own, in the same run. Each figure is the median
// of 600 frames. Needs an X display (xvfb-run); run from the optimised build:
// build-rel/bench/opengl_frame_bench.
#include <GL/gl.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QWindow>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/bench_smoke.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/opengl.h"
#include "platform/ui/user.h"

namespace {

using Clock = std::chrono::steady_clock;
const int kFrames = BenchWork(600, 2);
constexpr int kWidth = 640, kHeight = 480;

LRESULT PlainProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

double MedianMs(std::vector<double> times) {
  if (times.empty()) return 0;
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  return times[times.size() / 2];
}

// Runs the messages of this thread until `done`.
void PumpUntil(const std::atomic<bool>& done) {
  const UINT_PTR ticker = SetTimer(nullptr, 0, 5, nullptr);
  MSG msg{};
  while (!done && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(nullptr, ticker);
}

// One frame: current, cleared, swapped and finished.
template <typename Frame>
std::vector<double> TimeFrames(Frame frame) {
  std::vector<double> times;
  for (int i = 0; i < kFrames; ++i) {
    const auto start = Clock::now();
    if (!frame(i)) break;
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  return times;
}

double OursMs() {
  WNDCLASSW wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = PlainProc;
  wc.lpszClassName = L"OpenGLFrameBench";
  RegisterClassW(&wc);
  const HWND top = CreateWindowExW(0, L"OpenGLFrameBench", L"", WS_POPUP | WS_VISIBLE, 0, 0, kWidth + 20,
                                   kHeight + 20, nullptr, nullptr, nullptr, nullptr);
  const HWND view = CreateWindowExW(0, L"OpenGLFrameBench", L"", WS_CHILD | WS_VISIBLE, 10, 10, kWidth, kHeight, top,
                                    nullptr, nullptr, nullptr);
  const HDC dc = GetDC(view);
  PIXELFORMATDESCRIPTOR request{};
  request.nSize = sizeof request;
  request.nVersion = 1;
  request.dwFlags = PFD_DOUBLEBUFFER | PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
  request.cColorBits = 24;
  const int format = ChoosePixelFormat(dc, &request);
  if (!format || !SetPixelFormat(dc, format, &request)) return -1;
  std::atomic<bool> done{false};
  std::vector<double> times;
  std::thread drawer([&] {
    const HGLRC context = wglCreateContext(dc);
    if (context) {
      times = TimeFrames([&](int i) {
        if (!wglMakeCurrent(dc, context)) return false;
        glClearColor(float(i % 2), 0.5f, 0.25f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        const bool swapped = SwapBuffers(dc) != FALSE;
        glFinish();
        return swapped;
      });
      wglMakeCurrent(nullptr, nullptr);
      wglDeleteContext(context);
    }
    done = true;
    PostThreadMessageW(0, WM_NULL, 0, 0);
  });
  PumpUntil(done);
  drawer.join();
  ReleaseDC(view, dc);
  DestroyWindow(top);
  UnregisterClassW(L"OpenGLFrameBench", nullptr);
  return times.size() == size_t(kFrames) ? MedianMs(times) : -1;
}

double QtMs() {
  QWindow window;
  window.setSurfaceType(QSurface::OpenGLSurface);
  window.resize(kWidth, kHeight);
  window.show();
  std::atomic<bool> done{false};
  std::vector<double> times;
  std::thread drawer([&] {
    QOpenGLContext context;
    if (context.create()) {
      times = TimeFrames([&](int i) {
        if (!context.makeCurrent(&window)) return false;
        glClearColor(float(i % 2), 0.5f, 0.25f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        context.swapBuffers(&window);
        glFinish();
        return true;
      });
      context.doneCurrent();
    }
    done = true;
  });
  while (!done) QGuiApplication::processEvents(QEventLoop::AllEvents, 5);
  drawer.join();
  return times.size() == size_t(kFrames) ? MedianMs(times) : -1;
}

}  // namespace

int main() {
  const kp::ui::qt_host::Scope host;
  const double ours = OursMs();
  const double qt = QtMs();
  std::printf("one frame on a thread of its own, median of %d, %dx%d\n", kFrames, kWidth, kHeight);
  std::printf("window layer (current, clear, swap)   %8.3f ms\n", ours);
  std::printf("QOpenGLContext on a QWindow            %8.3f ms\n", qt);
  if (ours > 0 && qt > 0) std::printf("ours / Qt                               %8.2f\n", ours / qt);
  return ours > 0 && qt > 0 ? 0 : 1;
}
