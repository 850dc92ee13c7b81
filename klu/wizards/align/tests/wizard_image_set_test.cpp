// SPDX-License-Identifier: GPL-3.0-or-later
// The image set of the multi-image wizards: the working copies' sizes from the reference,
// depths, the photo list's changes, failure states, the crop scaled to an image and the
// renderings from the source files.
#include "klu/wizards/align/wizard_image_set.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_image_ref.h"
#include "tests/support/picture_files.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using imageops_test::RunTool;
using imageops_test::Sample;

// Gives each test its own temporary directory, where Photo writes the source files that the set
// then loads by path.
class WizardImageSetTest : public testing::Test {
 protected:
  void SetUp() override { dir_ = kelvo::test::MakeTempDir("image_set"); }

  // A plain photo made by ImageMagick; `extra` goes before the output name.
  std::wstring Photo(int width, int height, const std::string& name = "", std::vector<std::string> extra = {}) {
    // The size doubles as the default file name, so two unnamed photos of one size are the same
    // file, written again with the same content.
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const fs::path out = dir_ / (name.empty() ? size + ".png" : name);
    std::vector<std::string> arguments{"convert", "-size", size, "gradient:red-blue", "-depth", "8"};
    // ImageMagick applies its operators in the order given, so the extra ones must follow the
    // gradient they change and precede the output path.
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(out.string());
    RunTool(arguments);
    return out.wstring();
  }

  fs::path dir_;
};

// One case: the size of the reference photo, then the sizes expected of its three working copies.
struct Sizes {
  int width, height;
  int smallWidth, smallHeight, mediumWidth, mediumHeight, fullWidth, fullHeight;
};

// Each case makes a fresh set, because record 0 fixes the scales for the whole set. Traced for
// 4000x3000: the small scale is 400 / 4000 = 0.1, giving 400x300; the medium copy is twice as
// wide, 800x600; the full copy is brought down to 2000x1500. In the 600x400 case the small height
// 266.67 is cut to 266, while the full height 951.93 of the 2101x1000 case is rounded to 952.
TEST_F(WizardImageSetTest, TheReferenceDecidesTheWorkingSizes) {
  const Sizes cases[] = {
      {4000, 3000, 400, 300, 800, 600, 2000, 1500},
      {600, 400, 400, 266, 600, 400, 600, 400},
      {450, 300, 450, 300, 450, 300, 450, 300},
      {500, 500, 500, 500, 500, 500, 500, 500},      // small scale 1 up to 500
      {501, 500, 400, 399, 501, 500, 501, 500},      // 400 / 501
      {1000, 1000, 400, 400, 1000, 1000, 1000, 1000},  // medium scale 0.8 becomes 1
      {1100, 1100, 400, 400, 800, 800, 1100, 1100},
      {2100, 1000, 400, 190, 800, 380, 2100, 1000},
      {2101, 1000, 400, 190, 800, 380, 2000, 952},
  };
  for (const Sizes& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    CWizardImageSet set;
    const std::wstring path = Photo(c.width, c.height);
    ASSERT_EQ(set.AddImage(path.c_str(), 0), 0);
    ASSERT_TRUE(set.LoadImage(0, 0));
    HIMAGE small = 0, medium = 0, full = 0;
    set.GetWorkingImages(0, &small, &medium, &full);
    EXPECT_EQ(KIMWidth(small), c.smallWidth);
    EXPECT_EQ(KIMHeight(small), c.smallHeight);
    EXPECT_EQ(KIMWidth(medium), c.mediumWidth);
    EXPECT_EQ(KIMHeight(medium), c.mediumHeight);
    EXPECT_EQ(KIMWidth(full), c.fullWidth);
    EXPECT_EQ(KIMHeight(full), c.fullHeight);
    for (const HIMAGE image : {small, medium, full}) EXPECT_EQ(KIMbpp(image), 24);
    // The copies must be separate images even where their sizes agree, since the set deletes each
    // slot on its own.
    EXPECT_NE(small, medium);
    EXPECT_NE(medium, full);
    // Another photo of the reference's size gets the same sizes; one of another size is marked.
    set.AddImage(path.c_str(), 0);
    ASSERT_TRUE(set.LoadImage(1, 0));
    HIMAGE otherSmall = 0;
    // Sizes that are not wanted may be passed as null.
    set.GetWorkingImages(1, &otherSmall, nullptr, nullptr);
    EXPECT_EQ(KIMWidth(otherSmall), c.smallWidth);
    EXPECT_EQ(set.flags & kImageSetSizeDiffers, 0u);
  }
}

// HighestDepth remembers the source's depth although the working copies are brought to 24 bits,
// and it only rises while photos are loaded. The order of the loads matters here, because the save
// format follows the latest one.
TEST_F(WizardImageSetTest, PhotosOfAnotherSizeOrDepthAreMarkedAndBroughtToTwentyFourBits) {
  CWizardImageSet set;
  set.AddImage(Photo(640, 480).c_str(), 0);
  set.AddImage(Photo(640, 480, "deep.tif", {"-depth", "16"}).c_str(), 0);
  set.AddImage(Photo(480, 640).c_str(), 0);
  ASSERT_TRUE(set.LoadImage(0, 0));
  EXPECT_EQ(set.HighestDepth(), 24);
  ASSERT_TRUE(set.LoadImage(1, 0));
  EXPECT_EQ(set.HighestDepth(), 48);
  HIMAGE full = 0;
  set.GetWorkingImages(1, nullptr, nullptr, &full);
  EXPECT_EQ(KIMbpp(full), 24);
  EXPECT_EQ(set.SaveFormat().format_id, 30u) << "the last photo loaded gives the save format";
  // A different depth alone does not set the size flag.
  EXPECT_EQ(set.flags & kImageSetSizeDiffers, 0u);
  ASSERT_TRUE(set.LoadImage(2, 0));
  // 480x640 has as many pixels as 640x480, but width and height are compared one by one.
  EXPECT_EQ(set.flags & kImageSetSizeDiffers, kImageSetSizeDiffers);
  EXPECT_EQ(set.SaveFormat().format_id, 100u);
}

// Two given images take the two ownership paths: the 24-bit one has to be copied, the 8-bit one is
// replaced by a converted image that the set may keep.
TEST_F(WizardImageSetTest, AGivenImageStaysTheCallersAndAFailedLoadChangesNothing) {
  CWizardImageSet set;
  const KimImageRef given(imageops_test::RandomPicture(300, 200, 24, 5));
  const KimImageRef grey(imageops_test::RandomPicture(300, 200, 8, 6));
  ASSERT_EQ(set.AddImage(L"given.png", given.Get()), 0);
  ASSERT_EQ(set.AddImage(L"grey.png", grey.Get()), 1);
  HIMAGE full = 0;
  set.GetWorkingImages(0, nullptr, nullptr, &full);
  // At 24 bits no conversion takes place, so only an explicit copy keeps the caller's handle out
  // of the set.
  EXPECT_NE(full, given.Get());
  EXPECT_EQ(Sample(full, 17, 33, 1), Sample(given.Get(), 17, 33, 1));
  set.GetWorkingImages(1, nullptr, nullptr, &full);
  EXPECT_EQ(KIMbpp(full), 24);
  // The conversion makes a new image and leaves the caller's at its own depth.
  EXPECT_EQ(KIMbpp(grey.Get()), 8);

  const HIMAGE before = full;
  set.AddImage((dir_ / "missing.png").wstring().c_str(), 0);
  EXPECT_FALSE(set.LoadImage(2, 0));
  // Record 1 was filled from a handle, and its path names no file that can be read. The load has
  // to fail before the old working copies are deleted, which the unchanged handle below confirms.
  EXPECT_FALSE(set.LoadImage(1, 0)) << "a record whose path does not load";
  set.GetWorkingImages(1, nullptr, nullptr, &full);
  EXPECT_EQ(full, before);
}

// The path of 300 characters is stored as its first 259 plus the terminating zero. Comparison is
// made with the stored text, so the uncut path no longer matches its own record.
TEST_F(WizardImageSetTest, PathsAreCutComparedAndRemovedFromAnIndexOn) {
  CWizardImageSet set;
  const std::wstring longPath(300, L'a');
  set.AddImage(longPath.c_str(), 0);
  wchar_t buffer[260];
  set.GetPath(0, buffer);
  EXPECT_EQ(std::wstring(buffer), longPath.substr(0, 259));
  EXPECT_TRUE(set.PathEquals(0, longPath.substr(0, 259).c_str()));
  EXPECT_FALSE(set.PathEquals(0, longPath.c_str()));
  // With one record, index 1 is just past the end; it and -1 answer false instead of reading a
  // record.
  EXPECT_FALSE(set.PathEquals(1, longPath.c_str()));
  EXPECT_FALSE(set.PathEquals(-1, longPath.c_str()));
  for (const wchar_t* path : {L"b", L"c", L"d"}) set.AddImage(path, 0);
  set.alignmentComputed = true;
  // Four records stand here, the long path, b, c and d, so only d goes.
  set.RemoveFrom(3);
  EXPECT_EQ(set.GetCount(), 3);
  EXPECT_TRUE(set.PathEquals(2, L"c"));
  EXPECT_FALSE(set.alignmentComputed);
  set.alignmentComputed = true;
  // Adding a photo also withdraws the computed alignment, even when nothing is loaded for it.
  set.AddImage(L"e", 0);
  EXPECT_FALSE(set.alignmentComputed);
  set.RemoveFrom(0);
  EXPECT_EQ(set.GetCount(), 0);
}

// The reference's own flag never counts. In {true, false, true} one of the two other photos
// failed, which gives 1; in {true, true} the only other photo failed, which gives 3; a single
// photo gives 0 whatever its flag.
TEST_F(WizardImageSetTest, FailureStateOverThePhotosButTheReference) {
  struct Case {
    std::vector<bool> failed;
    int state;
  } cases[] = {
      {{true}, 0}, {{false, false, false}, 0}, {{true, false, true}, 1}, {{false, true, true}, 3}, {{true, true}, 3},
  };
  for (const Case& c : cases) {
    CWizardImageSet set;
    for (size_t i = 0; i < c.failed.size(); ++i) {
      set.AddImage(L"p", 0);
      set.SetFailed(static_cast<int>(i), c.failed[i]);
    }
    EXPECT_EQ(set.GetFailureState(), c.state);
  }
  CWizardImageSet set;
  set.AddImage(L"a", 0);
  set.AddImage(L"b", 0);
  set.SetFailed(1, true);
  // The new picture is handed over to the set, which deletes it, so no holder is kept here.
  set.SetAlignedImage(1, imageops_test::RandomPicture(4, 4, 24, 1), true);
  EXPECT_FALSE(set.IsFailed(1)) << "an aligned image clears the failure";
}

// The reference is small enough for a medium scale of 1, so the crop is given in the reference's
// own pixels. With k = 1.5 the crop {3, 2, 7, 4} becomes 4.5, 3, 10.5, 6; left and top round up,
// right and bottom round down, giving {5, 3, 10, 6}.
TEST_F(WizardImageSetTest, TheCropIsScaledToAnImageRoundedInwards) {
  CWizardImageSet set;
  const KimImageRef reference(imageops_test::RandomPicture(200, 100, 24, 2));
  set.AddImage(L"r", reference.Get());
  const KimImageRef larger(imageops_test::RandomPicture(300, 150, 24, 3));  // k = 1.5
  struct Case {
    RECT crop, scaled;
    bool inside;
  } cases[] = {
      {{3, 2, 7, 4}, {5, 3, 10, 6}, true},
      // The right and bottom edges lie one past the area: a crop that reaches them is inside.
      {{0, 0, 200, 100}, {0, 0, 300, 150}, true},
      {{0, 0, 201, 100}, {0, 0, 301, 150}, false},
      {{0, 0, 200, 101}, {0, 0, 300, 151}, false},
      {{0, 0, 199, 99}, {0, 0, 298, 148}, true},
  };
  for (const Case& c : cases) {
    set.SetCropRect(c.crop);
    RECT rect;
    // The rectangle is filled in even when the answer is false, so the outside cases can be
    // checked for their values too.
    EXPECT_EQ(set.GetCropRect(&rect, larger.Get()), c.inside);
    EXPECT_EQ(rect.left, c.scaled.left);
    EXPECT_EQ(rect.top, c.scaled.top);
    EXPECT_EQ(rect.right, c.scaled.right);
    EXPECT_EQ(rect.bottom, c.scaled.bottom);
    // Without an image the crop comes back unscaled and is measured against the medium frame, with
    // the same verdict.
    EXPECT_EQ(set.GetCropRect(&rect, 0), c.inside);
    EXPECT_EQ(rect.right, c.crop.right);
  }
}

// Photos of 400x300 have a medium copy of the same size, so an image 800 wide scales the shifts by
// 2.
TEST_F(WizardImageSetTest, ScaledTransformsAndWorkImages) {
  CWizardImageSet set;
  // The set copies the pixels during the call, so the holder may end with the statement.
  set.AddImage(L"r", KimImageRef(imageops_test::RandomPicture(400, 300, 24, 4)).Get());
  set.AddImage(L"p", KimImageRef(imageops_test::RandomPicture(400, 300, 24, 5)).Get());
  const KimImageRef doubled(imageops_test::RandomPicture(800, 600, 24, 6));
  set.SetTransform(1, 0.0004, -1.5, 0);
  double dx = 0, dy = 0, angle = 0;
  EXPECT_TRUE(set.GetScaledTransform(1, doubled.Get(), &dx, &dy, &angle));
  // The scaled dx of 0.0008 is below the tolerance of 0.001, but dy at -3 is enough to ask for a
  // transform.
  EXPECT_DOUBLE_EQ(dx, 0.0008);
  EXPECT_DOUBLE_EQ(dy, -3);
  set.SetTransform(1, 0.0004, 0, 0.000009);
  // Now dx stays at 0.0008, dy is 0 and the angle lies just under 0.00001, so nothing needs
  // moving.
  EXPECT_FALSE(set.GetScaledTransform(1, doubled.Get(), &dx, &dy, &angle));

  HIMAGE full = 0;
  set.GetWorkingImages(1, nullptr, nullptr, &full);
  EXPECT_EQ(set.GetWorkImage(1), full) << "no aligned image yet";
  const HIMAGE aligned = imageops_test::RandomPicture(400, 300, 24, 7);
  set.SetAlignedImage(1, aligned, true);
  EXPECT_EQ(set.GetWorkImage(1), aligned);
  set.alignmentEnabled = false;
  // Switching alignment off only changes which image is handed out; the aligned one stays in its
  // record.
  EXPECT_EQ(set.GetWorkImage(1), full);
}

// The aligned images rebuilt from the full images by the stored transforms, then cut to the
// crop on leaving; the final rendering from the file is cut alike.
TEST_F(WizardImageSetTest, AlignedImagesAreRebuiltCroppedAndRenderedFromTheFiles) {
  CWizardImageSet set;
  // The plain gradient runs from top to bottom and would hide a sideways shift; the swirl makes
  // the colours vary along a row.
  const std::wstring path = Photo(400, 300, "scene.png", {"-swirl", "90"});
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(set.LoadImage(set.AddImage(path.c_str(), 0), 0));
  // The shift is in medium pixels, which at this size equal the full image's pixels, so 10 stays
  // 10.
  set.SetTransform(1, 10, 0, 0);
  ASSERT_TRUE(set.RebuildAlignedImages());
  HIMAGE full = 0;
  set.GetWorkingImages(1, nullptr, nullptr, &full);
  const HIMAGE moved = set.GetAlignedImage(1);
  EXPECT_EQ(Sample(moved, 60, 150, 0), Sample(full, 50, 150, 0)) << "moved right by 10";
  EXPECT_EQ(Sample(moved, 5, 150, 1), 255) << "uncovered pixels are white";
  EXPECT_EQ(Sample(set.GetAlignedImage(0), 50, 150, 0), Sample(full, 50, 150, 0));

  // Asking for the crop has no effect while cropEnabled is still false.
  const KimImageRef untouched(set.RenderFinalImage(0, true));
  EXPECT_EQ(KIMWidth(untouched.Get()), 400);
  // The crop starts at column 10, exactly the shift, so in the cropped image the two cancel:
  // column 50 is column 60 of the moved image and column 50 of the full one.
  set.SetCropRect({10, 0, 400, 300});
  set.cropEnabled = true;
  ASSERT_TRUE(set.MakeCroppedImages());
  EXPECT_TRUE(set.croppedImagesMade);
  EXPECT_EQ(KIMWidth(set.GetAlignedImage(0)), 390);
  EXPECT_EQ(KIMWidth(set.GetAlignedImage(1)), 390);
  EXPECT_EQ(Sample(set.GetAlignedImage(1), 50, 150, 2), Sample(full, 50, 150, 2));

  const KimImageRef rendered(set.RenderFinalImage(1, true));
  ASSERT_TRUE(rendered);
  EXPECT_EQ(KIMWidth(rendered.Get()), 390);
  EXPECT_EQ(Sample(rendered.Get(), 50, 150, 0), Sample(full, 50, 150, 0));
  // The argument can refuse the crop although the set has it enabled; the shift still applies.
  const KimImageRef uncut(set.RenderFinalImage(1, false));
  EXPECT_EQ(KIMWidth(uncut.Get()), 400);
  EXPECT_EQ(Sample(uncut.Get(), 60, 150, 0), Sample(full, 50, 150, 0));
  // A shift of 0.0005 is not worth a resampling pass, so the pixels must come back in their
  // places.
  set.SetTransform(1, 0.0005, 0, 0);  // within the tolerances: the loaded image as it is
  const KimImageRef plain(set.RenderFinalImage(1, false));
  EXPECT_EQ(Sample(plain.Get(), 2, 150, 0), Sample(full, 2, 150, 0));
}

}  // namespace
