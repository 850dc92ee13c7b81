// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of a screen grab that the real-window programs of the main program compare: a
// region cut from the picture, whether a region is still of one colour, as one not painted yet
// is, and a region taken only once it has settled.
#pragma once

#include <QImage>
#include <chrono>
#include <functional>
#include <string>

#include "klu/tests/child_program.h"
#include "platform/ui/user.h"

namespace window_program {

inline QImage Region(const std::string& png, const RECT& area) {
  return QImage(QString::fromStdString(png)).copy(area.left, area.top, area.right - area.left, area.bottom - area.top);
}

inline bool Uniform(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      if (image.pixel(x, y) != image.pixel(0, 0)) return false;
    }
  }
  return true;
}

// The region `grab` answers once `wanted` takes it and it has stayed unchanged for `settle`: a
// loaded desktop may show a picture half drawn first, or keep an old one on the screen, for
// longer than two grabs take. Null when it does not settle within the patience.
inline QImage SettledRegion(std::chrono::milliseconds patience, std::chrono::milliseconds settle,
                            const std::function<QImage()>& grab, const std::function<bool(const QImage&)>& wanted) {
  QImage last;
  auto unchangedSince = std::chrono::steady_clock::now();
  const bool settled = WaitFor(patience, [&] {
    const QImage now = grab();
    const auto at = std::chrono::steady_clock::now();
    if (!wanted(now) || now != last) {
      last = now;
      unchangedSince = at;
      return false;
    }
    return at - unchangedSince >= settle;
  });
  return settled ? last : QImage();
}

}  // namespace window_program
