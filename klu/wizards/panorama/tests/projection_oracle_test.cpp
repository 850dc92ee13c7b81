// SPDX-License-Identifier: GPL-3.0-or-later
// The projection of a whole photo against two independent renderers of the same mapping: hugin's
// nona, given a project file that places the photo as a rectilinear image of the focal length's
// field of view and asks for a cylindrical output at the same scale (F pixels a radian), and
// ImageMagick's plane-to-cylinder distortion. Both are compared over the area both cover.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kba/kim_image_ref.h"
#include "klu/wizards/panorama/cylindrical_projection.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

const fs::path kNona = "/usr/bin/nona";
const fs::path kConvert = "/usr/local/bin/convert";
constexpr double kDegreesPerRadian = 180 / M_PI;

// A smooth picture with structure in both directions, (red, green, blue) at a pixel.
void PatternAt(int x, int y, int w, uint8_t rgb[3]) {
  rgb[0] = static_cast<uint8_t>(128 + 100 * std::sin(x / 23.0) * std::cos(y / 29.0));
  rgb[1] = static_cast<uint8_t>(128 + 100 * std::sin((x + 2 * y) / 37.0));
  rgb[2] = static_cast<uint8_t>(20 + 215 * x / (w - 1));
}

// The pattern as a 24-bit photo, and written top-down as raw RGB, turned into a TIFF.
HIMAGE MakePhoto(int w, int h, const fs::path& tiff) {
  const HIMAGE photo = KIMCreateImage(w, h, 24);
  std::string raw(static_cast<size_t>(w) * h * 3, '\0');
  for (int y = 0; y < h; ++y) {
    BYTE* row = KIMGetBits(photo) + static_cast<int64_t>(h - 1 - y) * KIMGetScanBytes(photo);
    for (int x = 0; x < w; ++x) {
      uint8_t rgb[3];
      PatternAt(x, y, w, rgb);
      for (int c = 0; c < 3; ++c) {
        row[3 * x + c] = rgb[2 - c];
        raw[(static_cast<size_t>(y) * w + x) * 3 + c] = static_cast<char>(rgb[c]);
      }
    }
  }
  const fs::path rawFile = tiff.parent_path() / "photo.rgb";
  kelvo::test::WriteFileBytes(rawFile, raw);
  const auto made = RunProgram(kConvert, {"-size", std::to_string(w) + "x" + std::to_string(h), "-depth", "8",
                                          "rgb:" + rawFile.string(), tiff.string()});
  EXPECT_EQ(made.exit_code, 0) << made.err;
  return photo;
}

// A rendering read back as top-down RGBA bytes of the given size; empty when it is not.
std::string ReadRgba(const fs::path& picture, int w, int h) {
  const fs::path raw = picture.string() + ".rgba";
  const auto read = RunProgram(kConvert, {picture.string(), "-depth", "8", "rgba:" + raw.string()});
  EXPECT_EQ(read.exit_code, 0) << read.err;
  std::string bytes = kelvo::test::ReadFileBytes(raw);
  if (bytes.size() != static_cast<size_t>(w) * h * 4) return {};
  return bytes;
}

struct Comparison {
  double rmse = 0;
  long both = 0, onlyOurs = 0, onlyTheirs = 0;
};

// Our projection against a reference rendering whose pixel (i + dx, k + dy) shows what our pixel
// (i, k) shows; a reference pixel counts as covered when fully opaque.
Comparison Compare(HIMAGE ours, const std::string& theirs, int theirWidth, int theirHeight, int dx, int dy) {
  Comparison result;
  double sum = 0;
  const int w = KIMWidth(ours), h = KIMHeight(ours);
  for (int k = 0; k < h; ++k) {
    const BYTE* row = KIMGetBits(ours) + static_cast<int64_t>(h - 1 - k) * KIMGetScanBytes(ours);
    for (int i = 0; i < w; ++i) {
      const BYTE* p = row + 3 * i;
      const bool oursCovered = !(p[0] == 254 && p[1] == 254 && p[2] == 254);
      const int ti = i + dx, tk = k + dy;
      const bool inFrame = ti >= 0 && ti < theirWidth && tk >= 0 && tk < theirHeight;
      const auto* q = reinterpret_cast<const uint8_t*>(theirs.data()) + (static_cast<size_t>(tk) * theirWidth + ti) * 4;
      const bool theirsCovered = inFrame && q[3] == 255;
      if (oursCovered && !theirsCovered) ++result.onlyOurs;
      if (!oursCovered && theirsCovered) ++result.onlyTheirs;
      if (!oursCovered || !theirsCovered) continue;
      ++result.both;
      for (int c = 0; c < 3; ++c) {
        const double d = static_cast<double>(p[2 - c]) - q[c];
        sum += d * d;
      }
    }
  }
  if (result.both) result.rmse = std::sqrt(sum / (3.0 * result.both));
  return result;
}

struct Setting {
  int w, h, focal35;
  double rollDegrees;
};

const Setting kSettings[] = {{480, 320, 35, 0}, {480, 320, 18, 0}, {300, 400, 50, 0}, {480, 320, 35, 6}};

// The focal length in pixels by its definition: the photo's diagonal stands for the 36 x 24 mm
// frame's.
double FocalPixels(const Setting& s) { return s.focal35 * std::hypot(s.w, s.h) / std::hypot(36.0, 24.0); }

// Pixels of the covered area match nona's to an RMSE of 2.5 levels; the covered areas differ
// only along their rims.
TEST(ProjectionOracle, MatchesNonasCylindricalRendering) {
  if (!fs::exists(kNona)) GTEST_SKIP() << "hugin's nona is not installed (package hugin-tools)";
  for (const Setting& s : kSettings) {
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " at " << s.focal35 << " mm, roll " << s.rollDegrees);
    const fs::path dir = kelvo::test::MakeTempDir("nona");
    KimImageRef photo(MakePhoto(s.w, s.h, dir / "photo.tif"));
    KimImageRef ours(ProjectImage(photo.Get(), s.focal35, 0, s.rollDegrees));
    ASSERT_TRUE(ours.Get());
    const int W = KIMWidth(ours.Get()), H = KIMHeight(ours.Get());
    const double F = FocalPixels(s);
    const double inputFov = 2 * std::atan(s.w / (2 * F)) * kDegreesPerRadian;
    const double outputFov = W / F * kDegreesPerRadian;
    std::ofstream(dir / "project.pto") << "p f1 w" << W << " h" << H << " v" << outputFov << " n\"TIFF c:NONE\"\n"
                                       << "m g1 i0\n"
                                       << "i w" << s.w << " h" << s.h << " f0 v" << inputFov << " r" << s.rollDegrees
                                       << " p0 y0 n\"photo.tif\"\n";
    const auto rendered = RunProgram(kNona, {"-o", (dir / "nona").string(), (dir / "project.pto").string()}, {}, dir);
    ASSERT_EQ(rendered.exit_code, 0) << rendered.err;
    const std::string theirs = ReadRgba(dir / "nona.tif", W, H);
    ASSERT_FALSE(theirs.empty());
    const Comparison c = Compare(ours.Get(), theirs, W, H, 0, 0);
    EXPECT_LT(c.rmse, 2.5);
    EXPECT_GT(c.both, static_cast<long>(W) * H / 2);
    EXPECT_LT(c.onlyOurs + c.onlyTheirs, 3 * (W + H));
  }
}

// ImageMagick's distortion keeps the photo's size and centre; our result is placed on it by the
// projected centre's column (-minX) and row (maxY).
TEST(ProjectionOracle, MatchesImageMagicksPlaneToCylinder) {
  for (const Setting& s : kSettings) {
    if (s.rollDegrees != 0) continue;
    SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << " at " << s.focal35 << " mm");
    const fs::path dir = kelvo::test::MakeTempDir("plane2cylinder");
    KimImageRef photo(MakePhoto(s.w, s.h, dir / "photo.tif"));
    KimImageRef ours(ProjectImage(photo.Get(), s.focal35, 0, 0));
    ASSERT_TRUE(ours.Get());
    const double F = FocalPixels(s);
    const double fov = 2 * std::atan(s.w / (2 * F)) * kDegreesPerRadian;
    const fs::path out = dir / "cylinder.png";
    const auto distorted = RunProgram(kConvert, {(dir / "photo.tif").string(), "-virtual-pixel", "transparent",
                                                 "-distort", "Plane2Cylinder", std::to_string(fov), out.string()});
    ASSERT_EQ(distorted.exit_code, 0) << distorted.err;
    const std::string theirs = ReadRgba(out, s.w, s.h);
    ASSERT_FALSE(theirs.empty());
    int minX = 0, minY = 0, maxX = 0, maxY = 0, width = 0, height = 0;
    GetProjectedBounds(s.w, s.h, s.focal35, 0, 0, &minX, &minY, &maxX, &maxY, &width, &height);
    const Comparison c = Compare(ours.Get(), theirs, s.w, s.h, s.w / 2 + minX, s.h / 2 - maxY);
    EXPECT_LT(c.rmse, 2.5);
    EXPECT_GT(c.both, static_cast<long>(width) * height / 2);
    EXPECT_LT(c.onlyOurs + c.onlyTheirs, 3 * (width + height));
  }
}

}  // namespace
