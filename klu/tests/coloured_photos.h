// SPDX-License-Identifier: GPL-3.0-or-later
// Plain-coloured photos made at test time for the programs that run klu on a folder of photos,
// and where the red one shows on the screen.
#pragma once

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <string>

#include "klu/tests/editor_screen.h"

namespace coloured_photos {

// A red, a lime and a blue 640 x 480 JPEG made by ImageMagick in the folder; false when one
// could not be made.
inline bool Make(const std::filesystem::path& photos) {
  std::filesystem::create_directories(photos);
  for (const char* colour : {"red", "lime", "blue"}) {
    if (!editor_screen::RunTool(
            {"convert", "-size", "640x480", std::string("xc:") + colour, (photos / colour).string() + ".jpg"}, photos)) {
      return false;
    }
  }
  return true;
}

// The box of the area's red pixels (its left -1 when there are none).
inline editor_screen::Box RedBox(const QImage& area) {
  editor_screen::Box box{area.width(), area.height(), -1, -1};
  for (int y = 0; y < area.height(); ++y) {
    for (int x = 0; x < area.width(); ++x) {
      const QRgb pixel = area.pixel(x, y);
      if (qRed(pixel) > 200 && qGreen(pixel) < 60 && qBlue(pixel) < 60) {
        box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
      }
    }
  }
  return box.right < 0 ? editor_screen::Box{} : box;
}

}  // namespace coloured_photos
