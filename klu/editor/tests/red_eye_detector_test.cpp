// SPDX-License-Identifier: GPL-3.0-or-later
// The red-eye detector on synthetic eyes that ImageMagick draws into a real photo: red pupils
// in a pale disc, and pale pupils in a dark iris, each with a highlight. The pupil is found near
// the click and its mask covers it to within two pixels; the corrected pixels agree with an
// independent numpy model of the recolouring under that mask; a click away from any red finds
// nothing and changes nothing; the plateau search and the blob search on hand-made values.
#include "klu/editor/red_eye_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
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

// The recolouring under the detector's mask, written from the description of the correction:
// red mode greys the pupil by the darkening (after greying its core when estimating), white-eye
// mode blends it toward its dark target tones from the pixel or, at the marked centre, from a
// light grey. Answers the number of wrong channel values and of changed pixels outside the mask.
constexpr char kRecolourModel[] = R"(
import sys
import numpy as np
d = sys.argv[1]
w, h, mw, mh, left, top, darken, white, estimate = map(int, sys.argv[2:11])
before = np.fromfile(d + '/before', np.uint8).reshape(h, w, 3).astype(np.int64)
after = np.fromfile(d + '/after', np.uint8).reshape(h, w, 3).astype(np.int64)
mask = np.fromfile(d + '/mask', np.uint8).reshape(mh, mw).astype(np.int64)
marks = np.fromfile(d + '/marks', np.uint8).reshape(mh, mw) if white else np.zeros((mh, mw), np.uint8)
v = np.zeros((h, w), np.int64)
m = np.zeros((h, w), bool)
ys, xs = np.mgrid[0:mh, 0:mw]
inside = (xs + left >= 0) & (xs + left < w) & (ys + top >= 0) & (ys + top < h)
v[ys[inside] + top, xs[inside] + left] = mask[inside]
m[ys[inside] + top, xs[inside] + left] = marks[inside] != 0
def luma(p):
    return (9798 * p[..., 2] + 19234 * p[..., 1] + 3736 * p[..., 0]) >> 15
expected = before.copy()
if white:
    tr, tg = (1000 - 10 * darken) // 8, (100 - darken) * 8 // 10
    base = np.where(m[..., None], 200, before)
    target = np.stack([np.full((h, w), tg), np.full((h, w), tg), np.full((h, w), tr)], -1)
    mixed = (v[..., None] * target + base * (255 - v[..., None])) // 255
else:
    p = before.copy()
    if estimate:
        core = v >= 129
        g = luma(p) * 137 // 255
        p[core] = ((g[..., None] * v[..., None] + (255 - v[..., None]) * p) // 255)[core]
    k = (100 - darken) * 235 // 100 + 20
    g = v * (k * luma(p) // 255)
    mixed = ((255 - v[..., None]) * p + g[..., None]) // 255
expected[v > 0] = mixed[v > 0]
print(int((expected != after).sum()), int((after != before).any(-1)[v == 0].sum()))
)";

class RedEyeDetectorTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("red_eye");
    // Two eyes on the table's wood: the pale eyeball, the red pupil and a small highlight.
    std::vector<std::string> args{kPhoto};
    const auto disc = [](int x, int y, int r) {
      return "circle " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(x + r) + "," +
             std::to_string(y);
    };
    for (const Eye& eye : kWhiteEyes) {
      // A neutral eye: the white, a dark iris, the pale pupil and its highlight.
      args.insert(args.end(), {"-fill", "#D0D0D0", "-draw", disc(eye.x, eye.y, eye.pupil * 2 + 8), "-fill",
                               "#343434", "-draw", disc(eye.x, eye.y, eye.pupil + 5), "-fill", "#F2F2F2", "-draw",
                               disc(eye.x, eye.y, eye.pupil), "-fill", "#FFFFFF", "-draw",
                               disc(eye.x - eye.pupil / 3, eye.y - eye.pupil / 3, 1)});
    }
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

  // The photo's area of the side about the pupil found, corrected at the working size (estimating
  // first when asked) and checked against the model.
  void CorrectArea(CRedEyeDetector& detector, POINT found, int side, int working, int estimate, POINT* corner) {
    const HIMAGE area = Area(found.x, found.y, side, corner);
    const std::string before = TopDown(area);
    detector.SetSource(area, found.x - corner->x, found.y - corner->y);
    ASSERT_EQ(detector.Correct(found.x - corner->x, found.y - corner->y, working, estimate), 1);
    ExpectRecolouringAgreesWithTheModel(before, detector, estimate);
  }

  // The mask holds the pupil within two pixels of its drawn edge; the highlight may stay out.
  static void ExpectMaskCoversThePupil(const SKluEyeMask& mask, POINT corner, const Eye& eye) {
    int wrong = 0;
    for (int j = 0; j < mask.height; ++j) {
      for (int i = 0; i < mask.width; ++i) {
        const int px = corner.x + mask.left + i, py = corner.y + mask.top + j;
        const double d = std::hypot(px - eye.x, py - eye.y);
        const bool highlight = std::hypot(px - (eye.x - eye.pupil / 3), py - (eye.y - eye.pupil / 3)) <= 3;
        if (d <= eye.pupil - 2 && !highlight && mask.At(i, j) < 129) {
          ADD_FAILURE() << i << "," << j << " inside the pupil is out of the mask";
          if (++wrong > 5) return;
        } else if (d > eye.pupil + 2 && mask.At(i, j) >= 129) {
          ADD_FAILURE() << i << "," << j << " outside the pupil is in the mask";
          if (++wrong > 5) return;
        }
      }
    }
  }

  // The correction's pixels against the numpy model of the recolouring under its mask.
  void ExpectRecolouringAgreesWithTheModel(const std::string& before, const CRedEyeDetector& detector, int estimate) {
    const HIMAGE source = detector.Source();
    const SKluEyeMask& mask = detector.Mask();
    int size = 0, tolerance = 0, blur = 0, extent = 0, darken = 0;
    detector.GetParameters(&size, &tolerance, &blur, &extent, &darken);
    const fs::path dir = folder_ / "model";
    fs::create_directories(dir);
    kelvo::test::WriteFileBytes(dir / "before", before);
    kelvo::test::WriteFileBytes(dir / "after", TopDown(source));
    kelvo::test::WriteFileBytes(dir / "mask", std::string(mask.values.begin(), mask.values.end()));
    const std::vector<uint8_t>& marks = detector.CentreMarks();
    kelvo::test::WriteFileBytes(dir / "marks", std::string(marks.begin(), marks.end()));
    kelvo::test::WriteFileBytes(dir / "model.py", kRecolourModel);
    std::vector<std::string> args{(dir / "model.py").string(), dir.string()};
    for (const int v : {KIMWidth(source), KIMHeight(source), mask.width, mask.height, mask.left, mask.top, darken,
                        detector.WhiteEye() ? 1 : 0, estimate}) {
      args.push_back(std::to_string(v));
    }
    const auto run = kelvo::test::RunProgram("/usr/bin/python3", args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    int wrong = -1, outside = -1;
    std::istringstream(run.out) >> wrong >> outside;
    EXPECT_EQ(wrong, 0) << "channel values unlike the model's";
    EXPECT_EQ(outside, 0) << "pixels changed outside the mask";
  }

  // The image's pixels, top row first, B, G, R.
  static std::string TopDown(HIMAGE image) {
    const int w = KIMWidth(image), h = KIMHeight(image);
    std::string bytes;
    for (int y = 0; y < h; ++y) {
      const uint8_t* row = PixelOf(image, 0, y);
      bytes.append(reinterpret_cast<const char*>(row), static_cast<size_t>(w) * 3);
    }
    return bytes;
  }

  static constexpr Eye kEyes[] = {{150, 300, 7}, {420, 320, 11}};
  static constexpr Eye kWhiteEyes[] = {{140, 110, 8}, {440, 130, 12}};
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
    CorrectArea(detector, POINT{fx, fy}, 4 * working, working, 1, &corner);
    ExpectMaskCoversThePupil(detector.Mask(), corner, eye);
    const uint8_t* centre = PixelOf(detector.Source(), eye.x + 1 - corner.x, eye.y + 1 - corner.y);
    EXPECT_LT(centre[2] - centre[1], 20) << "the pupil is no longer red";
    EXPECT_LT(centre[2], 0xC4) << "and darker";
    int blur = 0, extent = 0, darken = 0, size = 0, tolerance = 0;
    detector.GetParameters(&size, &tolerance, &blur, &extent, &darken);
    EXPECT_GE(darken, 35);
    EXPECT_LE(darken, 65);

    // Again with the estimated values kept, as after a change of a parameter: the pupil's
    // pixels become the grey the darkening asks for.
    CorrectArea(detector, POINT{fx, fy}, 4 * working, working, 0, &corner);
    const uint8_t* grey = PixelOf(detector.Source(), eye.x + 1 - corner.x, eye.y + 1 - corner.y);
    const int luma = (9798 * 0xC4 + 19234 * 0x1E + 3736 * 0x1A) >> 15, k = (100 - darken) * 235 / 100 + 20;
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(grey[c], k * luma / 255, 3) << "channel " << c;
  }
}

// The white-eye mode on pale pupils: found near the click, masked within two pixels, darkened
// as the model says, and darkened more the darker the pupil's surroundings.
TEST_F(RedEyeDetectorTest, FindsAndCorrectsEachPalePupilInTheWhiteEyeMode) {
  for (const Eye& eye : kWhiteEyes) {
    SCOPED_TRACE(testing::Message() << "the pale eye at " << eye.x << "," << eye.y);
    CRedEyeDetector detector;
    detector.SetWhiteEye(true);
    POINT corner{};
    const POINT click{eye.x - 2, eye.y + 3};
    const HIMAGE area = Area(click.x, click.y, 300, &corner);
    detector.SetSource(area, click.x - corner.x, click.y - corner.y);
    detector.SetParameters(5, 10, 50, 0, 50);
    ASSERT_EQ(detector.EstimateParameters(), 1);
    int x = 0, y = 0, working = 0, pupil = 0;
    ASSERT_EQ(detector.Locate(&x, &y, &working, &pupil), 1);
    const int fx = x + corner.x, fy = y + corner.y;
    EXPECT_NEAR(fx, eye.x, 2);
    EXPECT_NEAR(fy, eye.y, 2);
    EXPECT_EQ(working, 4 * pupil) << "a pale pupil is corrected in a square four times its size";
    EXPECT_NEAR(pupil, 2 * eye.pupil + 1, 4);

    CorrectArea(detector, POINT{fx, fy}, working, working, 1, &corner);
    ExpectMaskCoversThePupil(detector.Mask(), corner, eye);
    const uint8_t* centre = PixelOf(detector.Source(), eye.x + 2 - corner.x, eye.y + 2 - corner.y);
    EXPECT_LT(centre[1], 0xF2 - 60) << "the pupil is darker";
    int size = 0, tolerance = 0, blur = 0, extent = 0, darken = 0;
    detector.GetParameters(&size, &tolerance, &blur, &extent, &darken);
    EXPECT_GE(darken, 30);
    EXPECT_LE(darken, 80);

    // Again at the values kept, as after a change of one of them on the option bar.
    detector.SetParameters(size, tolerance, blur, extent, 70);
    CorrectArea(detector, POINT{fx, fy}, working, working, 0, &corner);
  }
}

// The white-eye darkening follows the brightness about the pupil: 80 on black, 30 on a bright
// grey, and in between 80 less a third of what the mean exceeds 20 by (the pupil's own rim,
// outside its mask, lifts the mean by a level or two).
TEST(RedEyeWhiteEye, TheDarkeningFollowsTheSurroundings) {
  struct Case {
    uint8_t surround;
    int darken, within;
  };
  for (const Case& c : {Case{0, 80, 0}, Case{100, 53, 1}, Case{190, 30, 0}}) {
    SCOPED_TRACE(testing::Message() << "surroundings " << int(c.surround));
    constexpr int kSide = 64, kPupil = 8;
    const HIMAGE image = KIMCreateImage(kSide, kSide, 24);
    for (int y = 0; y < kSide; ++y) {
      uint8_t* row = KIMGetBits(image) + static_cast<size_t>(y) * KIMGetScanBytes(image);
      for (int x = 0; x < kSide; ++x) {
        const uint8_t v = std::hypot(x - kSide / 2, y - kSide / 2) <= kPupil ? 240 : c.surround;
        row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = v;
      }
    }
    CRedEyeDetector detector;
    detector.SetWhiteEye(true);
    detector.SetSource(image, kSide / 2, kSide / 2);
    detector.SetParameters(2 * kPupil, 20, 3, 0, 50);
    ASSERT_EQ(detector.Correct(kSide / 2, kSide / 2, kSide, 1), 1);
    int size = 0, tolerance = 0, blur = 0, extent = 0, darken = 0;
    detector.GetParameters(&size, &tolerance, &blur, &extent, &darken);
    EXPECT_NEAR(darken, c.darken, c.within);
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
