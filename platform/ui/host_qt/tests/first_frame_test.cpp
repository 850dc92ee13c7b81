// SPDX-License-Identifier: GPL-3.0-or-later
// A window shown and painted reaches the screen while its thread is still busy with the posted
// work after it, as a program's start lists its first folder before it waits: its first frame
// goes to the screen as soon as the X server shows the window, not only once the thread waits
// and Qt hears of it; what is painted after it, while the thread is still busy, follows it,
// without the thread waiting for the server to take it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>
#include <xcb/xcb.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/gdi/objects.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/tests/desktop_test_support.h"
#include "platform/ui/screen_pixels.h"
#include "platform/ui/user.h"

namespace {

constexpr COLORREF kWindowColour = RGB(30, 160, 90);
constexpr uint32_t kWindowPixel = 0x1EA05Au;
constexpr COLORREF kRepaintColour = RGB(200, 40, 70);
constexpr uint32_t kRepaintPixel = 0xC82846u;
constexpr RECT kWindow{120, 90, 320, 240};
constexpr UINT kWorkMessage = WM_APP + 1;
// The posted work: many steps of a few milliseconds each, far longer together than the
// desktop takes to show a window.
constexpr int kWorkSteps = 400;
constexpr auto kStepTime = std::chrono::milliseconds(2);

struct Work {
  bool repaint = false;  // the work paints the window again once it has seen it
  int steps_done = 0;
  int shown_after_steps = -1;      // the steps done when the window was first seen on the screen
  int repainted_after_steps = -1;  // ... and when its second paint was
};

bool ScreenShows(uint32_t expected) {
  const RECT middle{220, 165, 221, 166};
  uint32_t pixel = 0;
  return kp::ui::ReadScreenPixels(middle, &pixel) && pixel == expected;
}

// The second paint: the whole window in another colour.
void Repaint(HWND hwnd) {
  PAINTSTRUCT paint{};
  const HDC dc = BeginPaint(hwnd, &paint);
  const HBRUSH brush = CreateSolidBrush(kRepaintColour);
  FillRect(dc, &paint.rcPaint, brush);
  DeleteObject(brush);
  EndPaint(hwnd, &paint);
}

// One step of the work: the thread is busy for a while and looks at the screen once. Once the
// window is seen, a repainting work paints it again at once.
void Step(HWND hwnd, Work& work) {
  const auto until = std::chrono::steady_clock::now() + kStepTime;
  while (std::chrono::steady_clock::now() < until) {
  }
  ++work.steps_done;
  if (work.shown_after_steps < 0) {
    if (!ScreenShows(kWindowPixel)) return;
    work.shown_after_steps = work.steps_done;
    if (!work.repaint) return;
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);
  }
  if (work.repaint && work.repainted_after_steps < 0 && ScreenShows(kRepaintPixel)) {
    work.repainted_after_steps = work.steps_done;
  }
}

LRESULT WorkProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* const work = reinterpret_cast<Work*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_PAINT && work != nullptr && work->shown_after_steps >= 0) {
    Repaint(hwnd);
    return 0;
  }
  if (message != kWorkMessage) return DefWindowProcW(hwnd, message, wParam, lParam);
  Step(hwnd, *work);
  return 0;
}

// A window of a class of its own in the window colour, shown and painted, with the work's steps
// posted behind it; destroyed with its class at the end.
struct BusyWindow {
  BusyWindow(const wchar_t* class_name, WNDPROC proc, const RECT& rect, void* work) : name(class_name) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hbrBackground = brush;
    wc.lpszClassName = name;
    if (RegisterClassW(&wc) == 0) return;
    hwnd = CreateWindowExW(0, name, L"", WS_POPUP, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                           nullptr, nullptr, nullptr, nullptr);
    if (!hwnd) return;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(work));
    ShowWindow(hwnd, SW_SHOW);
    UpdateWindow(hwnd);
    for (int step = 0; step < kWorkSteps; ++step) PostMessageW(hwnd, kWorkMessage, 0, 0);
  }
  ~BusyWindow() {
    if (hwnd) DestroyWindow(hwnd);
    UnregisterClassW(name, nullptr);
    DeleteObject(brush);
  }
  BusyWindow(const BusyWindow&) = delete;
  BusyWindow& operator=(const BusyWindow&) = delete;

  const wchar_t* const name;
  const HBRUSH brush = CreateSolidBrush(kWindowColour);
  HWND hwnd = nullptr;
};

// Shows the window, posts the work behind it and pumps until the work is done.
void ShowAndWork(Work& work) {
  kp::ui::qt_host::Scope host;
  const BusyWindow window(L"DesktopFirstFrameTest", WorkProc, kWindow, &work);
  ASSERT_NE(window.hwnd, nullptr);
  ASSERT_TRUE(desktop_test::PumpUntil([&] { return work.steps_done == kWorkSteps; }));
  EXPECT_TRUE(desktop_test::PumpUntil([&] { return ScreenShows(work.repaint ? kRepaintPixel : kWindowPixel); }));
}

TEST(DesktopFirstFrame, AWindowReachesTheScreenWhileItsThreadWorksThroughPostedMessages) {
  Work work;
  ShowAndWork(work);
  EXPECT_GE(work.shown_after_steps, 1) << "the window reached the screen only once the work was done";
}

TEST(DesktopFirstFrame, WhatIsPaintedAfterTheFirstFrameFollowsItWhileTheThreadWorks) {
  Work work;
  work.repaint = true;
  ShowAndWork(work);
  ASSERT_GE(work.shown_after_steps, 1) << "the window reached the screen only once the work was done";
  EXPECT_GE(work.repainted_after_steps, 1) << "the second paint reached the screen only once the work was done";
}

// A window large enough that its pixels fill the connection's socket many times over.
constexpr int kLargeWidth = 1000;
constexpr int kLargeHeight = 800;

// The X server's process, by the credentials of a connection's socket; 0 when unknown.
pid_t XServerProcess() {
  xcb_connection_t* const connection = xcb_connect(nullptr, nullptr);
  ucred credentials{};
  socklen_t length = sizeof credentials;
  const bool known = xcb_connection_has_error(connection) == 0 &&
                     getsockopt(xcb_get_file_descriptor(connection), SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0;
  xcb_disconnect(connection);
  return known ? credentials.pid : 0;
}

// The process's resident memory in kB.
long ResidentKb() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// Work that stops the X server once the window's first frame is on the screen, then paints the
// whole window again and again (megabytes each for the server to take) and goes on. A watch lets
// the server go on a second after it stopped, and notes how far the work got after the first
// paint meanwhile.
struct StalledServerWork {
  static constexpr int kRepaints = 30;
  pid_t server = 0;
  std::atomic<int> steps_done{0};
  int steps_at_stop = -1;
  std::atomic<int> steps_at_repaint{-1};
  std::atomic<int> steps_after_repaint_while_stopped{-1};
  long resident_kb_at_repaint = 0;
  long resident_kb_after_repaints = 0;
  std::thread watch;
};

void WatchStoppedServer(StalledServerWork& work) {
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const int at_repaint = work.steps_at_repaint;
  if (at_repaint >= 0) work.steps_after_repaint_while_stopped = work.steps_done - at_repaint;
  kill(work.server, SIGCONT);
}

void StalledServerStep(HWND hwnd, StalledServerWork& work) {
  constexpr int kStepsBeforeRepaint = 10;  // longer than the host waits between early puts
  const auto until = std::chrono::steady_clock::now() + kStepTime;
  while (std::chrono::steady_clock::now() < until) {
  }
  const int done = ++work.steps_done;
  if (work.steps_at_stop < 0) {
    if (!ScreenShows(kWindowPixel) || kill(work.server, SIGSTOP) != 0) return;
    work.steps_at_stop = done;
    work.watch = std::thread(WatchStoppedServer, std::ref(work));
  } else if (const int repaint = done - work.steps_at_stop - kStepsBeforeRepaint;
             repaint >= 0 && repaint < StalledServerWork::kRepaints) {
    InvalidateRect(hwnd, nullptr, FALSE);
    UpdateWindow(hwnd);  // its pixels go to the stopped server when the thread reads its queue
    if (repaint == 0) {
      work.steps_at_repaint = done;
      work.resident_kb_at_repaint = ResidentKb();
    }
    if (repaint == StalledServerWork::kRepaints - 1) work.resident_kb_after_repaints = ResidentKb();
  }
}

LRESULT StalledServerProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* const work = reinterpret_cast<StalledServerWork*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (message == WM_PAINT && work != nullptr && work->steps_at_stop >= 0) {
    Repaint(hwnd);
    return 0;
  }
  if (message != kWorkMessage) return DefWindowProcW(hwnd, message, wParam, lParam);
  StalledServerStep(hwnd, *work);
  return 0;
}

TEST(DesktopFirstFrame, TheThreadGoesOnWhileTheServerIsSlowToTakeWhatItPaintedEarly) {
  StalledServerWork work;
  work.server = XServerProcess();
  ASSERT_GT(work.server, 0) << "the X server's process is not known";
  kp::ui::qt_host::Scope host;
  const BusyWindow window(L"DesktopStalledServerTest", StalledServerProc, RECT{100, 100, 100 + kLargeWidth, 100 + kLargeHeight},
                          &work);
  ASSERT_NE(window.hwnd, nullptr);
  const bool worked = desktop_test::PumpUntil([&] { return work.steps_done == kWorkSteps; });
  if (work.watch.joinable()) work.watch.join();
  ASSERT_GE(work.steps_at_stop, 0) << "the window's first frame did not reach the screen";
  EXPECT_TRUE(worked);
  EXPECT_GT(work.steps_after_repaint_while_stopped, 0) << "the thread waited for the stopped server to take its paint";
  // The paints the server could not take yet are one put, not a pile of copies of the window.
  const long window_kb = kLargeWidth * kLargeHeight * 4 / 1024;
  EXPECT_LT(work.resident_kb_after_repaints - work.resident_kb_at_repaint, 3 * window_kb);
  EXPECT_TRUE(desktop_test::PumpUntil([] { return ScreenShows(kRepaintPixel); }));
}

}  // namespace
