// SPDX-License-Identifier: GPL-3.0-or-later
// The resize elements: sizes by the box, crop and percent rules, the filled-out canvas with an
// opaque mask, resampling close to ImageMagick's Lanczos, the resolution-only mode that keeps
// the pixels, 16-bit grey kept, and the soft blur after the resize.
#include "klu/filters/resize_elements.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kba/kim_prepare.h"
#include "kba/kim_sharpen.h"
#include "klu/filters/filter_queue.h"
#include "klu/filters/tests/element_runner.h"
#include "klu/filters/tests/filter_test_support.h"
#include "tests/support/picture_files.h"

namespace {

using filters_test::FilterTest;
namespace pf = imageops_test;

// Each row gives a source size, the settings that differ from the element's defaults, and the size
// expected back. With no settings the picture is fitted whole into 1024x768, so 3000x4000 becomes
// 768 high and 768 * 3 / 4 = 576 wide. Under PSIResizeMode 2 the result has the full 1024x768
// whichever way the source is turned.
TEST_F(FilterTest, SizesFollowTheBoxCropAndPercentRules) {
  struct Case {
    int width, height;
    std::vector<std::pair<const wchar_t*, int>> settings;
    int rw, rh;
  } const cases[] = {
      {4000, 3000, {}, 1024, 768},
      {3000, 4000, {}, 576, 768},
      {4000, 3000, {{L"PSBNoCropHeight", 0}, {L"PSNoCropWidth", 800}}, 800, 600},
      {4000, 3000, {{L"PSBNoCropWidth", 0}, {L"PSNoCropHeight", 300}}, 400, 300},
      {4000, 3000, {{L"PSIResizeMode", 2}}, 1024, 768},
      {3000, 4000, {{L"PSIResizeMode", 2}}, 1024, 768},
      {4000, 3000, {{L"PSRadio", 1}, {L"PSCropWidth", 1000}, {L"PSCropHeight", 1000}}, 1000, 1000},
      {4000, 3000, {{L"PSRadio", 2}, {L"PSPercent", 50}}, 2000, 1500},
      {400, 300, {{L"PSBNoCropWidth", 0}, {L"PSBNoCropHeight", 0}}, 400, 300},  // neither limit: copied
      {400, 300, {{L"PSRadio", 5}}, 400, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " " << c.settings.size());
    // The checks below look at sizes alone, so the source's pixels are left unfilled.
    HIMAGE source = KimCreateImageEx(c.width, c.height, 24, 1, 1);
    CFE_Size e;
    e.SetInt(L"PSIQuality", 0);
    // Applied after the quality, so a row could override it.
    for (const auto& [name, value] : c.settings) e.SetInt(name, value);
    HIMAGE out = RunElement(e, source);
    ASSERT_NE(out, 0u);
    EXPECT_EQ(KIMWidth(out), c.rw);
    EXPECT_EQ(KIMHeight(out), c.rh);
    // Both handles are deleted, so the element has to return an image of its own even where the
    // size stays the same.
    KIMDeleteImage(out);
    KIMDeleteImage(source);
  }
}

TEST_F(FilterTest, CropsKeepThePartTheAnchorNames) {
  HIMAGE source = pf::SmoothPicture(600, 100);  // blue rises from left to right
  // The source already has the crop's height, so the crop comes down to which 100 of the 600
  // columns are kept. The sample in its middle then lies near source column 50, 300 or 550 for
  // left, centre or right. The checks inside are EXPECT because gtest's ASSERT macros cannot be
  // used in a lambda that returns a value.
  const auto blueOfCrop = [&](int mode) {
    CFE_Size e;
    e.SetInt(L"PSRadio", 1);
    e.SetInt(L"PSCropWidth", 100);
    e.SetInt(L"PSCropHeight", 100);
    e.SetInt(L"PSICropMode", mode);
    HIMAGE out = RunElement(e, source);
    EXPECT_EQ(KIMWidth(out), 100);
    EXPECT_EQ(KIMHeight(out), 100);
    const int blue = pf::Sample(out, 50, 50, 2);
    KIMDeleteImage(out);
    return blue;
  };
  const int centre = blueOfCrop(0), left = blueOfCrop(3), right = blueOfCrop(4);
  EXPECT_LT(left + 40, centre);
  EXPECT_LT(centre + 40, right);
  KIMDeleteImage(source);
}

TEST_F(FilterTest, AFilledOutCanvasIsOpaqueOutsideThePicture) {
  // Fitting 300x400 into 200x150 scales by 0.375, to about 112x150, which leaves some 44 columns
  // of margin on each side. Column 5 is therefore margin and column 100 picture.
  HIMAGE source = KimCreateImageEx(300, 400, 24, 1, 1);
  std::memset(KIMGetBits(source), 0x80, KIMSizeImage(source));
  HIMAGE alpha = KimCreateImageEx(300, 400, 8, 1, 1);
  KimInitAlphaPalette(alpha);
  std::memset(KIMGetBits(alpha), 100, KIMSizeImage(alpha));
  CFE_Size e;
  e.SetInt(L"PSNoCropWidth", 200);
  e.SetInt(L"PSNoCropHeight", 150);
  e.SetInt(L"PSIResizeMode", 1);
  e.SetInt(L"PSBgColor", 0x0000FF);  // red
  HIMAGE mask = 0;
  HIMAGE out = RunElement(e, source, alpha, &mask);
  ASSERT_NE(out, 0u);
  ASSERT_EQ(KIMWidth(out), 200);
  ASSERT_EQ(KIMHeight(out), 150);
  EXPECT_EQ(pf::Sample(out, 5, 75, 0), 255);  // the margin in the colour
  EXPECT_EQ(pf::Sample(out, 5, 75, 2), 0);
  // The tolerance of 1 covers rounding under the mask value 100: 128 * 100 / 255 rounds to 50, and
  // 50 * 255 / 100 gives 127.5.
  EXPECT_NEAR(pf::Sample(out, 100, 75, 2), 0x80, 1);  // the picture (premultiplied and back)
  ASSERT_NE(mask, 0u);
  // The margin has no source alpha, so it must come out opaque, while the picture keeps its 100.
  EXPECT_EQ(pf::Sample(mask, 5, 75, 0), 255);
  EXPECT_EQ(pf::Sample(mask, 100, 75, 0), 100);
  for (HIMAGE image : {out, mask, alpha, source}) KIMDeleteImage(image);
}

TEST_F(FilterTest, LanczosResamplingIsCloseToImageMagicks) {
  HIMAGE source = pf::SmoothPicture(640, 480);
  pf::WritePicture(source, dir_ / "source.ppm");
  pf::RunTool({"convert", (dir_ / "source.ppm").string(), "-filter", "Lanczos", "-resize", "320x240",
               (dir_ / "magick.ppm").string()});
  HIMAGE reference = pf::ReadPicture(dir_ / "magick.ppm");
  // Qualities 6 and 7 select resize methods 16 and 3, and both are held to the same reference.
  for (int quality : {6, 7}) {
    SCOPED_TRACE(quality);
    CFE_Size e;
    e.SetInt(L"PSNoCropWidth", 320);
    e.SetInt(L"PSNoCropHeight", 240);
    e.SetInt(L"PSIQuality", quality);
    HIMAGE out = RunElement(e, source);
    ASSERT_EQ(KIMWidth(out), 320);
    const pf::Difference d = pf::Compare(out, reference, 4);
    // The mean bounds a drift over the whole picture, the largest difference a single bad spot.
    EXPECT_LE(d.mean, 2.0);
    EXPECT_LE(d.largest, 12);
    KIMDeleteImage(out);
  }
  KIMDeleteImage(reference);
  KIMDeleteImage(source);
}

TEST_F(FilterTest, ResolutionOnlyKeepsThePixels) {
  // Random pixels make any resampling or shift show in the byte comparison.
  HIMAGE source = pf::RandomPicture(64, 48, 24, 3);
  CFE_Size2 e;
  e.SetInt(L"Resample", 0);
  e.SetFloat(L"Resolution", 118.0f);
  e.SetInt(L"ResUnit", 1);
  EXPECT_TRUE(e.LeavesPixelsUnchanged());
  HIMAGE out = RunElement(e, source);
  ASSERT_NE(out, 0u);
  EXPECT_EQ(pf::PixelBytes(out), pf::PixelBytes(source));
  double x = 0, y = 0;
  KimGetImageResolution(out, x, y);
  // The resolution is read back in dots per inch: 118 * 2.54 = 299.72, so a value stored as 300
  // passes.
  EXPECT_NEAR(x, 118.0 * 2.54, 0.5);  // dots per centimetre
  KIMDeleteImage(out);

  // Through the queue, a chain that only sets the resolution reports its pixels unchanged.
  FilterFileList list;
  list.push_back(std::make_unique<CFilterFileObject>());
  list.back()->InitFromImage(source, 0, nullptr, 0, 0, 1);
  CFilterQueue queue;
  queue.SetFileList(&list);
  queue.AddElement(42, -1);
  // Index 0 is the element just added, the sole one in the queue.
  queue.SetIntParam(0, L"Resample", 0);
  ASSERT_EQ(queue.RequestProcess(1, 0), 1);
  EXPECT_EQ(list.front()->GetFlags() & CFilterFileObject::kPixelsUnchanged, 1);
  // The same queue and file run again, so the flag must be worked out anew on each run and not
  // stay set from the first.
  queue.SetIntParam(0, L"Resample", 1);
  ASSERT_EQ(queue.RequestProcess(1, 0), 1);
  EXPECT_EQ(list.front()->GetFlags() & CFilterFileObject::kPixelsUnchanged, 0);
  // The queue holds the address of the local list, so it is detached before the clean-up.
  queue.SetFileList(nullptr);
  KIMDeleteImage(source);
}

TEST_F(FilterTest, SixteenBitGreyStaysSixteenBitGrey) {
  HIMAGE source = pf::RandomPicture(80, 60, 16, 5);
  CFE_Size2 e;
  e.SetInt(L"Width", 40);
  // The 40x40 box keeps the 4:3 shape, hence 40x30.
  e.SetInt(L"Height", 40);
  HIMAGE out = RunElement(e, source);
  ASSERT_NE(out, 0u);
  EXPECT_EQ(KIMbpp(out), 16);
  EXPECT_EQ(KIMWidth(out), 40);
  EXPECT_EQ(KIMHeight(out), 30);
  KIMDeleteImage(out);
  KIMDeleteImage(source);
}

TEST_F(FilterTest, ANegativeSharpenBlursAfterTheResize) {
  HIMAGE source = pf::RandomPicture(120, 90, 24, 9);
  CFE_Size2 plain;
  plain.SetInt(L"Width", 60);
  plain.SetInt(L"Height", 60);
  HIMAGE resized = RunElement(plain, source);
  ASSERT_NE(resized, 0u);
  // The expected picture is built by hand: a plain resize, then this blur in place. Sharpen -30
  // must match it byte for byte, its size without the sign giving the 0.3, so a blur before the
  // resize or another strength would fail.
  KimAIPBlur(resized, 0.3, 1, -1.0, nullptr, nullptr);
  CFE_Size2 softened;
  softened.SetInt(L"Width", 60);
  softened.SetInt(L"Height", 60);
  softened.SetInt(L"Sharpen", -30);
  HIMAGE out = RunElement(softened, source);
  ASSERT_NE(out, 0u);
  EXPECT_EQ(pf::PixelBytes(out), pf::PixelBytes(resized));
  for (HIMAGE image : {out, resized, source}) KIMDeleteImage(image);
}

TEST(ResizeQuality, StoredQualitiesMapToTheResizersMethods) {
  // Indexed by the stored quality, 0 to 8. Qualities 7 and 8 share method 3, which is also the
  // answer for the out-of-range -1.
  const uint32_t expected[] = {0, 1, 2, 11, 13, 15, 16, 3, 3};
  for (int q = 0; q <= 8; ++q) EXPECT_EQ(ResizeMethodOfQuality(q), expected[q]) << q;
  EXPECT_EQ(ResizeMethodOfQuality(-1), 3u);
}

}  // namespace
