// SPDX-License-Identifier: GPL-3.0-or-later
// The red-eye detector on synthetic eyes (a pale disc with a red pupil and a highlight) that
// ImageMagick draws into a real photo: the pupil is found near the click, its mask covers the
// pupil to within two pixels and the pupil is no longer red; a click away from any red finds
// nothing and changes nothing; the plateau search and the blob search on hand-made values.
#include "klu/editor/red_eye_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kba/kim.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 600, kHeight = 400;
constexpr char kPhoto[] = "/usr/lib/python3/dist-packages/skimage/data/coffee.png";

struct Eye {
  int x, y, pupil;
};

class RedEyeDetectorTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("red_eye");
    // Two eyes on the table's wood: the pale eyeball, the red pupil and a small highlight.
    std::vector<std::string> args{kPhoto};
    for (const Eye& eye : kEyes) {
      const auto circle = [&](int r) {
        return "circle " + std::to_string(eye.x) + "," + std::to_string(eye.y) + " " + std::to_string(eye.x + r) + "," +
               std::to_string(eye.y);
      };
      args.insert(args.end(),
                  {"-fill", "#E6DCD2", "-draw", circle(eye.pupil * 2 + 4), "-fill", "#C41E1A", "-draw",
                   circle(eye.pupil), "-fill", "#FFFFFF", "-draw",
                   "circle " + std::to_string(eye.x - eye.pupil / 3) + "," + std::to_string(eye.y - eye.pupil / 3) +
                       " " + std::to_string(eye.x - eye.pupil / 3 + 1) + "," + std::to_string(eye.y - eye.pupil / 3)});
    }
    const fs::path raw = folder_ / "eyes.bgr";
    args.insert(args.end(), {"-depth", "8", "bgr:" + raw.string()});
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", args).exit_code, 0);
    std::ifstream in(raw, std::ios::binary);
    photo_.assign(std::istreambuf_iterator<char>(in), {});
    ASSERT_EQ(photo_.size(), static_cast<size_t>(kWidth) * kHeight * 3);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // The photo's area of side `side` about (cx, cy), clipped to the photo, as a 24-bit image;
  // its corner in `corner`.
  HIMAGE Area(int cx, int cy, int side, POINT* corner) const {
    const int left = std::max(cx - side / 2, 0), top = std::max(cy - side / 2, 0);
    const int w = std::min(side, kWidth - left), h = std::min(side, kHeight - top);
    const HIMAGE image = KIMCreateImage(w, h, 24);
    for (int y = 0; y < h; ++y) {
      std::memcpy(KIMGetBits(image) + static_cast<size_t>(h - 1 - y) * KIMGetScanBytes(image),
                  &photo_[(static_cast<size_t>(top + y) * kWidth + left) * 3], static_cast<size_t>(w) * 3);
    }
    *corner = POINT{left, top};
    return image;
  }

  static const uint8_t* PixelOf(HIMAGE image, int x, int y) {
    return KIMGetBits(image) + static_cast<size_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + x * 3;
  }

  static constexpr Eye kEyes[] = {{150, 300, 7}, {420, 320, 11}};
  fs::path folder_;
  std::vector<uint8_t> photo_;
};

// A click a few pixels off each pupil: the estimate, the search and the correction find the pupil
// where it is, mask it within two pixels and take its red away.
TEST_F(RedEyeDetectorTest, FindsAndCorrectsEachPupilNearTheClick) {
  for (const Eye& eye : kEyes) {
    SCOPED_TRACE(testing::Message() << "the eye at " << eye.x << "," << eye.y);
    CRedEyeDetector detector;
    POINT corner{};
    const POINT click{eye.x + 3, eye.y - 2};
    const HIMAGE area = Area(click.x, click.y, 300, &corner);
    detector.SetSource(area, click.x - corner.x, click.y - corner.y);
    detector.SetParameters(5, 10, 50, 0, 50);
    ASSERT_TRUE(detector.HasPoint());
    ASSERT_EQ(detector.EstimateParameters(), 1);
    int x = 0, y = 0, working = 0, pupil = 0;
    ASSERT_EQ(detector.Locate(&x, &y, &working, &pupil), 1);
    EXPECT_NEAR(x + corner.x, eye.x, 2);
    EXPECT_NEAR(y + corner.y, eye.y, 2);
    EXPECT_NEAR(pupil, 2 * eye.pupil + 1, 4);

    // The tighter area about the pupil found, corrected as the estimate says.
    const int fx = x + corner.x, fy = y + corner.y;
    const HIMAGE tighter = Area(fx, fy, 4 * working, &corner);
    detector.SetSource(tighter, fx - corner.x, fy - corner.y);
    ASSERT_EQ(detector.Correct(fx - corner.x, fy - corner.y, working, 1), 1);
    const SKluEyeMask& mask = detector.Mask();
    for (int j = 0; j < mask.height; ++j) {
      for (int i = 0; i < mask.width; ++i) {
        const int px = corner.x + mask.left + i, py = corner.y + mask.top + j;
        const double d = std::hypot(px - eye.x, py - eye.y);
        // The highlight is no red and stays out of the mask.
        const bool highlight = std::hypot(px - (eye.x - eye.pupil / 3), py - (eye.y - eye.pupil / 3)) <= 3;
        if (d <= eye.pupil - 2 && !highlight) {
          EXPECT_GE(mask.At(i, j), 129) << i << "," << j << " inside the pupil";
        } else if (d > eye.pupil + 2) {
          EXPECT_LT(mask.At(i, j), 129) << i << "," << j << " outside the pupil";
        }
      }
    }
    const uint8_t* centre = PixelOf(detector.Source(), eye.x + 1 - corner.x, eye.y + 1 - corner.y);
    EXPECT_LT(centre[2] - centre[1], 20) << "the pupil is no longer red";
    EXPECT_LT(centre[2], 0xC4) << "and darker";
    int blur = 0, extent = 0, darken = 0, size = 0, tolerance = 0;
    detector.GetParameters(&size, &tolerance, &blur, &extent, &darken);
    EXPECT_GE(darken, 35);
    EXPECT_LE(darken, 65);

    // Again with the estimated values kept, as after a change of a parameter: the pupil's
    // pixels become the grey the darkening asks for.
    const HIMAGE again = Area(fx, fy, 4 * working, &corner);
    detector.SetSource(again, fx - corner.x, fy - corner.y);
    ASSERT_EQ(detector.Correct(fx - corner.x, fy - corner.y, working, 0), 1);
    const uint8_t* grey = PixelOf(detector.Source(), eye.x + 1 - corner.x, eye.y + 1 - corner.y);
    const int luma = (9798 * 0xC4 + 19234 * 0x1E + 3736 * 0x1A) >> 15, k = (100 - darken) * 235 / 100 + 20;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(grey[c], k * luma / 255, 3) << "channel " << c;
  }
}

// A click on the cup's white, far from anything red: no pupil, and the area stays as it was.
TEST_F(RedEyeDetectorTest, ACLickWithoutRedFindsNothing) {
  CRedEyeDetector detector;
  POINT corner{};
  const POINT click{300, 60};
  const HIMAGE area = Area(click.x, click.y, 60, &corner);
  detector.SetSource(area, click.x - corner.x, click.y - corner.y);
  detector.SetParameters(20, 10, 50, 0, 50);
  int x = 0, y = 0, working = 0, pupil = 0;
  const std::vector<uint8_t> before(KIMGetBits(detector.Source()),
                                    KIMGetBits(detector.Source()) + KIMGetScanBytes(detector.Source()) * 60);
  EXPECT_EQ(detector.Locate(&x, &y, &working, &pupil), 0);
  EXPECT_EQ(detector.Correct(30, 30, 20, 1), 0);
  EXPECT_EQ(std::vector<uint8_t>(KIMGetBits(detector.Source()),
                                 KIMGetBits(detector.Source()) + KIMGetScanBytes(detector.Source()) * 60),
            before);
}

// Tolerance 100 leaves no cut to try: nothing is found even on a red pupil.
TEST_F(RedEyeDetectorTest, ToleranceOneHundredFindsNothing) {
  CRedEyeDetector detector;
  POINT corner{};
  const HIMAGE area = Area(kEyes[1].x, kEyes[1].y, 100, &corner);
  detector.SetSource(area, kEyes[1].x - corner.x, kEyes[1].y - corner.y);
  detector.SetParameters(40, 100, 0, 0, 50);
  int x = 0, y = 0, working = 0, pupil = 0;

  EXPECT_EQ(detector.Locate(&x, &y, &working, &pupil), 0);
  detector.SetParameters(40, 10, 0, 0, 50);
  EXPECT_EQ(detector.Locate(&x, &y, &working, &pupil), 1);
}

// The blob search keeps the largest blob only and answers its box's centre and larger side.
TEST(RedEyeBlobs, TheLargestBlobIsKeptAlone) {
  SKluEyeMask mask;
  mask.width = 20;
  mask.height = 10;
  mask.values.assign(200, 0);
  for (int y = 2; y <= 6; ++y) {
    for (int x = 3; x <= 10; ++x) mask.At(x, y) = 255;  // 8 × 5
  }
  mask.At(15, 1) = mask.At(16, 1) = 230;  // a small one apart
  POINT centre{};
  int size = 0;
  ASSERT_TRUE(FindLargestBlob(mask, 0, &centre, &size));
  EXPECT_EQ(centre.x, 6);
  EXPECT_EQ(centre.y, 4);
  EXPECT_EQ(size, 8);
  EXPECT_EQ(mask.At(15, 1), 0);
  EXPECT_EQ(mask.At(3, 2), 255);
  SKluEyeMask dark = mask;
  std::fill(dark.values.begin(), dark.values.end(), 150);
  EXPECT_FALSE(FindLargestBlob(dark, 0, &centre, &size)) << "nothing reaches the default threshold";
}

// The plateau search finds the middle of the flattest stretch after the rise.
TEST(RedEyePlateau, TheStableStretchIsFound) {
  const std::vector<double> rising_then_flat = {0, 4, 8, 12, 16, 16, 16, 16, 16, 16, 24, 32, 40, 48};
  const int h = FindStablePlateau(rising_then_flat);
  EXPECT_GE(h, 4);
  EXPECT_LE(h, 9);
  EXPECT_EQ(FindStablePlateau(std::vector<double>(14, 0)), 0);
}

}  // namespace
