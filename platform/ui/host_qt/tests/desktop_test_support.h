// SPDX-License-Identifier: GPL-3.0-or-later
// Shared pieces of the desktop host's tests: the desktop window that shows a top-level
// window, and reading messages until something has happened.
#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QWindow>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <utility>

#include "platform/ui/host_qt.h"
#include "platform/ui/host_qt/src/geometry.h"
#include "platform/ui/sysmetrics.h"
#include "platform/ui/user.h"

namespace desktop_test {

// How long a wait for something that should happen soon goes on before the test fails.
inline constexpr UINT kGiveUpMs = 30000;

// The desktop window that shows a top-level window: the visible one at its rectangle.
inline QWindow* DesktopWindowOf(HWND hwnd) {
  RECT rect{};
  GetWindowRect(hwnd, &rect);
  const QRect wanted = kp::ui::qt_host::ToQRect(rect);
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (window->isVisible() && window->geometry() == wanted) return window;
  }
  return nullptr;
}

// Where a test writes its screenshot `name`: the build's screenshot folder beside the test
// programs' folder, a file for each screen depth. One test program runs on screens of 24 and
// 30 bits at the same time, and a screenshot read back while the other run rewrites it would
// be a half-written file.
inline std::string ScreenshotPath(const std::string& name) {
  const std::filesystem::path folder =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "screenshots";
  std::filesystem::create_directories(folder);
  const int depth = QGuiApplication::primaryScreen()->depth();
  return (folder / (name + "-" + std::to_string(depth) + "bit.png")).string();
}

// Reads and dispatches messages until `done` holds; a thread timer every `tick_ms` makes
// sure it is asked even when nothing else arrives. Gives up after a long while, so that a
// fault fails instead of hanging.
inline bool PumpUntil(const std::function<bool()>& done, UINT tick_ms = 20) {
  const UINT_PTR ticker = SetTimer(nullptr, 0, tick_ms, nullptr);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kGiveUpMs);
  MSG msg{};
  while (!done() && std::chrono::steady_clock::now() < give_up && GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  KillTimer(nullptr, ticker);
  return done();
}

// Registers a window class that does nothing of its own on the dialog face colour.
inline void RegisterFaceClass(const wchar_t* name, UINT style = 0) {
  WNDCLASSW wc{};
  wc.style = style;
  wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
    return DefWindowProcW(hwnd, message, wParam, lParam);
  };
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  wc.lpszClassName = name;
  RegisterClassW(&wc);
}

// Reads messages until a screenshot written to `path` shows each colour at its screen point,
// taking one on each tick (and on each message).
inline bool ScreenShows(const std::string& path, std::initializer_list<std::pair<QPoint, QColor>> expected,
                        UINT tick_ms = 20) {
  return PumpUntil(
      [&] {
        if (!kp::ui::qt_host::GrabScreenPng(path)) return false;
        const QImage shot(QString::fromStdString(path));
        if (shot.isNull()) return false;
        for (const auto& [point, colour] : expected) {
          if (shot.pixelColor(point) != colour) return false;
        }
        return true;
      },
      tick_ms);
}

// Reads, translates and dispatches what is queued now.
inline void DispatchQueued() {
  MSG msg{};
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

}  // namespace desktop_test
