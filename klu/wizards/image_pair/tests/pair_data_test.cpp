// SPDX-License-Identifier: GPL-3.0-or-later
// The image pair's record: previews and working copies by photo size (read from files that
// ImageMagick writes), shallow photos brought to 24 bits, the wider photo first, the slots
// exchanged; the alignment from matched points by the Part's rules and, as a whole, on dots
// that ImageMagick turns and scales.
#include "klu/wizards/image_pair/pair_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_image_ref.h"
#include "klu/wizards/panorama/plane_geometry.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using imageops_test::RunTool;

// Gives each test its own directory and a freshly initialised record. A test writes gradient
// photos there with Photo, hands their paths to one slot or to LoadImages, and compares the sizes,
// factors and handles the slots then hold.
class PairDataTest : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = kelvo::test::MakeTempDir("pair_data");
    pair_.Init();
  }
  void TearDown() override { pair_.Free(); }
  // A gradient photo; the options come before the file's name, which the prefix precedes.
  std::wstring Photo(const std::string& name, int w, int h, const std::string& options = "",
                     const std::string& prefix = "") {
    const fs::path path = dir_ / name;
    // The options arrive as one string that has to be split into words, hence the shell. The
    // single quotes keep the prefix and path together as one word, so the path must not hold a
    // single quote.
    RunTool({"sh", "-c",
             "convert -size " + std::to_string(w) + "x" + std::to_string(h) + " gradient:red-blue " + options + " '" +
                 prefix + path.string() + "'"});
    return path.wstring();
  }
  fs::path dir_;
  PairData pair_;
};

TEST_F(PairDataTest, PreviewAndWorkingCopyFollowThePhotoSize) {
  // factor is preview size over photo size, workFactor is working size over preview size. For 600
  // x 700 the longer side gives 400 / 700, the width 342.86 is cut to 342, and workFactor is 700 /
  // 400 = 1.75, not 600 / 342. The 500 x 300 photo is not reduced at all.
  struct Case {
    int w, h;
    float factor;
    int previewW, previewH, workW, workH;
    float workFactor;
  } const cases[] = {
      {500, 300, 1.0f, 500, 300, 500, 300, 1.0f},
      {800, 600, 0.5f, 400, 300, 800, 600, 2.0f},
      {1600, 1200, 0.25f, 400, 300, 800, 600, 2.0f},
      {600, 700, 400.0f / 700, 342, 400, 600, 700, 700.0f / 400},
  };
  for (const Case& c : cases) {
    // One slot takes the photos in turn with no freeing in between, so from the second case on
    // Load meets the images of the case before.
    PairImage& slot = pair_.first;
    const std::wstring path = Photo(std::to_string(c.w) + "x" + std::to_string(c.h) + ".png", c.w, c.h);
    std::wcsncpy(slot.path, path.c_str(), 259);
    ASSERT_TRUE(slot.Load()) << c.w;
    EXPECT_FLOAT_EQ(slot.previewFactor, c.factor) << c.w;
    EXPECT_EQ(KIMWidth(slot.preview), c.previewW) << c.w;
    EXPECT_EQ(KIMHeight(slot.preview), c.previewH) << c.w;
    EXPECT_EQ(slot.previewWidth, c.previewW);
    EXPECT_EQ(KIMWidth(slot.work), c.workW) << c.w;
    EXPECT_EQ(KIMHeight(slot.work), c.workH) << c.w;
    // This matters most for 500 x 300, where both images have the same size and sharing one handle
    // would pass the size checks.
    EXPECT_NE(slot.work, slot.preview) << "the working copy is an image of its own";
    EXPECT_FLOAT_EQ(slot.WorkFactor(), c.workFactor) << c.w;
    EXPECT_EQ(slot.fullWidth, c.w);
  }
}

TEST_F(PairDataTest, AShallowPhotoBecomesTwentyFourBitsAndAMissingOneKeepsTheSlot) {
  // PNG8: makes ImageMagick write a palette file of at most 8 bits a pixel, which Load must widen
  // to 24.
  const std::wstring grey = Photo("grey.png", 300, 200, "-colorspace Gray -colors 4", "PNG8:");
  std::wcsncpy(pair_.first.path, grey.c_str(), 259);
  ASSERT_TRUE(pair_.first.Load());
  EXPECT_EQ(KIMbpp(pair_.first.preview), 24);
  const HIMAGE kept = pair_.first.preview;
  std::wcsncpy(pair_.first.path, (dir_ / "missing.png").wstring().c_str(), 259);
  EXPECT_FALSE(pair_.first.Load());
  EXPECT_EQ(pair_.first.preview, kept);
}

TEST_F(PairDataTest, TheWiderPhotoComesFirst) {
  // The heights 200 and 250 tell narrow and same apart, since their widths are equal.
  const std::wstring narrow = Photo("narrow.png", 300, 200), wide = Photo("wide.png", 400, 200),
                     same = Photo("same.png", 300, 250);
  pair_.LoadImages(narrow.c_str(), wide.c_str());
  EXPECT_EQ(std::wstring(pair_.first.path), wide);
  EXPECT_EQ(pair_.first.previewWidth, 400);
  EXPECT_EQ(std::wstring(pair_.second.path), narrow);
  pair_.FreeSlotImages();
  pair_.LoadImages(narrow.c_str(), same.c_str());
  EXPECT_EQ(std::wstring(pair_.first.path), narrow) << "equal widths keep the order";
  EXPECT_EQ(pair_.second.previewHeight, 250);
}

TEST_F(PairDataTest, ExchangingTheSlotsMovesPathsImagesAndPoints) {
  // The temporary strings live until the call ends, so the c_str() pointers stay valid during it.
  // The wider photo is given first, so loading leaves the order alone and the exchange below is
  // the only one.
  pair_.LoadImages(Photo("a.png", 400, 200).c_str(), Photo("b.png", 300, 200).c_str());
  const PairPoint points[] = {{1, 2}, {3, 4}, {5, 6}};
  // Only the first slot gets points, so the counts 3 and 0 show which way they moved.
  pair_.first.SetPoints(points, 3);
  const HIMAGE firstPreview = pair_.first.preview;
  pair_.SwapImages();
  EXPECT_EQ(pair_.second.preview, firstPreview);
  EXPECT_EQ(pair_.second.pointCount, 3);
  EXPECT_EQ(pair_.first.pointCount, 0);
  EXPECT_EQ(pair_.first.previewWidth, 300);
  // fullWidth stays with the slot, not with the photo: the first slot now has the 300 pixel wide
  // preview but still reads 400.
  EXPECT_EQ(pair_.first.fullWidth, 400) << "the full sizes stay";
  PairPoint out[kMaxPairPoints];
  ASSERT_EQ(pair_.second.GetPoints(out), 3);
  EXPECT_EQ(out[2].y, 6);
}

// a holds the first photo's points and b the second's. The expected values carry b onto a: turn by
// angle, multiply by scale, then add dx and dy.
struct AlignmentCase {
  const char* what;
  std::vector<PairPoint> a, b;
  float angle, scale, dx, dy;
};

TEST(PairAlignment, TheRulesOfTurnScaleAndOffset) {
  // The offset is the difference of the mean points after turn and scale. In the second case b's
  // (16, 14) times 1.25 is (20, 17.5), counted as (20, 18), so dy is 5 - 9 = -4. In the fourth the
  // turn would be atan(1 / 400), about 0.14 degrees, so it is dropped and the means leave dy at
  // -0.5.
  const AlignmentCase cases[] = {
      {"a plain shift", {{10, 20}, {110, 20}}, {{5, 17}, {105, 17}}, 0, 1, 5, 3},
      {"points closer than 30 give no turn", {{0, 0}, {20, 10}}, {{0, 0}, {16, 14}}, 0, 20.0f / 16, 0, -4},
      {"bearings 30 degrees apart give no turn", {{0, 100}, {100, 100}}, {{0, 100}, {0, 200}}, 0, 1, 50, -50},
      {"a turn below 0.2 degrees is none", {{0, 0}, {400, 0}}, {{0, 0}, {400, 1}}, 0, 1, 0, -0.5f},
      {"a scale of 1.04 is 1", {{0, 0}, {104, 0}}, {{0, 0}, {100, 0}}, 0, 1, 2, 0},
      {"vertical pairs scale by their vertical distance", {{0, 0}, {0, 100}}, {{0, 0}, {0, 50}}, 0, 2, 0, 0},
      {"a vertical distance of 1 does not count", {{0, 0}, {0, 100}}, {{0, 0}, {0, 1}}, 0, 1, 0, 49.5f},
  };
  for (const AlignmentCase& c : cases) {
    PairData pair;
    pair.Init();
    // No photo is loaded here, so the second preview's size, which the turn needs, is set by hand.
    pair.second.previewWidth = 400, pair.second.previewHeight = 300;
    pair.first.SetPoints(c.a.data(), static_cast<int>(c.a.size()));
    pair.second.SetPoints(c.b.data(), static_cast<int>(c.b.size()));
    ASSERT_TRUE(pair.ComputeAlignment()) << c.what;
    EXPECT_FLOAT_EQ(pair.angle, c.angle) << c.what;
    EXPECT_FLOAT_EQ(pair.scale, c.scale) << c.what;
    EXPECT_FLOAT_EQ(pair.dx, c.dx) << c.what;
    EXPECT_FLOAT_EQ(pair.dy, c.dy) << c.what;
    // Turning and scaling must work on copies: in the second case a stored x of 16 would otherwise
    // become 20.
    EXPECT_EQ(pair.second.points[1].x, c.b[1].x) << "the stored points stay";
  }
}

TEST(PairAlignment, BearingsOnBothSidesOfUpAreComparedAcrossTheWrap) {
  // Nearly straight up: 358.3 degrees in one photo, 1.7 in the other, either way round.
  const PairPoint left[] = {{100, 100}, {103, 200}}, right[] = {{100, 100}, {97, 200}};
  // Each line leans 3 pixels in 100, to opposite sides, so the turn is twice atan(0.03), about 3.4
  // degrees. Plain subtraction of the bearings would give about 356.6.
  const double turn = 2 * std::atan(3.0 / 100) * 180 / M_PI;
  const struct {
    const PairPoint *a, *b;
    double angle;
  } cases[] = {{left, right, -turn}, {right, left, turn}};
  for (const auto& c : cases) {
    PairData pair;
    pair.Init();
    pair.second.previewWidth = 400, pair.second.previewHeight = 300;
    pair.first.SetPoints(c.a, 2);
    pair.second.SetPoints(c.b, 2);
    ASSERT_TRUE(pair.ComputeAlignment());
    EXPECT_NEAR(pair.angle, c.angle, 1e-3);
  }
}

TEST(PairAlignment, FewerThanTwoPointsChangeNothing) {
  PairData pair;
  pair.Init();
  // A marker: equal single points would give an offset of 0, so a surviving 7 shows that dx was
  // not written.
  pair.dx = 7;
  const PairPoint one[] = {{3, 3}};
  pair.first.SetPoints(one, 1);
  pair.second.SetPoints(one, 1);
  EXPECT_FALSE(pair.ComputeAlignment());
  EXPECT_EQ(pair.dx, 7);
}

// Dots of five colours on grey, turned by 5 degrees about the centre and enlarged by 1.2 by
// ImageMagick: the turn and scale come back, and every dot of the second picture maps onto its
// dot in the first.
TEST(PairAlignment, DotsThatImageMagickTurnsAndScalesAreBroughtBack) {
  const fs::path dir = kelvo::test::MakeTempDir("pair_dots");
  // lime is pure green (0, 255, 0) in ImageMagick, whereas its green is darker and would not match
  // the table in centres.
  const char* colours[] = {"red", "lime", "blue", "yellow", "magenta"};
  // The places stay inside the picture after the distortion: (80, 60) lies (-120, -90) from the
  // centre and lands near (66, 30).
  const int places[][2] = {{80, 60}, {300, 70}, {320, 230}, {100, 240}, {200, 150}};
  std::string draw;
  for (int i = 0; i < 5; ++i)
    draw += " -fill " + std::string(colours[i]) + " -draw 'circle " + std::to_string(places[i][0]) + "," +
            std::to_string(places[i][1]) + " " + std::to_string(places[i][0] + 4) + "," + std::to_string(places[i][1]) +
            "'";
  const fs::path a = dir / "a.ppm", b = dir / "b.ppm";
  RunTool({"sh", "-c", "convert -size 400x300 xc:gray50" + draw + " -type TrueColor -depth 8 '" + a.string() + "'"});
  // The point filter copies pixels without blending, so the enlarged dots keep the colours that
  // centres looks for. SRT takes the scale first, then the angle.
  RunTool({"convert", a.string(), "-virtual-pixel", "gray", "-filter", "point", "-distort", "SRT", "1.2 5", "-type",
           "TrueColor", "-depth", "8", b.string()});
  const KimImageRef first(imageops_test::ReadPicture(a)), second(imageops_test::ReadPicture(b));
  ASSERT_TRUE(first && second);
  // The centre of the pixels of each dot's colour.
  const auto centres = [&](HIMAGE image) {
    // Same order as colours and places, so index i means the same dot in pa, pb and the failure
    // messages.
    const int rgb[][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {255, 0, 255}};
    std::vector<PairPoint> found;
    for (const auto& colour : rgb) {
      double sx = 0, sy = 0, n = 0;
      for (int y = 0; y < KIMHeight(image); ++y)
        for (int x = 0; x < KIMWidth(image); ++x) {
          bool same = true;
          // The grey ground is about 127 away from these colours in each channel, well over the
          // tolerance of 40, so it never counts as a dot.
          for (int c = 0; c < 3; ++c) same = same && std::abs(imageops_test::Sample(image, x, y, c) - colour[c]) < 40;
          if (same) sx += x, sy += y, ++n;
        }
      EXPECT_GT(n, 0);
      // With no matching pixel the divisor becomes 1 and the centre (0, 0), after the check above
      // has reported it.
      found.push_back(PairPoint{static_cast<int>(std::lround(sx / std::max(n, 1.0))),
                                static_cast<int>(std::lround(sy / std::max(n, 1.0)))});
    }
    return found;
  };
  const std::vector<PairPoint> pa = centres(first.Get()), pb = centres(second.Get());
  PairData pair;
  pair.Init();
  pair.second.previewWidth = 400, pair.second.previewHeight = 300;
  pair.first.SetPoints(pa.data(), 5);
  pair.second.SetPoints(pb.data(), 5);
  ASSERT_TRUE(pair.ComputeAlignment());
  std::printf("turn %.3f degrees, scale %.4f, offset (%.2f, %.2f)\n", pair.angle, pair.scale, pair.dx, pair.dy);
  // The alignment undoes the distortion, so the signs and ratio are reversed: -5 degrees and 1 /
  // 1.2, about 0.833. The margins allow for centres rounded to whole pixels.
  EXPECT_NEAR(pair.angle, -5, 0.3);
  EXPECT_NEAR(pair.scale, 1 / 1.2, 0.02);
  for (int i = 0; i < 5; ++i) {
    float x = static_cast<float>(pb[i].x), y = static_cast<float>(pb[i].y);
    // Changes x and y in place. The turn has to come before scale and offset, because dx and dy
    // are measured on points already turned and scaled.
    MapPointToRotated(&x, &y, 400, 300, pair.angle);
    EXPECT_NEAR(x * pair.scale + pair.dx, pa[i].x, 2.5) << colours[i];
    EXPECT_NEAR(y * pair.scale + pair.dy, pa[i].y, 2.5) << colours[i];
  }
}

}  // namespace
