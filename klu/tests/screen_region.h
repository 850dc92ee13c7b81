// SPDX-License-Identifier: GPL-3.0-or-later
// The parts of a screen grab that the real-window programs of the main program compare: a
// region cut from the picture, and whether a region is still of one colour, as one not
// painted yet is.
#pragma once

#include <QImage>
#include <string>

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

}  // namespace window_program
