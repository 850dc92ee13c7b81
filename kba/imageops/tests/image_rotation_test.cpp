// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/imageops/kim/image_rotation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "kba/imageops/grey_palette.h"
#include "kba/imageops/kim/fills.h"
#include "kba/imageops/transparency.h"
#include "kba/imageops/transparency_masks.h"
#include "kba/kim/image_object.h"
#include "kba/kim_transparency.h"
#include "tests/support/picture_files.h"

namespace {

using namespace imageops_test;  // the picture helpers of these tests

// Sample c of pixel (x, y) (y from the top) at any depth: the index for 1, 4 and 8 bits, the
// grey value for 16, the channel (blue first) for 24 and 48.
int AnySample(HIMAGE image, int x, int y, int c) {
  const BYTE* row = Row(image, y);
  switch (KIMbpp(image)) {
    case 1: return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4: return x % 2 ? row[x / 2] & 15 : row[x / 2] >> 4;
    case 8: return row[x];
    case 16: return reinterpret_cast<const uint16_t*>(row)[x];
    case 24: return row[3 * x + c];
    default: return reinterpret_cast<const uint16_t*>(row)[3 * x + c];
  }
}

int Channels(HIMAGE image) { return KIMbpp(image) >= 24 ? 3 : 1; }

HIMAGE Random(int width, int height, int bits, unsigned seed) {
  const HIMAGE image = KimCreateImageEx(width, height, bits, 1, 0);
  for (int y = 0; y < height; ++y) {
    BYTE* row = Row(image, y);
    for (int i = 0; i < KIMGetScanBytes(image); ++i) row[i] = static_cast<BYTE>((seed = seed * 1103515245 + 12345) >> 16);
  }
  return image;
}

// The samples as a binary PGM or PPM (8 or 16 bits a sample, big-endian), as the tools read them.
void WriteSamples(HIMAGE image, const std::filesystem::path& path) {
  const int channels = Channels(image);
  const bool wide = KIMbpp(image) == 16 || KIMbpp(image) == 48;
  std::string bytes = (channels == 1 ? "P5\n" : "P6\n") + std::to_string(KIMWidth(image)) + " " +
                      std::to_string(KIMHeight(image)) + (wide ? "\n65535\n" : "\n255\n");
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < KIMWidth(image); ++x) {
      for (int c = channels - 1; c >= 0; --c) {  // red first in the file
        const int v = AnySample(image, x, y, c);
        if (wide) bytes += static_cast<char>(v >> 8);
        bytes += static_cast<char>(v & 0xFF);
      }
    }
  }
  kelvo::test::WriteFileBytes(path, bytes);
}

// A PNM file's bytes without the comment line a tool puts after the magic number.
std::string WithoutComment(std::string bytes) {
  const size_t line = bytes.find('\n') + 1;
  if (line < bytes.size() && bytes[line] == '#') bytes.erase(line, bytes.find('\n', line) + 1 - line);
  return bytes;
}

// Right-angle turns move every sample exactly as vips rot does, at every depth the turn takes;
// the transparency turns alongside.
TEST(KimRotateImage, RightAnglesMatchVipsRotAtEveryDepth) {
  const auto dir = kelvo::test::MakeTempDir("rot");
  struct Turn { int angle; const char* vips; };
  for (const int bits : {1, 4, 8, 16, 24, 48}) {
    const KimImageRef source(Random(13, 7, bits, 7u + bits));
    WriteSamples(source.Get(), dir / "in.pnm");
    for (const Turn t : {Turn{90, "d90"}, Turn{180, "d180"}, Turn{270, "d270"}, Turn{-90, "d270"},
                         Turn{450, "d90"}, Turn{-180, "d180"}}) {
      const KimImageRef turned(KIMRotateImage(source.Get(), t.angle, 0, nullptr));
      ASSERT_TRUE(turned) << bits << " bits, " << t.angle;
      ASSERT_EQ(KIMbpp(turned.Get()), bits);
      RunTool({"vips", "rot", (dir / "in.pnm").string(), (dir / "want.pnm").string(), t.vips});
      WriteSamples(turned.Get(), dir / "got.pnm");
      EXPECT_EQ(kelvo::test::ReadFileBytes(dir / "got.pnm"), WithoutComment(kelvo::test::ReadFileBytes(dir / "want.pnm")))
          << bits << " bits, " << t.angle << " degrees";
    }
  }
  // The progress routine, called once per row or column, keeps the same pixels.
  static int calls = 0;
  const KimImageRef source(Random(13, 7, 24, 5));
  const KimImageRef quiet(KIMRotateImage(source.Get(), 90, 0, nullptr));
  const KimImageRef counted(KIMRotateImage(source.Get(), 90, 0, [] { ++calls; }));
  EXPECT_EQ(calls, 13);
  EXPECT_EQ(std::memcmp(KIMGetBits(quiet.Get()), KIMGetBits(counted.Get()), KIMSizeImage(quiet.Get())), 0);
}

TEST(KimRotateImage, SmallCasesOfTheRules) {
  // 3 x 2 eight bits: (a b c / d e f) turned 90 gives (d a / e b / f c).
  const KimImageRef small(KimCreateImageEx(3, 2, 8, 1, 0));
  const BYTE values[2][3] = {{1, 2, 3}, {4, 5, 6}};
  for (int y = 0; y < 2; ++y) std::memcpy(Row(small.Get(), y), values[y], 3);
  const KimImageRef turned(KIMRotateImage(small.Get(), 90, 0, nullptr));
  const int want[3][2] = {{4, 1}, {5, 2}, {6, 3}};
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 2; ++x) EXPECT_EQ(AnySample(turned.Get(), x, y, 0), want[y][x]);
  }
  // 0, 360 and -720 copy; a 32-bit picture turns only by whole turns.
  for (const int angle : {0, 360, -720}) {
    const KimImageRef copy(KIMRotateImage(small.Get(), angle, 0, nullptr));
    ASSERT_TRUE(copy);
    EXPECT_NE(copy.Get(), small.Get());
    EXPECT_EQ(std::memcmp(KIMGetBits(copy.Get()), KIMGetBits(small.Get()), KIMSizeImage(small.Get())), 0);
  }
  const KimImageRef wide(KIMCreateImage(4, 4, 32));
  for (const int angle : {90, 180, 45}) EXPECT_EQ(KIMRotateImage(wide.Get(), angle, 0, nullptr), 0u);
  EXPECT_TRUE(KimImageRef(KIMRotateImage(wide.Get(), 360, 0, nullptr)));
  EXPECT_EQ(KIMRotateImage(0, 90, 0, nullptr), 0u);
  // A one-bit picture 9 wide keeps the padding bits of its rows clear when turned by 180.
  const KimImageRef bits(Random(9, 3, 1, 3));
  for (int y = 0; y < 3; ++y) Row(bits.Get(), y)[1] &= 0x80;
  const KimImageRef half(KIMRotateImage(bits.Get(), 180, 0, nullptr));
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(Row(half.Get(), y)[1] & 0x7F, 0);
    EXPECT_EQ(Row(half.Get(), y)[2] | Row(half.Get(), y)[3], 0);
  }
}

// The pixels of `ours` at the middle of the tool's picture of another size.
Difference CompareCentred(HIMAGE ours, HIMAGE theirs, int margin) {
  const int w = std::min(KIMWidth(ours), KIMWidth(theirs)), h = std::min(KIMHeight(ours), KIMHeight(theirs));
  const KimImageRef a(KIMCreateImage(w, h, 24)), b(KIMCreateImage(w, h, 24));
  for (int y = 0; y < h; ++y) {
    std::memcpy(Row(a.Get(), y), Row(ours, y + (KIMHeight(ours) - h) / 2) + 3 * ((KIMWidth(ours) - w) / 2), 3 * w);
    std::memcpy(Row(b.Get(), y), Row(theirs, y + (KIMHeight(theirs) - h) / 2) + 3 * ((KIMWidth(theirs) - w) / 2),
                3 * w);
  }
  return Compare(a.Get(), b.Get(), margin);
}

TEST(KimRotateImage, OtherAnglesTurnByStepsOntoAWhiteCanvas) {
  const auto dir = kelvo::test::MakeTempDir("rotate");
  const KimImageRef source(SmoothPicture(120, 80));
  // 45 degrees is 32 steps exactly: the tool's nearest-pixel turn agrees inside the picture.
  const KimImageRef turned(KIMRotateImage(source.Get(), 45, 1, nullptr));
  ASSERT_TRUE(turned);
  const int box = static_cast<int>((120 + 80) * std::sqrt(0.5));
  EXPECT_NEAR(KIMWidth(turned.Get()), box + 2, 2);
  EXPECT_NEAR(KIMHeight(turned.Get()), box + 2, 2);
  EXPECT_EQ(Sample(turned.Get(), 0, 0, 0), 255);
  EXPECT_EQ(Sample(turned.Get(), 2, 2, 1), 255);
  EXPECT_FALSE(KIMIsImageTransparent(turned.Get()));
  WritePicture(source.Get(), dir / "in.ppm");
  RunTool({"vips", "rotate", (dir / "in.ppm").string(), (dir / "out.ppm").string(), "45", "--interpolate",
           "nearest", "--background", "255"});
  const KimImageRef theirs(ReadPicture(dir / "out.ppm"));
  const Difference d = CompareCentred(turned.Get(), theirs.Get(), 40);
  EXPECT_LT(d.mean, 3.5) << "vips rotate";  // a pixel of shift is about two levels here

  // +1 and -1 degree turn by one step of 1.40625 degrees either way: a clockwise turn lifts the
  // top-left corner of the picture and lowers the top-right one.
  const KimImageRef clockwise(KIMRotateImage(source.Get(), 1, 1, nullptr));
  const KimImageRef counter(KIMRotateImage(source.Get(), -1, 1, nullptr));
  const int rise = static_cast<int>(std::round(120 * std::sin(1.40625 * M_PI / 180)));
  EXPECT_EQ(KIMHeight(clockwise.Get()), KIMHeight(counter.Get()));
  EXPECT_NEAR(KIMHeight(clockwise.Get()), 80 + rise + 2, 2);
  const int right = KIMWidth(clockwise.Get()) - 5;
  EXPECT_NE(Sample(clockwise.Get(), 4, 2, 1), 255);
  EXPECT_EQ(Sample(clockwise.Get(), right, 2, 1), 255);
  EXPECT_EQ(Sample(counter.Get(), 4, 2, 1), 255);
  EXPECT_NE(Sample(counter.Get(), right, 2, 1), 255);

  // Palette pictures take the entry nearest white; 16-bit pictures are refused.
  const KimImageRef grey(KIMCreateImage(20, 10, 8));
  KimInitAlphaPalette(grey.Get());
  const KimImageRef grey_turned(KIMRotateImage(grey.Get(), 30, 1, nullptr));
  EXPECT_EQ(Row(grey_turned.Get(), 0)[0], 255);
  EXPECT_EQ(KIMRotateImage(KimImageRef(KimCreateImageEx(8, 8, 16, 1, 1)).Get(), 30, 1, nullptr), 0u);
}

TEST(KimRotateImageEx, RightAnglesAndCanvasDepths) {
  const KimImageRef source(SmoothPicture(40, 30));
  const KimImageRef exact(KIMRotateImageEx(source.Get(), 90.0, 0, 0));
  const KimImageRef plain(KIMRotateImage(source.Get(), 90, 0, nullptr));
  ASSERT_TRUE(exact);
  EXPECT_EQ(std::memcmp(KIMGetBits(exact.Get()), KIMGetBits(plain.Get()), KIMSizeImage(plain.Get())), 0);
  const KimImageRef grey(KIMCreateImage(40, 30, 8));
  KimInitAlphaPalette(grey.Get());
  const KimImageRef stays(KIMRotateImageEx(grey.Get(), 90.5, 0x808080, 1));
  const KimImageRef widens(KIMRotateImageEx(grey.Get(), 120.0, 0x0000FF, 1));
  EXPECT_EQ(KIMbpp(stays.Get()), 8);
  EXPECT_TRUE(KimIsGrey8(stays.Get()));
  EXPECT_EQ(KIMbpp(widens.Get()), 24);
  EXPECT_EQ(Sample(widens.Get(), 0, 0, 0), 255);  // the fill's red in the uncovered corner
  EXPECT_EQ(KIMbpp(KimImageRef(KIMRotateImageEx(KimImageRef(KimCreateImageEx(9, 9, 16, 1, 1)).Get(), 10, 0xFF, 1))
                       .Get()),
            48);
}

// Any angle agrees with ImageMagick's scale-rotate-translate distortion inside the picture, and
// a transparent picture's uncovered corners are transparent.
TEST(KimRotateImageEx, AgreesWithImageMagickAndKeepsTransparency) {
  const auto dir = kelvo::test::MakeTempDir("srt");
  const KimImageRef source(SmoothPicture(160, 100));
  const KimImageRef turned(KIMRotateImageEx(source.Get(), 7.0, 0xFFFFFF, 0));
  ASSERT_TRUE(turned);
  WritePicture(source.Get(), dir / "in.ppm");
  RunTool({"convert", (dir / "in.ppm").string(), "-background", "white", "-virtual-pixel", "background",
           "+distort", "SRT", "7", "+repage", "-depth", "8", (dir / "out.ppm").string()});
  const KimImageRef theirs(ReadPicture(dir / "out.ppm"));
  const Difference d = CompareCentred(turned.Get(), theirs.Get(), 20);
  EXPECT_LT(d.mean, 2.0) << "convert -distort SRT";

  const KimImageRef alpha(KIMCreateImage(160, 100, 8));
  KimInitAlphaPalette(alpha.Get());
  std::memset(KIMGetBits(alpha.Get()), 255, KIMSizeImage(alpha.Get()));
  const KimImageRef transparent(KIMCreateImageFrom(source.Get(), 0));
  ASSERT_EQ(KIMSetImageTransparentEx(transparent.Get(), KIMCreateImageFrom(alpha.Get(), 0)), 1);
  const KimImageRef with_alpha(KIMRotateImageEx(transparent.Get(), 20.0, 0xFFFFFF, 0));
  const HIMAGE turned_alpha = KIMGetImageTransparentImageEx(with_alpha.Get());
  ASSERT_TRUE(turned_alpha);
  EXPECT_EQ(Row(turned_alpha, 0)[0], 0);
  EXPECT_EQ(Row(turned_alpha, KIMHeight(turned_alpha) / 2)[KIMWidth(turned_alpha) / 2], 255);
  EXPECT_EQ(Sample(with_alpha.Get(), 0, 0, 1), 255);  // the fill, not black, under the corner
}

TEST(KimDisplayRotation, KeepsOneTurnedCopyUntilTheAngleChanges) {
  const KimImageRef image(SmoothPicture(30, 20));
  EXPECT_EQ(KIMGetImageRotateImage(image.Get()), 0u);
  EXPECT_FALSE(KIMIsImageTransparent(image.Get()));
  ASSERT_EQ(KIMSetImageRotateAngle(image.Get(), 390), 1);
  EXPECT_EQ(KIMGetImageRotateAngle(image.Get()), 30);
  EXPECT_TRUE(KIMIsImageTransparent(image.Get()));
  EXPECT_EQ(KIMGetImageRotateImageMask(image.Get(), 30), 0u);  // no turned copy yet
  const HIMAGE turned = KIMGetImageRotateImage(image.Get());
  ASSERT_TRUE(turned);
  EXPECT_EQ(KIMGetImageRotateImage(image.Get()), turned);
  const HIMAGE coverage = KIMGetImageRotateImageMask(image.Get(), 30);
  ASSERT_TRUE(coverage);
  EXPECT_EQ(KIMbpp(coverage), 1);
  EXPECT_EQ(Row(coverage, 0)[0] & 0x80, 0x80);  // the corner is background
  EXPECT_EQ(AnySample(coverage, KIMWidth(coverage) / 2, KIMHeight(coverage) / 2, 0), 0);
  const KimImageRef combined(KIMGetImageTransparentImage(image.Get()));
  EXPECT_EQ(combined.Get(), coverage);
  ASSERT_EQ(KIMSetImageRotateAngle(image.Get(), -90), 1);
  EXPECT_EQ(KIMGetImageRotateAngle(image.Get()), -90);
  const HIMAGE quarter = KIMGetImageRotateImage(image.Get());
  ASSERT_TRUE(quarter);
  EXPECT_EQ(KIMWidth(quarter), 20);
  EXPECT_EQ(KIMSetImageRotateAngle(0, 10), 0);
  EXPECT_EQ(KIMGetImageRotateAngle(0), 0);
}

}  // namespace
