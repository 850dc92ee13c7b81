// SPDX-License-Identifier: GPL-3.0-or-later
// Where the main bar's module buttons stand on a photograph of the screen, for the real-window
// programs that click them, the main window maximised over the screen, and a click on one.
#pragma once

#include <QImage>
#include <QString>
#include <chrono>
#include <string>
#include <vector>

#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/user.h"

namespace main_bar_buttons {

// The main bar's module buttons (Manager, Viewer, Editor, RAW) on the screen: the last four runs of columns
// of the upper row's right part that hold caption pixels (lighter than the dark row), thin
// separator lines and the window's border left out.
inline std::vector<POINT> ModuleButtonCentres(const std::string& png) {
  const QImage screen(QString::fromStdString(png));
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const int top = -frame.top + 4;
  const int bottom = -frame.top + 28;
  const auto light = [&](int x) {
    for (int y = top; y < bottom; ++y) {
      if (qGray(screen.pixel(x, y)) > 90) return true;
    }
    return false;
  };
  std::vector<POINT> centres;
  int start = -1;
  int last = -1;
  const auto close = [&] {
    if (start >= 0 && last - start >= 8) centres.push_back(POINT{(start + last) / 2, (top + bottom) / 2});
    start = -1;
  };
  for (int x = screen.width() / 2; x < screen.width() + frame.right - 2; ++x) {
    if (!light(x)) {
      if (start >= 0 && x - last > 6) close();
      continue;
    }
    if (start < 0) start = x;
    last = x;
  }
  close();
  // The buttons stand at the right end; the new-tab button may come before them.
  if (centres.size() > 4) centres.erase(centres.begin(), centres.end() - 4);
  return centres;
}

// One click on a main bar button, which takes a click only while hot and acts on the release
// of a press it has shown: each input once the button has drawn its answer to the one before
// (grabbed into `png`); false when it did not.
inline bool ClickButton(POINT point, const std::string& png, std::chrono::milliseconds patience) {
  const RECT button{point.x - 16, point.y - 8, point.x + 16, point.y + 8};
  const QImage cold = screen_area::Now(png, button);
  kp::ui::qt_host::FakeMouse(point, 0, false);
  const bool hot = screen_area::Changes(png, button, cold, patience);
  const QImage hotLook = screen_area::Of(png, button);
  kp::ui::qt_host::FakeMouse(point, 1, true);
  const bool pressed = hot && screen_area::Changes(png, button, hotLook, patience);
  kp::ui::qt_host::FakeMouse(point, 1, false);
  kp::ui::qt_host::FakeMouse(POINT{point.x, 600}, 0, false);
  return pressed;
}

}  // namespace main_bar_buttons
