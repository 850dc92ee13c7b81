// SPDX-License-Identifier: GPL-3.0-or-later
// How the real-window programs that drive another program see its answers on the screen: an
// area of the screen photographed one grab after another until it shows a change and the
// change stands drawn whole, with a patience of the caller's.
#pragma once

#include <QImage>
#include <QString>

#include <chrono>
#include <functional>
#include <set>
#include <string>

#include "klu/tests/child_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/user.h"

namespace screen_area {

// The whole screen of the window programs' virtual X server.
constexpr RECT kWholeScreen{0, 0, 1280, 1024};

// The area of a photograph of the screen.
inline QImage Of(const std::string& png, const RECT& area) {
  return QImage(QString::fromStdString(png)).copy(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

// The area of the screen as it is now, the whole screen photographed into `png`.
inline QImage Now(const std::string& png, const RECT& area) {
  kp::ui::qt_host::GrabScreenPng(png);
  return Of(png, area);
}

// The number of distinct colours of a picture: a photo's thumbnail has many, an empty cell or
// a bare screen few.
inline int Colours(const QImage& image) {
  std::set<QRgb> colours;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
  }
  return static_cast<int>(colours.size());
}

// The number of pixels in which two pictures of one size differ: a text typed into a field
// changes hundreds, a caret's blink a few.
inline int ChangedPixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height();
  int changed = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) changed += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
  }
  return changed;
}

// Waits until the area answers `shows` and a later grab finds it the same again, so the other
// program has drawn it to the end; answers whether it did within `patience`. `png` holds the
// last grab.
inline bool Stands(const std::string& png, const RECT& area, std::chrono::milliseconds patience,
                   const std::function<bool(const QImage&)>& shows) {
  QImage last;
  return window_program::WaitFor(patience, [&] {
    const QImage now = Now(png, area);
    const bool drawn = shows(now) && now == last;
    last = now;
    return drawn;
  });
}

// Waits until the area differs from `before` and stands so (Stands).
inline bool Changes(const std::string& png, const RECT& area, const QImage& before,
                    std::chrono::milliseconds patience) {
  return Stands(png, area, patience, [&before](const QImage& now) { return now != before; });
}

// Waits until the area shows at least `colours` colours and stands so (Stands).
inline bool Drawn(const std::string& png, const RECT& area, int colours, std::chrono::milliseconds patience) {
  return Stands(png, area, patience, [colours](const QImage& now) { return Colours(now) >= colours; });
}

}  // namespace screen_area
