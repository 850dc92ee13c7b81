// SPDX-License-Identifier: GPL-3.0-or-later
// Image drawing helpers: compositing pictures and state cells over a device or into an image,
// the greyed bitmap and icon, and the folder frame with its thumbnail rectangles.
#include "klu/utils/image_drawing.h"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kba/kim.h"
#include "kba/kim_codecs.h"
#include "kba/kim_loading.h"
#include "kba/kim_transparency.h"
#include "kba/runtime.h"
#include "klu/utils/gdi_drawing.h"
#include "klu/utils/tests/canvas.h"
#include "platform/gdi/bitmap.h"
#include "platform/gdi/blit.h"
#include "platform/gdi/dc.h"
#include "platform/gdi/draw.h"
#include "platform/gdi/objects.h"
#include "platform/gdi/text.h"
#include "platform/ui/cursor.h"
#include "platform/ui/image_list.h"
#include "tests/support/image_hash.h"
#include "tests/support/test_support.h"

namespace {

// Sets pixel (x, y), counted from the top, of a 24-bit or 8-bit image.
void Put(HIMAGE image, int x, int y, COLORREF colour) {
  const int bytes = KIMbpp(image) / 8;
  BYTE* p = KIMGetBits(image) + static_cast<ptrdiff_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + x * bytes;
  if (bytes == 1) {
    p[0] = GetRValue(colour);
    return;
  }
  p[0] = GetBValue(colour);
  p[1] = GetGValue(colour);
  p[2] = GetRValue(colour);
}

COLORREF Pixel(HIMAGE image, int x, int y) {
  const BYTE* p = KIMGetBits(image) + static_cast<ptrdiff_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + x * 3;
  return RGB(p[2], p[1], p[0]);
}

using klu_test::Canvas;

class ImageDrawing : public testing::Test {
 protected:
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }
};

TEST_F(ImageDrawing, PicturesAndStateCellsAreCompositedThroughTheirAlpha) {
  const HIMAGE colour = KIMCreateImage(2, 1, 24);
  const HIMAGE alpha = KIMCreateGrayScaleImage(2, 1);
  Put(colour, 0, 0, RGB(255, 0, 0));
  Put(colour, 1, 0, RGB(0, 0, 255));
  Put(alpha, 0, 0, RGB(255, 0, 0));
  Put(alpha, 1, 0, RGB(0, 0, 0));
  Canvas canvas(4, 4);
  BlendImageOntoDC(canvas.dc(), 1, 1, colour, alpha);
  EXPECT_EQ(canvas.At(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(canvas.At(2, 1), RGB(255, 255, 255)) << "alpha 0 leaves the device's pixel";
  KIMDeleteImage(colour);
  KIMDeleteImage(alpha);

  // A strip of three 2 by 2 states: red, green, blue from the top.
  const HIMAGE strip = KIMCreateImage(2, 6, 24);
  const COLORREF states[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 2; ++x) Put(strip, x, y, states[y / 2]);
  Canvas plain(4, 4);
  DrawStateStripImage(plain.dc(), 1, 1, strip, 0, 1);
  EXPECT_EQ(plain.At(1, 1), RGB(0, 255, 0));
  EXPECT_EQ(plain.At(2, 2), RGB(0, 255, 0));
  EXPECT_EQ(plain.At(1, 3), RGB(255, 255, 255));
  const HIMAGE strip_alpha = KIMCreateGrayScaleImage(2, 6);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 2; ++x) Put(strip_alpha, x, y, RGB(255, 0, 0));
  KIMSetImageTransparentEx(strip, strip_alpha);
  const HIMAGE target = KIMCreateImage(4, 4, 24);
  Canvas untouched(4, 4);
  DrawStateStripImage(untouched.dc(), 2, 0, strip, target, 2);
  EXPECT_EQ(Pixel(target, 2, 0), RGB(0, 0, 255)) << "into the target image";
  EXPECT_EQ(Pixel(target, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(untouched.At(2, 0), RGB(255, 255, 255)) << "nothing on the device";
  DrawStateStripImage(untouched.dc(), 0, 0, strip, 0, 3);
  EXPECT_EQ(untouched.At(0, 0), RGB(255, 255, 255)) << "there is no fourth state";
  KIMDeleteImage(target);
  KIMDeleteImage(strip);
}

TEST_F(ImageDrawing, SaturationMixesEachChannelWithTheMeanOfTheOthers) {
  struct Case {
    int saturation;
    COLORREF in, out;
  };
  const Case cases[] = {
      {100, RGB(90, 30, 0), RGB(90, 30, 0)},   // unchanged
      {0, RGB(90, 30, 0), RGB(40, 40, 40)},    // grey: the mean of the three
      {0, RGB(77, 77, 77), RGB(77, 77, 77)},   // grey never changes
      {250, RGB(90, 30, 0), RGB(165, 15, 0)},  // stronger, blue limited to 0
  };
  for (const Case& c : cases) {
    const HIMAGE image = KIMCreateImage(1, 1, 24);
    Put(image, 0, 0, c.in);
    AdjustImageSaturationContrast(image, c.saturation, 0);
    EXPECT_EQ(c.out, Pixel(image, 0, 0)) << c.saturation;
    KIMDeleteImage(image);
  }
}

// Contrast in per cent: 100 is the filter's 127, rounded half away from zero (50 is 64). The
// tones follow the S-curve around the middle that ImageMagick computes here from its formula
// (exponent 1 / (1 - k) for k = amount / 127 at or above 0, else 1 + k), within one level.
TEST_F(ImageDrawing, ContrastBendsTheTonesAsTheBrightnessContrastCurve) {
  const int kLevels = 256;
  for (const int contrast : {50, -50, 99}) {
    const double k = std::lround(contrast * 127 / 100.0) / 127.0;
    const double power = k < 0 ? 1 + k : 1 / (1 - k);
    const std::string v = "(i/255)", p = std::to_string(power);
    const auto expected = kelvo::test::RunProgram(
        "/usr/bin/convert", {"-size", "256x1", "xc:", "-fx",
                             v + ">0.5 ? 1-pow(2*(1-" + v + ")," + p + ")*0.5 : pow(2*" + v + "," + p + ")*0.5",
                             "-depth", "8", "gray:-"});
    ASSERT_EQ(0, expected.exit_code) << expected.err;
    ASSERT_EQ(static_cast<size_t>(kLevels), expected.out.size());
    const HIMAGE ramp = KIMCreateImage(kLevels, 2, 24);
    for (int x = 0; x < kLevels; ++x) {
      Put(ramp, x, 0, RGB(x, x, x));
      Put(ramp, x, 1, RGB(x, 255 - x, x / 2));
    }
    AdjustImageSaturationContrast(ramp, 100, contrast);
    for (int x = 0; x < kLevels; ++x) {
      const auto tone = [&](int level) { return static_cast<uint8_t>(expected.out[static_cast<size_t>(level)]); };
      const COLORREF grey = Pixel(ramp, x, 0), colour = Pixel(ramp, x, 1);
      ASSERT_LE(std::abs(GetRValue(grey) - tone(x)), 1) << contrast << " at " << x;
      ASSERT_EQ(GetRValue(grey), GetGValue(grey));
      ASSERT_EQ(GetRValue(grey), GetBValue(grey));
      ASSERT_LE(std::abs(GetGValue(colour) - tone(255 - x)), 1) << "each channel alone";
      ASSERT_LE(std::abs(GetBValue(colour) - tone(x / 2)), 1);
    }
    KIMDeleteImage(ramp);
  }
  const HIMAGE pixel = KIMCreateImage(1, 1, 24);
  Put(pixel, 0, 0, RGB(90, 30, 0));
  AdjustImageSaturationContrast(pixel, 0, -100);
  EXPECT_EQ(RGB(128, 128, 128), Pixel(pixel, 0, 0)) << "grey first, then every tone to the middle";
  KIMDeleteImage(pixel);
}

// Grey is 0.222 R + 0.707 G + 0.071 B, rounded; alpha values other than 0 move by the amount
// within 0..255; the source stays as it was.
TEST_F(ImageDrawing, AGrayedImageIsAGreyCopyWithItsVisibleAlphaOffset) {
  const HIMAGE colour = KIMCreateImage(3, 1, 24);
  const HIMAGE alpha = KIMCreateGrayScaleImage(3, 1);
  const COLORREF pixels[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(10, 200, 30)};
  const BYTE levels[3] = {255, 100, 0};
  for (int x = 0; x < 3; ++x) {
    Put(colour, x, 0, pixels[x]);
    Put(alpha, x, 0, RGB(levels[x], 0, 0));
  }
  KIMSetImageTransparentEx(colour, alpha);
  struct Case {
    int amount;
    BYTE alpha[3];
  };
  for (const Case& c : {Case{-125, {130, 0, 0}}, Case{50, {255, 150, 0}}}) {
    SCOPED_TRACE(c.amount);
    const HIMAGE grey = CreateGrayedImage(colour, c.amount);
    ASSERT_NE(grey, 0u);
    EXPECT_EQ(Pixel(grey, 0, 0), RGB(57, 57, 57));
    EXPECT_EQ(Pixel(grey, 1, 0), RGB(180, 180, 180));
    EXPECT_EQ(Pixel(grey, 2, 0), RGB(146, 146, 146));
    const HIMAGE grey_alpha = KIMGetImageTransparentImageEx(grey);
    ASSERT_NE(grey_alpha, 0u);
    for (int x = 0; x < 3; ++x) EXPECT_EQ(KIMGetBits(grey_alpha)[x], c.alpha[x]) << x;
    KIMDeleteImage(grey);
  }
  EXPECT_EQ(Pixel(colour, 2, 0), RGB(10, 200, 30));
  EXPECT_EQ(KIMGetBits(alpha)[1], 100);
  const HIMAGE eight = KIMCreateGrayScaleImage(2, 2);
  EXPECT_EQ(CreateGrayedImage(eight, -125), 0u);
  EXPECT_EQ(CreateGrayedImage(0, -125), 0u);
  KIMDeleteImage(eight);
  KIMDeleteImage(colour);
}

TEST_F(ImageDrawing, GreyedBitmapsAndIconsLieFaintlyOverTheBackground) {
  Canvas red(4, 4);
  const HBITMAP source = CreateCompatibleBitmap(red.dc(), 4, 4);
  {
    const HDC dc = CreateCompatibleDC(nullptr);
    const HGDIOBJ previous = SelectObject(dc, source);
    const RECT all{0, 0, 4, 4};
    const HBRUSH brush = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &all, brush);
    DeleteObject(brush);
    SelectObject(dc, previous);
    DeleteDC(dc);
  }
  const HBITMAP grayed = CreateGrayedBitmap(source, RGB(255, 255, 255));
  ASSERT_NE(grayed, nullptr);
  BITMAP description{};
  GetObjectW(grayed, sizeof description, &description);
  EXPECT_EQ(description.bmBitsPixel, 24);
  const HDC dc = CreateCompatibleDC(nullptr);
  const HGDIOBJ previous = SelectObject(dc, grayed);
  // Red's grey is 57 (the grey of the grey copies); 74/255 of it over white gives 198.
  EXPECT_EQ(GetPixel(dc, 2, 2), RGB(198, 198, 198));
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(grayed);
  EXPECT_EQ(CreateGrayedBitmap(nullptr, 0), nullptr);

  const HIMAGELIST list = ImageList_Create(4, 4, ILC_COLOR32 | ILC_MASK, 2, 2);
  ImageList_Add(list, source, nullptr);
  AddGrayedIconToImageList(list, RGB(255, 255, 255));
  EXPECT_EQ(ImageList_GetImageCount(list), 2);
  ImageList_Destroy(list);
  DeleteObject(source);
}

TEST_F(ImageDrawing, TheFolderFrameHoldsFourThumbnailPlaces) {
  RECT rects[4];
  const HIMAGE frame = CreateFolderPreviewFrame(160, 120, rects, FALSE);
  ASSERT_NE(frame, 0u);
  const RECT expected[4] = {{8, 15, 77, 61}, {82, 15, 151, 61}, {8, 65, 77, 111}, {82, 65, 151, 111}};
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(EqualRect(&rects[i], &expected[i])) << i;
  const HIMAGE alpha = KIMGetImageTransparentImageEx(frame);
  ASSERT_NE(alpha, 0u);
  const auto alpha_at = [&](int x, int y) {
    return KIMGetBits(alpha)[static_cast<ptrdiff_t>(119 - y) * KIMGetScanBytes(alpha) + x];
  };
  EXPECT_EQ(alpha_at(1, 1), 0) << "outside the folder";
  EXPECT_EQ(alpha_at(80, 60), 255);
  EXPECT_EQ(alpha_at(100, 4), 0) << "right of the tab";
  EXPECT_EQ(alpha_at(15, 5), 255) << "the tab";
  const COLORREF inside = Pixel(frame, 80, 60);
  EXPECT_EQ(GetRValue(inside), 255) << "yellow";
  EXPECT_GT(GetGValue(inside), 200);
  EXPECT_LT(GetBValue(inside), 160);
  EXPECT_EQ(Pixel(frame, 3, 60), RGB(183, 130, 0)) << "the outline";
  // The front fades from pale to deep yellow downwards, the back from deep to pale rightwards.
  EXPECT_GT(GetGValue(Pixel(frame, 80, 20)), GetGValue(Pixel(frame, 80, 110)));
  EXPECT_GT(GetBValue(Pixel(frame, 80, 20)), GetBValue(Pixel(frame, 80, 110)));
  EXPECT_LT(GetGValue(Pixel(frame, 10, 7)), GetGValue(Pixel(frame, 150, 7)));
  KIMDeleteImage(frame);
  const HIMAGE large = CreateFolderPreviewFrame(320, 240, rects, TRUE);
  ASSERT_NE(large, 0u);
  EXPECT_EQ(rects[0].left, 10);
  EXPECT_EQ(rects[0].top, 22);
  KIMDeleteImage(large);
}

// Digests of the folder frames' pixels and masks as they were first drawn, so that a faster
// drawing is known to give the same pictures, at the default size, the smallest and largest
// thumbnail sizes, an odd one, and twice each in the large variant.
TEST_F(ImageDrawing, TheFolderFrameKeepsItsPixels) {
  const struct {
    int w, h;
    BOOL large;
    uint64_t digest;
  } cases[] = {
      {160, 120, FALSE, 0x21B815151AAA5DB8ull},
      {320, 240, TRUE, 0x2209C5B4753EBFD6ull},
      {48, 48, FALSE, 0xC64C4DA052B61E54ull},
      {96, 96, TRUE, 0xE2B9958D8FB23ADFull},
      {320, 320, FALSE, 0x874F36ACCD366373ull},
      {640, 640, TRUE, 0x6EE0BB2D098DFA53ull},
      {123, 77, FALSE, 0xD0842C6CC5B91739ull},
      {246, 154, TRUE, 0x5AE252DBFD880AD4ull},
  };
  for (const auto& c : cases) {
    RECT rects[4];
    const HIMAGE frame = CreateFolderPreviewFrame(c.w, c.h, rects, c.large);
    ASSERT_NE(frame, 0u);
    EXPECT_EQ(kelvo::test::ImageHash(frame), c.digest) << c.w << " x " << c.h << (c.large ? " large" : "");
    KIMDeleteImage(frame);
  }
}

}  // namespace

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

// Runs a shell command line and answers its standard output; a failure when it fails.
std::string Output(const std::string& command) {
  const auto run = RunProgram("/bin/sh", {"-c", command});
  EXPECT_EQ(run.exit_code, 0) << command << "\n" << run.err;
  return run.out;
}

// A strip of three 16-pixel cells: a plasma picture whose alpha falls from opaque in the top
// row to clear in the bottom one, made by ImageMagick.
fs::path MakeStrip(const fs::path& dir) {
  const fs::path strip = dir / "strip.png";
  Output("convert -size 48x16 -seed 7 plasma:fractal \\( -size 48x16 gradient:white-black \\) -alpha off "
         "-compose CopyOpacity -composite PNG32:" + strip.string());
  return strip;
}

HIMAGE Load(const fs::path& path) {
  return KimLoadImageFromFileW(path.wstring().c_str(), 0, 0, KIMLOAD_PIXELS | KIMLOAD_KEEP_ALPHA | KIMLOAD_NO_ICM,
                               nullptr, nullptr, nullptr);
}

// The canvas's pixels as bytes red, green, blue, row by row.
std::string RgbOf(const Canvas& canvas, int w, int h) {
  std::string rgb;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const COLORREF c = canvas.At(x, y);
      rgb += {static_cast<char>(GetRValue(c)), static_cast<char>(GetGValue(c)), static_cast<char>(GetBValue(c))};
    }
  }
  return rgb;
}

// The largest difference between two byte strings of one length.
int LargestDifference(const std::string& a, const std::string& b) {
  int largest = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
    largest = std::max(largest, std::abs(static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i])));
  }
  return largest;
}

}  // namespace

// The cell is composited to the nearest level of source x alpha + backdrop x (1 - alpha), as
// numpy computes it from ImageMagick's pixels, and within one level of ImageMagick's own over
// (which cuts some halves down). Premultiplying the cell by cutting first would darken it.
TEST_F(ImageDrawing, AStripCellIsDrawnOverTheDeviceAsImageMagickComposesIt) {
  const fs::path dir = kelvo::test::MakeTempDir("strip");
  const fs::path strip = MakeStrip(dir), back = dir / "back.png";
  Output("convert -size 16x16 -seed 9 plasma:fractal PNG24:" + back.string());
  const HIMAGE picture = Load(strip), backdrop = Load(back);
  ASSERT_TRUE(picture && backdrop);
  Canvas canvas(16, 16);
  DrawImage(canvas.dc(), 0, 0, backdrop);
  DrawStripImageTransparent(canvas.dc(), picture, 1, 0, 0, 16, 16);
  const std::string cell = " \\( " + strip.string() + " -crop 16x16+16+0 +repage \\) ";
  const std::string composed = Output("convert " + back.string() + cell + "-compose over -composite -depth 8 rgb:-");
  const std::string nearest = Output(
      "{ convert" + cell + "-depth 8 rgba:-; convert " + back.string() + " -depth 8 rgb:-; } | /usr/bin/python3 -c "
      "\"import sys, numpy as np\n"
      "b = np.frombuffer(sys.stdin.buffer.read(), np.uint8).astype(float)\n"
      "c = b[:1024].reshape(-1, 4); d = b[1024:].reshape(-1, 3); a = c[:, 3:] / 255\n"
      "sys.stdout.buffer.write(np.floor(c[:, :3] * a + d * (1 - a) + 0.5).astype(np.uint8).tobytes())\"");
  ASSERT_EQ(composed.size(), 16u * 16 * 3);
  ASSERT_EQ(nearest.size(), 16u * 16 * 3);
  const std::string drawn = RgbOf(canvas, 16, 16);
  EXPECT_LE(LargestDifference(drawn, composed), 1);
  EXPECT_EQ(LargestDifference(drawn, nearest), 0);
  KIMDeleteImage(picture);
  KIMDeleteImage(backdrop);
}

TEST_F(ImageDrawing, DimmedStripsAreTheGreyOfTheirCellsWithTheirAlphaLowered) {
  const fs::path strip = MakeStrip(kelvo::test::MakeTempDir("dimmed"));
  const HIMAGE picture = Load(strip);
  ASSERT_TRUE(picture);
  const HIMAGE dimmed = CreateDimmedImage(picture, -125);
  ASSERT_TRUE(dimmed);
  // numpy's grey of the pixels with the weights of the grey conversion, and the alpha lowered by
  // 125 where it is not 0.
  const std::string expected = Output(
      "convert " + strip.string() + " -depth 8 rgba:- | /usr/bin/python3 -c \"import sys, numpy as np\n"
      "p = np.frombuffer(sys.stdin.buffer.read(), np.uint8).reshape(-1, 4).astype(float)\n"
      "g = np.floor(0.222 * p[:, 0] + 0.707 * p[:, 1] + 0.071 * p[:, 2] + 0.5)\n"
      "a = np.where(p[:, 3] > 0, np.clip(p[:, 3] - 125, 0, 255), 0)\n"
      "sys.stdout.buffer.write(np.stack([g, a], 1).astype(np.uint8).tobytes())\"");
  ASSERT_EQ(expected.size(), 48u * 16 * 2);
  const HIMAGE alpha = KIMGetImageTransparentImageEx(dimmed);
  ASSERT_TRUE(alpha);
  std::string actual;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 48; ++x) {
      const COLORREF c = Pixel(dimmed, x, y);
      EXPECT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c)) << x << "," << y;
      const BYTE a = KIMGetBits(alpha)[static_cast<ptrdiff_t>(15 - y) * KIMGetScanBytes(alpha) + x];
      actual += {static_cast<char>(GetGValue(c)), static_cast<char>(a)};
    }
  }
  EXPECT_LE(LargestDifference(actual, expected), 1);
  KIMDeleteImage(dimmed);
  KIMDeleteImage(picture);
}

struct HaloCheck {
  int halo = 0;     // pixels the halo darkens
  int largest = 0;  // the largest difference from the independent blur
};

// Draws the text's glow in a fresh canvas and holds its halo against OpenCV's blur of the
// text's shape in the same font, over the whole box around the text's rectangle.
HaloCheck CheckGlow(HFONT font, const wchar_t* text, COLORREF halo, UINT format) {
  const RECT rect{10, 10, 90, 40};
  constexpr double kRadius = 2;
  constexpr int m = 2;
  // The text's shape as the halo takes it: white on black in the box around the rectangle.
  Canvas shape(84, 34);
  RECT all{0, 0, 84, 34};
  FillSolidRectInclusive(shape.dc(), all, RGB(0, 0, 0));
  DrawTextInColour(shape.dc(), text, RECT{m, m, 84 - m, 34 - m}, font, format, RGB(255, 255, 255));
  cv::Mat mask(34, 84, CV_8U);
  for (int y = 0; y < 34; ++y)
    for (int x = 0; x < 84; ++x) mask.at<uint8_t>(y, x) = GetGValue(shape.At(x, y));
  // The blur of kind 0: two passes of a box of the radius each way (5 pixels wide here), the
  // Gaussian-like blur OpenCV's box filter gives when run twice.
  cv::Mat once, blurred;
  cv::blur(mask, once, cv::Size(5, 5), cv::Point(-1, -1), cv::BORDER_REPLICATE);
  cv::blur(once, blurred, cv::Size(5, 5), cv::Point(-1, -1), cv::BORDER_REPLICATE);
  // A halo without red or green (black or blue) over white at transparency 0, offset (1, 1),
  // the text in red: the text's own pixels are red, the rest the white turned towards the halo
  // colour by the blurred shape at its place.
  Canvas canvas(120, 60);
  DrawGlowText(canvas.dc(), rect, text, font, format, RGB(255, 0, 0), halo, 0, POINT{1, 1}, kRadius);
  HaloCheck check;
  for (int y = 0; y < 34; ++y) {
    for (int x = 0; x < 84; ++x) {
      const COLORREF c = canvas.At(rect.left + 1 - m + x, rect.top + 1 - m + y);
      if (GetRValue(c) != GetGValue(c)) continue;  // the text itself
      check.halo += GetGValue(c) < 255;
      const int shape = blurred.at<uint8_t>(y, x);
      const int blue = 255 - (shape * (255 - GetBValue(halo)) + 127) / 255;
      check.largest = std::max({check.largest, std::abs(GetGValue(c) - (255 - shape)), std::abs(GetBValue(c) - blue)});
    }
  }
  return check;
}

// One after the other in one process: a halo drawn before is kept, and serves only the same
// text in the same font, format and halo colour. The text at the box's corner and in its middle,
// where the box reaches well beyond the halo on every side.
TEST_F(ImageDrawing, GlowTextLaysTheBlurredTextUnderTheText) {
  const HFONT bold = CreateFontW(-20, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, L"DejaVu Sans");
  const HFONT light = CreateFontW(-20, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, L"DejaVu Serif");
  constexpr UINT kCorner = DT_SINGLELINE | DT_NOPREFIX;
  constexpr UINT kMiddle = kCorner | DT_CENTER | DT_VCENTER;
  const struct {
    HFONT font;
    const wchar_t* text;
    COLORREF halo;
    UINT format;
  } draws[] = {{bold, L"Glow", RGB(0, 0, 0), kCorner},  {light, L"Glow", RGB(0, 0, 0), kCorner},
               {bold, L"Wild", RGB(0, 0, 0), kCorner},  {bold, L"Glow", RGB(0, 0, 0), kCorner},
               {bold, L"Glow", RGB(0, 0, 255), kCorner}, {bold, L"Wild", RGB(0, 0, 0), kMiddle},
               {light, L"i", RGB(0, 0, 255), kMiddle}};
  for (const auto& draw : draws) {
    const HaloCheck check = CheckGlow(draw.font, draw.text, draw.halo, draw.format);
    EXPECT_GT(check.halo, 100) << "a halo lies around the text";
    EXPECT_LE(check.largest, 2) << "the blur and the composite each round once";
  }
  DeleteObject(bold);
  DeleteObject(light);
}
