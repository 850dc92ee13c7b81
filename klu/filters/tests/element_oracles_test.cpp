// SPDX-License-Identifier: GPL-3.0-or-later
// Elements against tools no one here wrote, through the real page loop: ImageMagick for the
// negative, levels, grey, canvas, crop, border, quarter and half turns and the unsharp mask;
// OpenCV's Gaussian for the blur at 8 and 16 bits a channel; scipy for the 5 x 5 kernel.
#include <gtest/gtest.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/filters/tests/element_test_support.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

using namespace element_test;
namespace fs = std::filesystem;

class ElementOracles : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    dir_ = kelvo::test::MakeTempDir("element-oracles");
    source_ = imageops_test::SmoothPicture(61, 43);
    // Sharp detail too: a checker of 4-pixel squares over the smooth picture.
    for (int y = 0; y < 43; ++y) {
      for (int x = 0; x < 61; ++x) {
        if ((x / 4 + y / 4) % 2) imageops_test::Row(source_, y)[3 * x + 1] /= 2;
      }
    }
    imageops_test::WritePicture(source_, dir_ / "in.ppm");
  }
  void TearDown() override {
    KIMDeleteImage(source_);
    StartedLibrary::TearDown();
  }

  // ImageMagick's result of the operation on the source.
  HIMAGE Magick(const std::vector<std::string>& operation) {
    std::vector<std::string> arguments = {"convert", (dir_ / "in.ppm").string()};
    arguments.insert(arguments.end(), operation.begin(), operation.end());
    arguments.push_back("PPM:" + (dir_ / "magick.ppm").string());
    imageops_test::RunTool(arguments);
    return imageops_test::ReadPicture(dir_ / "magick.ppm");
  }

  fs::path dir_;
  HIMAGE source_ = 0;
};

struct MagickCase {
  const wchar_t* uid;
  std::vector<Setting> settings;
  std::vector<std::string> operation;
  int tolerance;
};

TEST_F(ElementOracles, AgreeWithImageMagick) {
  const std::vector<MagickCase> cases = {
      {L"Negative", {}, {"-negate"}, 0},
      {L"Levels", {{L"InputMinValueRGB", 30}, {L"InputMaxValueRGB", 220}}, {"-level", "11.764706%,86.27451%"}, 1},
      // With a gamma the 8-bit levels table rounds twice (the stretched input, then the curve),
      // as the support library's levels do: within two levels.
      {L"Levels",
       {{L"InputMinValueRGB", 30}, {L"InputMaxValueRGB", 220}, {L"InputGammaValueRGB", 1.6f}},
       {"-level", "11.764706%,86.27451%,1.6"},
       2},
      {L"Levels",
       {{L"InputMinValueR", 40}, {L"OutputMinValueR", 20}, {L"OutputMaxValueR", 200}},
       {"-channel", "R", "-level", "15.686275%,100%", "+level", "7.843137%,78.431373%"},
       1},
      {L"Decolorize", {}, {"-grayscale", "Rec601Luma", "-type", "TrueColor"}, 1},
      {L"Canvas", {{L"Width", 81}, {L"Height", 60}, {L"Color", 0x0000FF}, {L"Anchor", 0}},
       {"-background", "red", "-gravity", "NorthWest", "-extent", "81x60"}, 0},
      {L"Canvas", {{L"Width", 83}, {L"Height", 57}, {L"Color", 0x00FF00}, {L"Anchor", 4}},
       {"-background", "lime", "-gravity", "center", "-extent", "83x57"}, 0},
      {L"Canvas", {{L"Width", 40}, {L"Height", 30}, {L"Anchor", 8}},
       {"-background", "black", "-gravity", "SouthEast", "-extent", "40x30"}, 0},
      {L"Crop", {{L"Width", 30}, {L"Height", 20}, {L"Align", 1}}, {"-crop", "30x20+0+0", "+repage"}, 0},
      {L"Crop", {{L"Width", 30}, {L"Height", 21}, {L"Align", 0}},
       {"-gravity", "center", "-crop", "30x21+0+0", "+repage"}, 0},
      {L"Crop", {{L"Width", 30}, {L"Height", 20}, {L"Align", 6}},
       {"-gravity", "SouthEast", "-crop", "30x20+0+0", "+repage"}, 0},
      {L"Border",
       {{L"CanvasL", 7.0f}, {L"CanvasR", 7.0f}, {L"CanvasT", 7.0f}, {L"CanvasB", 7.0f}, {L"PBColorCanvas", 0x00FF00}},
       {"-bordercolor", "lime", "-border", "7"}, 0},
      {L"Rotate", {{L"Angle", -90.0f}}, {"-rotate", "90"}, 0},
      {L"Rotate", {{L"Angle", 90.0f}}, {"-rotate", "-90"}, 0},
      {L"Rotate", {{L"Angle", 180.0f}}, {"-flip", "-flop"}, 0},
      // The Gaussian of sigma 2 cut as the support library cuts it (radius 3).
      {L"Unsharp", {{L"Type", 1}, {L"Strength", 50}, {L"Radius", 20.0f}, {L"Treshold", 0}},
       {"-unsharp", "3x2+0.5+0"}, 2},
  };
  for (const MagickCase& c : cases) {
    SCOPED_TRACE(std::string(c.uid, c.uid + std::wcslen(c.uid)) + " " + c.operation.back());
    const auto element = Element(c.uid, c.settings);
    ASSERT_TRUE(element);
    const Image ours(RunElement(*element, source_)), theirs(Magick(c.operation));
    ASSERT_TRUE(ours.Get());
    ASSERT_TRUE(theirs.Get());
    // The unsharp mask's edges: the tools repeat edge pixels differently.
    const int margin = std::wstring(c.uid) == L"Unsharp" ? 6 : 0;
    const int difference = LargestDifference(ours.Get(), theirs.Get(), margin);
    EXPECT_GE(difference, 0) << "sizes " << KIMWidth(ours.Get()) << "x" << KIMHeight(ours.Get()) << " and "
                             << KIMWidth(theirs.Get()) << "x" << KIMHeight(theirs.Get());
    EXPECT_LE(difference, c.tolerance);
  }
}

// The threshold is the local mean of a (2r + 1)^2 window, r = 3 x neighbourhood + 3, which is
// ImageMagick's local adaptive threshold on a grey picture away from the edges (the two mirror
// the picture differently beyond them).
TEST_F(ElementOracles, ThresholdAgreesWithImageMagick) {
  const Image grey(imageops_test::SmoothPicture(61, 43));
  for (int y = 0; y < 43; ++y) {
    BYTE* row = imageops_test::Row(grey.Get(), y);
    for (int x = 0; x < 61; ++x) row[3 * x] = row[3 * x + 2] = row[3 * x + 1];
  }
  imageops_test::WritePicture(grey.Get(), dir_ / "grey.ppm");
  for (const int neighbourhood : {1, 2}) {
    const auto element = Element(L"Threshold", {{L"ThresholdNeighbourhood", neighbourhood}});
    const Image ours(RunElement(*element, grey.Get()));
    ASSERT_TRUE(ours.Get());
    const int radius = 3 * neighbourhood + 3, side = 2 * radius + 1;
    imageops_test::RunTool({"convert", (dir_ / "grey.ppm").string(), "-lat",
                            std::to_string(side) + "x" + std::to_string(side) + "+0",
                            "PPM:" + (dir_ / "lat.ppm").string()});
    const Image theirs(imageops_test::ReadPicture(dir_ / "lat.ppm"));
    EXPECT_EQ(LargestDifference(ours.Get(), theirs.Get(), radius), 0) << neighbourhood;
  }
}

// Taps of the support library's Gaussian: the first distance from 3 on whose weight is below
// 0.2 ends the kernel.
int GaussianTaps(double sigma) {
  int i = 3;
  while (std::exp(-0.5 * (i / sigma) * (i / sigma)) >= 0.2 && i < 128) ++i;
  return i;
}

cv::Mat OpenCvGaussian(HIMAGE image, double sigma) {
  const bool deep = KIMbpp(image) == 48;
  const cv::Mat in(KIMHeight(image), KIMWidth(image), deep ? CV_16UC3 : CV_8UC3, KIMGetBits(image),
                   KIMGetScanBytes(image));
  cv::Mat floats, blurred, out;
  in.convertTo(floats, CV_32FC3);
  const int size = 2 * GaussianTaps(sigma) - 1;
  cv::GaussianBlur(floats, blurred, cv::Size(size, size), sigma, sigma, cv::BORDER_REPLICATE);
  blurred.convertTo(out, in.type());
  return out;
}

// The Gaussian kind in high quality is the true Gaussian of sigma `Blur`, at 8 and 16 bits.
TEST_F(ElementOracles, BlurAgreesWithOpenCv) {
  for (const int bits : {24, 48}) {
    const Image page(imageops_test::RandomPicture(70, 53, bits, 5));
    for (const int sigma : {1, 3, 8}) {
      const auto element = Element(L"Blur", {{L"Type", 1}, {L"Blur", sigma}, {L"HQ", 1}});
      const Image ours(RunElement(*element, page.Get()));
      ASSERT_TRUE(ours.Get());
      const cv::Mat reference = OpenCvGaussian(page.Get(), sigma);
      int largest = 0;
      for (int y = 0; y < 53; ++y) {
        const BYTE* row = KIMGetBits(ours.Get()) + static_cast<size_t>(y) * KIMGetScanBytes(ours.Get());
        for (int i = 0; i < 70 * 3; ++i) {
          const int a = bits == 48 ? reinterpret_cast<const uint16_t*>(row)[i] : row[i];
          const int b = bits == 48 ? reference.ptr<uint16_t>(y)[i] : reference.ptr<uint8_t>(y)[i];
          largest = std::max(largest, std::abs(a - b));
        }
      }
      EXPECT_LE(largest, 1) << bits << " sigma " << sigma;
    }
  }
}

// The kernel as the page shows it (row 0 on top, each cell weighing the neighbour at its place)
// is scipy's correlation with repeated edges, rounded half away from zero, for a lopsided
// kernel, its own divisor and an offset.
TEST_F(ElementOracles, ConvolveAgreesWithScipy) {
  const float kernel[5][5] = {{1, 0, 0, 0, 2}, {0, 0, 3, 0, 0}, {0, 0, 4, -1, 0}, {0, 0, 0, 0, 0}, {0, 5, 0, 0, 0}};
  std::vector<Setting> settings = {{L"AutoScale", 0}, {L"Scale", 12.0f}, {L"Offset", 6.0f}};
  std::vector<std::wstring> names;
  names.reserve(25);
  std::string rows;
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 5; ++c) {
      names.push_back(L"E" + std::to_wstring(r) + std::to_wstring(c));
      settings.push_back({names.back().c_str(), kernel[r][c]});
      rows += std::to_string(kernel[r][c]) + (c < 4 ? "," : ";");
    }
  }
  const auto element = Element(L"Convolve", settings);
  const Image ours(RunElement(*element, source_));
  ASSERT_TRUE(ours.Get());
  const std::string script =
      "import sys, numpy as np, scipy.ndimage as nd\n"
      "data = open(sys.argv[1], 'rb').read().split(b'\\n', 3)\n"
      "w, h = map(int, data[1].split())\n"
      "img = np.frombuffer(data[3], dtype=np.uint8).reshape(h, w, 3).astype(np.float64)\n"
      "k = np.array([[float(v) for v in r.split(',')] for r in sys.argv[2].strip(';').split(';')])\n"
      "out = np.stack([nd.correlate(img[:, :, c], k, mode='nearest') for c in range(3)], axis=2) / 12.0 + 6.0\n"
      "out = np.clip(np.sign(out) * np.floor(np.abs(out) + 0.5), 0, 255).astype(np.uint8)\n"
      "open(sys.argv[3], 'wb').write(b'P6\\n%d %d\\n255\\n' % (w, h) + out.tobytes())\n";
  kelvo::test::WriteFileBytes(dir_ / "correlate.py", script);
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {(dir_ / "correlate.py").string(), (dir_ / "in.ppm").string(), rows, (dir_ / "scipy.ppm").string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const Image theirs(imageops_test::ReadPicture(dir_ / "scipy.ppm"));
  EXPECT_LE(LargestDifference(ours.Get(), theirs.Get()), 1);
}

}  // namespace
