// SPDX-License-Identifier: GPL-3.0-or-later
// The overlapping photos of the panorama window programs: a cylindrical picture of 210 degrees
// made by ImageMagick, and four rectilinear frames of 50 degrees, 25 degrees apart, that nona
// renders from it into <dir>/photos as IMG_0001.tif to IMG_0004.tif; exiftool tags the first
// with a camera.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/ui/tests/screenshot_program.h"

namespace panorama_photos {

constexpr int kPhotos = 4;
constexpr char kMake[] = "Testmaker";
constexpr char kModel[] = "Frame One";

inline bool Exec(const std::vector<std::string>& command) {
  std::string ignored;
  return OutputOf(command, ignored);
}

inline bool MakePhotos(const std::filesystem::path& dir) {
  if (!Exec({"env", "MAGICK_THREAD_LIMIT=1", "convert", "-seed", "11", "-size", "2800x700", "plasma:fractal", "-seed",
            "5", "-attenuate", "3", "+noise", "Gaussian", "-depth", "8", (dir / "scene.tif").string()})) {
    return false;
  }
  std::filesystem::create_directories(dir / "photos");
  for (int k = 0; k < kPhotos; ++k) {
    const std::filesystem::path pto = dir / ("frame" + std::to_string(k) + ".pto");
    std::ofstream(pto) << "p f0 w400 h300 v50 n\"TIFF c:NONE\"\nm g1 i0\ni w2800 h700 f1 v210 r0 p0 y"
                       << -(k - 1.5) * 25 << " n\"scene.tif\"\n";
    const std::string nona = (dir / ("nona" + std::to_string(k))).string();
    const std::string photo = (dir / "photos" / ("IMG_000" + std::to_string(k + 1) + ".tif")).string();
    if (!Exec({"nona", "-o", nona, pto.string()}) ||
        !Exec({"convert", nona + ".tif", "-background", "gray50", "-flatten", "-alpha", "off", "-depth", "8", photo})) {
      return false;
    }
  }
  return Exec({"exiftool", "-q", "-overwrite_original", std::string("-Make=") + kMake, std::string("-Model=") + kModel,
              (dir / "photos" / "IMG_0001.tif").string()});
}

}  // namespace panorama_photos
