// SPDX-License-Identifier: GPL-3.0-or-later
// Overlapping photos for the stitching tests: one wide scene of fine detail made by ImageMagick
// as a cylindrical picture of 210 degrees, and rectilinear frames of 50 degrees that nona renders
// from it at yaws 25 degrees apart, flattened to 24-bit TIFF files frame0.tif, frame1.tif, ...
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace nona_frames {

inline const std::filesystem::path kNona = "/usr/bin/nona";
constexpr double kFrameFov = 50;
constexpr int kFrameWidth = 400, kFrameHeight = 300;
constexpr double kYawStep = 25;
constexpr double kPi = 3.14159265358979323846;

// The frames' pixel focal length and its 35-mm equivalent (over the diagonal's share).
inline double FocalPixels() { return kFrameWidth / 2.0 / std::tan(kFrameFov / 2 * kPi / 180); }
inline double TrueFocal35() { return FocalPixels() * std::sqrt(1872.0) / std::hypot(kFrameWidth, kFrameHeight); }

// Renders a nona project into `out` (a name without its extension) on one thread: nona's threads
// round a few thousand pixels of a frame one level apart from run to run, and what the stitching
// finds in the frames moved with them.
inline kelvo::test::RunResult RunNona(const std::string& out, const std::filesystem::path& project,
                                      const std::filesystem::path& dir) {
  return kelvo::test::RunProgram(kNona, {"-o", out, project.string()}, {{"OMP_NUM_THREADS", "1"}}, dir);
}

inline std::filesystem::path FramePath(const std::filesystem::path& dir, int k) {
  return dir / ("frame" + std::to_string(k) + ".tif");
}

// Writes `count` frames centred on the scene's middle into dir; the scene's grain is ImageMagick's
// Gaussian noise of that strength over the plasma.
inline void MakeFrames(const std::filesystem::path& dir, int count, const char* grain = "3") {
  // One thread, so the noise does not repeat down the rows.
  imageops_test::RunTool({"MAGICK_THREAD_LIMIT=1", "convert", "-seed", "11", "-size", "2800x700", "plasma:fractal",
                          "-seed", "5", "-attenuate", grain, "+noise", "Gaussian", "-depth", "8",
                          (dir / "scene.tif").string()});
  for (int k = 0; k < count; ++k) {
    const double yaw = (k - (count - 1) / 2.0) * kYawStep;
    const std::filesystem::path pto = dir / ("frame" + std::to_string(k) + ".pto");
    std::ofstream(pto) << "p f0 w" << kFrameWidth << " h" << kFrameHeight << " v" << kFrameFov
                       << " n\"TIFF c:NONE\"\nm g1 i0\ni w2800 h700 f1 v210 r0 p0 y" << -yaw << " n\"scene.tif\"\n";
    const std::string out = (dir / ("nona" + std::to_string(k))).string();
    const auto run = RunNona(out, pto, dir);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    imageops_test::RunTool({"convert", out + ".tif", "-background", "gray50", "-flatten", "-alpha", "off", "-depth",
                            "8", FramePath(dir, k).string()});
  }
}

}  // namespace nona_frames
