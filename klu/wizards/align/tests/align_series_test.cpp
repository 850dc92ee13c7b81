// SPDX-License-Identifier: GPL-3.0-or-later
// The automatic alignment of a hand-held series that ImageMagick makes from one photo by known
// turns and shifts about the photo's centre: every photo's transform must come back within half
// a pixel and 0.05 degrees, and the common crop must be what the transforms leave covered.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kba/kim_image_ref.h"
#include "klu/wizards/align/align_context.h"
#include "klu/wizards/align/align_preview_control.h"
#include "klu/wizards/align/alignment_geometry.h"
#include "klu/wizards/align/wizard_image_set.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using imageops_test::RunTool;

constexpr int kWidth = 1200, kHeight = 900;
constexpr double kPi = 3.14159265358979323846;

// A turn clockwise on the screen by `degrees` about the photo's centre, then a shift.
struct Motion {
  double degrees, dx, dy;
};

class AlignSeries : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new fs::path(kelvo::test::MakeTempDir("align_series"));
    RunTool({"convert", "-seed", "7", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight),
             "plasma:fractal", "-seed", "3", "-attenuate", "1.5", "+noise", "Gaussian", "-depth", "8",
             (*dir_ / "scene.png").string()});
  }
  static void TearDownTestSuite() { delete dir_; }

  // The scene moved by ImageMagick: the centre of the picture (pixel centres lie at +0.5 there)
  // goes to the centre plus the shift, turned about it.
  static std::wstring Moved(const Motion& m) {
    const fs::path out = *dir_ / ("moved" + std::to_string(serial_++) + ".png");
    const double cx = kWidth / 2.0 + 0.5, cy = kHeight / 2.0 + 0.5;
    const std::string srt = std::to_string(cx) + "," + std::to_string(cy) + " 1 " + std::to_string(m.degrees) + " " +
                            std::to_string(cx + m.dx) + "," + std::to_string(cy + m.dy);
    RunTool({"convert", (*dir_ / "scene.png").string(), "-virtual-pixel", "white", "-distort", "SRT", srt, "-depth",
             "8", out.string()});
    return out.wstring();
  }

  static std::wstring Scene() { return (*dir_ / "scene.png").wstring(); }

  static fs::path* dir_;
  static int serial_;
};

fs::path* AlignSeries::dir_ = nullptr;
int AlignSeries::serial_ = 0;

// The model's transform that undoes the motion: the photo shows the scene turned by a and
// shifted by d, so the scene is the photo turned by -a and shifted by -R(-a) d.
// The PSNR of two pictures' grey values over a rectangle.
double Psnr(HIMAGE a, HIMAGE b, const RECT& r) {
  double sum = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      for (int c = 0; c < 3; ++c) {
        const double d = imageops_test::Sample(a, x, y, c) - imageops_test::Sample(b, x, y, c);
        sum += d * d;
      }
    }
  const double mse = sum / (3.0 * (r.right - r.left) * (r.bottom - r.top));
  return 10 * std::log10(255.0 * 255.0 / mse);
}

void Expected(const Motion& m, double* sx, double* sy, double* theta) {
  const double a = -m.degrees * kPi / 180;
  *theta = -m.degrees;
  *sx = -(std::cos(a) * m.dx - std::sin(a) * m.dy);
  *sy = -(std::sin(a) * m.dx + std::cos(a) * m.dy);
}

TEST_F(AlignSeries, TurnsAndShiftsComeBackWithinHalfAPixelAndAFiftiethOfADegree) {
  const Motion motions[] = {{1.2, 25, -18}, {-3, -40, 33}, {3, 38, 40}, {-0.4, 0, -7}, {2.2, -12, -40}};
  CWizardImageSet set;
  set.AddImage(Scene().c_str(), 0);
  ASSERT_TRUE(set.LoadImage(0, 0));
  for (const Motion& m : motions) ASSERT_TRUE(set.LoadImage(set.AddImage(Moved(m).c_str(), 0), 0));
  CAlignPreviewControl holder;
  holder.m_pImageSet = &set;
  ASSERT_EQ(holder.AutoAlignAll(false, false, false), 1);
  EXPECT_TRUE(set.alignmentComputed);

  HIMAGE medium = 0;
  set.GetWorkingImages(0, nullptr, &medium, nullptr);
  const double k = static_cast<double>(kWidth) / KIMWidth(medium);
  RECT expectedCrop{0, 0, KIMWidth(medium), KIMHeight(medium)};
  for (int i = 1; i < set.GetCount(); ++i) {
    const Motion& m = motions[i - 1];
    SCOPED_TRACE(testing::Message() << "turn " << m.degrees << " shift " << m.dx << "," << m.dy);
    EXPECT_FALSE(set.IsFailed(i));
    double sx = 0, sy = 0, theta = 0, ex = 0, ey = 0, et = 0;
    set.GetTransform(i, &sx, &sy, &theta);
    Expected(m, &ex, &ey, &et);
    EXPECT_NEAR(theta, et, 0.05);
    EXPECT_NEAR(sx * k, ex, 0.5);
    EXPECT_NEAR(sy * k, ey, 0.5);
    EXPECT_GT(set.GetPairs(i, nullptr, nullptr), 2);
    EXPECT_EQ(KIMWidth(set.GetAlignedImage(i)), kWidth);
    RECT frame;
    IntersectTransformedFrame(KIMWidth(medium), KIMHeight(medium), sx, sy, theta, &frame, &expectedCrop, true);
  }
  RECT crop;
  HIMAGE full = 0;
  set.GetWorkingImages(0, nullptr, nullptr, &full);
  set.GetCropRect(&crop, full);
  for (int i = 1; i < set.GetCount(); ++i) {
    HIMAGE unaligned = 0;
    set.GetWorkingImages(i, nullptr, nullptr, &unaligned);
    // The noise of the scene is smoothed by both resamplings: the aligned photos stay well
    // above the unaligned ones (about 23.5 dB against 16).
    const double aligned = Psnr(full, set.GetAlignedImage(i), crop);
    EXPECT_GT(aligned, 21) << "photo " << i;
    EXPECT_GT(aligned - Psnr(full, unaligned, crop), 5) << "photo " << i;
  }
  set.GetCropRect(&crop, 0);
  EXPECT_EQ(crop.left, expectedCrop.left);
  EXPECT_EQ(crop.top, expectedCrop.top);
  EXPECT_EQ(crop.right, expectedCrop.right);
  EXPECT_EQ(crop.bottom, expectedCrop.bottom);
}

// The photo's centre shift and roll as the other aligner gives them: the centre of the photo
// moved by d = -R(-theta) s, rolled by theta.
void CentreShift(double sx, double sy, double theta, double* d, double* e) {
  const double a = -theta * kPi / 180;
  *d = -(std::cos(a) * sx - std::sin(a) * sy);
  *e = -(std::sin(a) * sx + std::cos(a) * sy);
}

// The roll r and centre shift d, e of the second image line of a project file.
std::vector<double> SecondImage(const fs::path& pto) {
  std::istringstream lines(kelvo::test::ReadFileBytes(pto));
  int images = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("i ", 0) != 0 || ++images < 2) continue;
    std::vector<double> values;
    for (const char* key : {" r", " d", " e"}) values.push_back(std::stod(line.substr(line.find(key) + 2)));
    return values;
  }
  return {};
}

// align_image_stack on the reference and each photo of the series (it chains a longer stack
// photo to photo): its centre shifts and rolls lie within a pixel and a tenth of a degree of
// ours, and its aligned photo agrees with ours over the common crop (about 34 dB).
TEST_F(AlignSeries, AgreesWithAlignImageStackOnTheSameSeries) {
  const Motion motions[] = {{2, 25, -18}, {-1.3, -33, 21}};
  CWizardImageSet set;
  ASSERT_TRUE(set.LoadImage(set.AddImage(Scene().c_str(), 0), 0));
  std::vector<std::wstring> photos;
  for (const Motion& m : motions) {
    photos.push_back(Moved(m));
    ASSERT_TRUE(set.LoadImage(set.AddImage(photos.back().c_str(), 0), 0));
  }
  CAlignPreviewControl holder;
  holder.m_pImageSet = &set;
  ASSERT_EQ(holder.AutoAlignAll(false, false, false), 1);
  HIMAGE medium = 0, full = 0;
  set.GetWorkingImages(0, nullptr, &medium, &full);
  const double k = static_cast<double>(kWidth) / KIMWidth(medium);
  RECT crop;
  set.GetCropRect(&crop, full);
  for (int i = 1; i < set.GetCount(); ++i) {
    SCOPED_TRACE(testing::Message() << "photo " << i);
    const std::string stem = (*dir_ / ("stack" + std::to_string(i) + "_")).string();
    RunTool({"align_image_stack", "-i", "-a", stem, "-p", stem + ".pto", fs::path(Scene()).string(),
             fs::path(photos[i - 1]).string()});
    const std::vector<double> theirs = SecondImage(stem + ".pto");
    ASSERT_EQ(theirs.size(), 3u);
    double sx = 0, sy = 0, theta = 0, d = 0, e = 0;
    set.GetTransform(i, &sx, &sy, &theta);
    CentreShift(sx * k, sy * k, theta, &d, &e);
    EXPECT_NEAR(theta, theirs[0], 0.1);
    EXPECT_NEAR(d, theirs[1], 1);
    EXPECT_NEAR(e, theirs[2], 1);
    const fs::path plain = stem + ".ppm";
    RunTool({"convert", stem + "0001.tif", "-alpha", "off", "-depth", "8", plain.string()});
    const KimImageRef aligned(imageops_test::ReadPicture(plain));
    EXPECT_GT(Psnr(aligned.Get(), set.GetAlignedImage(i), crop), 30);
  }
}

// The probe looks at the first three photos only: a series of the same photo needs nothing and
// stores the crop, a moved photo among the first three needs alignment at once.
TEST_F(AlignSeries, TheProbeAnswersWhetherTheFirstPhotosNeedAlignment) {
  const std::wstring still = Scene();
  const std::wstring moved = Moved({0, 6, -4});
  struct Case {
    std::vector<std::wstring> photos;
    int answer;
  } cases[] = {
      {{still, still, still, moved}, 0},
      {{still, still, moved, still}, 1},
  };
  for (const Case& c : cases) {
    CWizardImageSet set;
    for (const std::wstring& photo : c.photos) ASSERT_TRUE(set.LoadImage(set.AddImage(photo.c_str(), 0), 0));
    set.SetCropRect({1, 1, 2, 2});
    CAlignPreviewControl holder;
    holder.m_pImageSet = &set;
    EXPECT_EQ(holder.AutoAlignAll(true, false, false), c.answer);
    EXPECT_FALSE(set.alignmentComputed);
    RECT crop;
    set.GetCropRect(&crop, 0);
    EXPECT_EQ(crop.right, c.answer ? 2 : 800) << "the crop is stored only by a probe that ran through";
    EXPECT_EQ(set.GetAlignedImage(3), HIMAGE{0}) << "the fourth photo is never looked at";
  }
}

// A photo without any detail matches nothing: it fails, keeps its transform and pairs, and the
// pass still aligns the others.
TEST_F(AlignSeries, APhotoThatMatchesNothingFailsAndThePassGoesOn) {
  const fs::path blank = *dir_ / "blank.png";
  RunTool({"convert", "-size", std::to_string(kWidth) + "x" + std::to_string(kHeight), "xc:gray60", blank.string()});
  CWizardImageSet set;
  for (const std::wstring& photo : {Scene(), blank.wstring(), Moved({0.5, 3, 2})})
    ASSERT_TRUE(set.LoadImage(set.AddImage(photo.c_str(), 0), 0));
  set.SetTransform(1, 1.5, 2.5, 0.25);
  CAlignPreviewControl holder;
  holder.m_pImageSet = &set;
  EXPECT_EQ(holder.AutoAlignAll(false, false, false), 1);
  EXPECT_TRUE(set.IsFailed(1));
  EXPECT_FALSE(set.IsFailed(2));
  EXPECT_EQ(set.GetFailureState(), 1);
  EXPECT_EQ(set.GetAlignedImage(1), HIMAGE{0});
  double sx = 0, sy = 0, theta = 0;
  set.GetTransform(1, &sx, &sy, &theta);
  EXPECT_EQ(sx, 1.5);
  EXPECT_EQ(theta, 0.25);
  float reference[kMaxImagePairs][2], current[kMaxImagePairs][2];
  EXPECT_EQ(holder.FindPairsForImage(1, reference, current), 0);
  EXPECT_GT(holder.FindPairsForImage(2, reference, current), 2);
  EXPECT_FALSE(set.IsFailed(2));
}

}  // namespace

namespace {

// Points the user placed: one pair gives a pure shift in small pixels, two or more the turn as
// well; the alignment from them is kept in medium pixels and moves the full image.
TEST_F(AlignSeries, UserPointsGiveTheTransform) {
  const Motion m{1.5, 20, -12};
  CWizardImageSet set;
  ASSERT_TRUE(set.LoadImage(set.AddImage(Scene().c_str(), 0), 0));
  ASSERT_TRUE(set.LoadImage(set.AddImage(Moved(m).c_str(), 0), 0));
  CAlignPreviewControl holder;
  holder.m_pImageSet = &set;
  AlignContext context;
  context.SetReference(set, 0);
  context.SetCurrent(set, 1);
  double sx = 1, sy = 1, theta = 1, scale = 0;
  context.EstimateFromPairs(&sx, &sy, &theta, &scale);
  EXPECT_EQ(sx, 0);
  EXPECT_EQ(theta, 0);
  EXPECT_EQ(scale, 1);
  EXPECT_EQ(context.AlignFromPairs(), HIMAGE{0}) << "no pairs";
  context.pointCount = 1;
  context.referencePoints[0][0] = 100, context.referencePoints[0][1] = 50;
  context.currentPoints[0][0] = 93, context.currentPoints[0][1] = 54.5f;
  context.EstimateFromPairs(&sx, &sy, &theta, &scale);
  EXPECT_FLOAT_EQ(sx, 7);
  EXPECT_FLOAT_EQ(sy, -4.5);
  EXPECT_EQ(theta, 0);
  EXPECT_EQ(context.AlignFromPairs(), HIMAGE{0}) << "one pair is too few to align";

  context.pointCount = holder.FindPairsForImage(1, context.referencePoints, context.currentPoints);
  ASSERT_GT(context.pointCount, 2);
  const KimImageRef aligned(context.AlignFromPairs());
  ASSERT_TRUE(aligned);
  EXPECT_EQ(KIMWidth(aligned.Get()), kWidth);
  EXPECT_DOUBLE_EQ(context.scale, 1.5);
  double ex = 0, ey = 0, et = 0;
  Expected(m, &ex, &ey, &et);
  context.GetResult(&sx, &sy, &theta);
  EXPECT_NEAR(theta, et, 0.05);
  EXPECT_NEAR(sx * 1.5, ex, 0.5);
  EXPECT_NEAR(sy * 1.5, ey, 0.5);
  context.Detach();
}

}  // namespace
