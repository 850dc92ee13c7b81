// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "kba/imageops/auto_rotation.h"
#include "kba/imageops/transparency.h"
#include "kba/kim/image_layout.h"
#include "kba/kim/image_object.h"
#include "kba/kim_effects.h"
#include "kba/kim_formats.h"
#include "kba/kim_saving.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_data.h"
#include "image_test_support.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

using kim_test::PaletteEntry;

// Checks how images are shrunk into a preview box, turned upright by their EXIF orientation, and
// previewed from a file or through a trial save. The helpers build images with known pixels and
// read single pixels back, so the expected sizes and colours can be worked out by hand. Tests on
// images in memory do without the StartedLibrary fixture, while those that load or save files go
// through PreviewFiles. Images are handles that the tests release with KIMDeleteImage, and some
// tests also check reference counts or leftover temporary files.
struct Bgr {
  int blue, green, red;
  bool operator==(const Bgr&) const = default;
};

void PrintTo(const Bgr& color, std::ostream* out) {
  *out << "(b " << color.blue << ", g " << color.green << ", r " << color.red << ")";
}

// Pixel (x, y) of a 24-bit image, y counted from the top.
BYTE* PixelAt(HIMAGE image, int x, int y) {
  // Rows lie bottom up in memory, so y = 0 is the last one: in an image 3 rows high it starts at 2
  // * KIMGetScanBytes. The step of 3 bytes holds for 24 bits only, and neither coordinate is
  // checked against the image size.
  return KIMGetBits(image) + static_cast<size_t>(KIMHeight(image) - 1 - y) * KIMGetScanBytes(image) + 3 * x;
}

Bgr ColorAt(HIMAGE image, int x, int y) {
  const BYTE* pixel = PixelAt(image, x, y);
  return Bgr{pixel[0], pixel[1], pixel[2]};
}

// Writes pixel by pixel, so the padding at the end of a row stays as it was. Each channel is cut
// to a byte and has to be within 0 to 255.
void FillColor(HIMAGE image, Bgr color) {
  for (int y = 0; y < KIMHeight(image); ++y) {
    for (int x = 0; x < KIMWidth(image); ++x) {
      BYTE* pixel = PixelAt(image, x, y);
      pixel[0] = static_cast<BYTE>(color.blue);
      pixel[1] = static_cast<BYTE>(color.green);
      pixel[2] = static_cast<BYTE>(color.red);
    }
  }
}

// A 24-bit image whose bytes differ from one another.
HIMAGE PatternImage(int width, int height) {
  const HIMAGE image = KIMCreateImage(width, height, 24);
  kim_test::FillPattern(image);
  return image;
}

// An 8-bit image of one palette colour.
HIMAGE PaletteImage(int width, int height, Bgr color) {
  const HIMAGE image = KIMCreateImage(width, height, 8);
  // Entry 5 is the one that the fill below selects, and tests that look at the palette afterwards
  // read the same index.
  PaletteEntry(image, 5) = RGBQUAD{static_cast<BYTE>(color.blue), static_cast<BYTE>(color.green),
                                   static_cast<BYTE>(color.red), 0};
  std::fill(KIMGetBits(image), KIMGetBits(image) + KIMSizeImage(image), 5);
  return image;
}

// The files that the library's temporary names start with, in the temporary folder.
std::vector<std::string> TemporaryKimFiles() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(std::getenv("TMPDIR"))) {
    const std::string name = entry.path().filename().string();
    // Position 0 as the search limit makes this a test for the prefix: a name with "kim" further
    // inside does not count.
    if (name.rfind("kim", 0) == 0) names.push_back(name);
  }
  return names;
}

// The second argument decides whether a ramp running from white to black also counts as grey; with
// 0 only the rising ramp does.
TEST(GreyPaletteTest, RecognisesTheRampAndOptionallyItsInverse) {
  const HIMAGE grey = KIMCreateGrayScaleImage(4, 4);
  EXPECT_EQ(KbaIsGreyPaletteImage(grey, 0), 1);
  for (int i = 0; i < 256; ++i) {
    const BYTE v = static_cast<BYTE>(255 - i);
    PaletteEntry(grey, i) = RGBQUAD{v, v, v, 0};
  }
  EXPECT_EQ(KbaIsGreyPaletteImage(grey, 0), 0);
  EXPECT_EQ(KbaIsGreyPaletteImage(grey, 1), 1);
  // Entry 17 of the inverse ramp is 238 in all three channels. Flipping the lowest bit makes green
  // 239, so a difference of one in a single channel must be enough to refuse the palette.
  PaletteEntry(grey, 17).rgbGreen ^= 1;
  EXPECT_EQ(KbaIsGreyPaletteImage(grey, 1), 0);
  const HIMAGE color = KIMCreateImage(4, 4, 24);
  const HIMAGE palette = PaletteImage(4, 4, Bgr{1, 2, 3});
  // A depth without a palette, a palette that is no ramp and a null handle all answer 0, even with
  // the inverse allowed.
  EXPECT_EQ(KbaIsGreyPaletteImage(color, 1), 0);
  EXPECT_EQ(KbaIsGreyPaletteImage(palette, 1), 0);
  EXPECT_EQ(KbaIsGreyPaletteImage(0, 1), 0);
  for (const HIMAGE image : {grey, color, palette}) KIMDeleteImage(image);
}

// The tighter side of the box sets the scale and the other side is cut down to a whole number:
// 300x200 in 100x100 gives 200 * 100 / 300 = 66, not 67. In 300x40 the height decides, so 200x100
// becomes 80x40. A side never falls below one pixel, as 1000x1 in a box of 10 shows.
TEST(NormalizePreviewTest, FitsTheBoxKeepingTheProportions) {
  const struct {
    int width, height, box_width, box_height, expected_width, expected_height;
  } cases[] = {
      {4000, 3000, 160, 160, 160, 120},
      {3000, 4000, 160, 160, 120, 160},
      {1000, 1, 10, 10, 10, 1},
      {300, 200, 100, 100, 100, 66},
      {200, 100, 300, 40, 80, 40},
  };
  for (const auto& c : cases) {
    const HIMAGE image = KIMCreateImage(c.width, c.height, 24);
    const HIMAGE preview = KbaNormalizePreviewSize(image, c.box_width, c.box_height, 0);
    ASSERT_NE(preview, 0u) << c.width << "x" << c.height;
    EXPECT_EQ(KIMWidth(preview), c.expected_width) << c.width << "x" << c.height;
    EXPECT_EQ(KIMHeight(preview), c.expected_height) << c.width << "x" << c.height;
    EXPECT_EQ(KIMbpp(preview), 24);
    EXPECT_EQ(KIMGetBitmap(preview), nullptr);  // plain memory
    KIMDeleteImage(preview);
    KIMDeleteImage(image);
  }
}

// An image that already fits is not copied. With 0 as the last argument the answer is 0 and the
// caller goes on with its own image; with 1 the same handle comes back and its count stays 1, so
// one delete is enough.
TEST(NormalizePreviewTest, ImageThatFitsComesBackOnlyWhenHandedOver) {
  const HIMAGE image = KIMCreateImage(100, 50, 24);
  EXPECT_EQ(KbaNormalizePreviewSize(image, 100, 50, 0), 0u);
  EXPECT_EQ(KbaNormalizePreviewSize(image, 100, 50, 1), image);
  EXPECT_EQ(KimGetImageReferenceCount(image), 1);
  KIMDeleteImage(image);
}

TEST(NormalizePreviewTest, HandedOverImageIsReleasedAndAKeptOneUnchanged) {
  const HIMAGE image = PatternImage(64, 64);
  const std::vector<BYTE> before = kim_test::PixelBytes(image);
  const HIMAGE kept = KbaNormalizePreviewSize(image, 16, 16, 0);
  EXPECT_EQ(kim_test::PixelBytes(image), before);
  EXPECT_EQ(KimGetImageReferenceCount(image), 1);
  // The call with 1 gives up one reference to its source. Without this extra one the image would
  // be gone before its count is read and before the final delete.
  KIMCreateImageFrom(image, 1);  // a second reference for the hand-over
  const HIMAGE taken = KbaNormalizePreviewSize(image, 16, 16, 1);
  EXPECT_EQ(KimGetImageReferenceCount(image), 1);
  // Handing the image over changes who releases it, not the pixels of the result.
  EXPECT_EQ(kim_test::PixelBytes(kept), kim_test::PixelBytes(taken));
  for (const HIMAGE i : {kept, taken, image}) KIMDeleteImage(i);
}

// A reduction of a single colour must give exactly that colour, so rounding or a wrong channel
// order shows up at once. The three channels differ for this reason.
TEST(NormalizePreviewTest, UniformColoursSurviveEveryPath) {
  const Bgr color{30, 200, 10};
  struct Case {
    const char* what;
    HIMAGE image;
    int box;
    Bgr expected;
  };
  const HIMAGE grey = KIMCreateGrayScaleImage(300, 200);
  // Index 77 of the grey ramp stands for the colour (77, 77, 77), which the table of cases
  // expects.
  std::fill(KIMGetBits(grey), KIMGetBits(grey) + KIMSizeImage(grey), 77);
  const HIMAGE palette = PaletteImage(300, 200, color);
  // More than 52428800 / 3 pixels at 8 bits: drawn by stretching, in two steps when the
  // reduction is stronger than eight in both directions.
  const HIMAGE big = PaletteImage(4200, 4200, color);
  const HIMAGE true_color = KIMCreateImage(300, 200, 24);
  FillColor(true_color, color);
  const HIMAGE deep = KIMCreateImage(300, 200, 48);
  for (int y = 0; y < 200; ++y) {
    auto* row = reinterpret_cast<uint16_t*>(KIMGetBits(deep) + static_cast<size_t>(y) * KIMGetScanBytes(deep));
    for (int x = 0; x < 300; ++x) {
      // Multiplying by 257 repeats the byte in both halves of the 16-bit sample: 30 becomes 7710,
      // which is 0x1E1E. That spreads 0 to 255 over 0 to 65535, and the way back to 8 bits gives
      // 30 again.
      row[3 * x] = static_cast<uint16_t>(color.blue * 257);
      row[3 * x + 1] = static_cast<uint16_t>(color.green * 257);
      row[3 * x + 2] = static_cast<uint16_t>(color.red * 257);
    }
  }
  const Case cases[] = {{"grey", grey, 100, Bgr{77, 77, 77}},
                        {"48 bits", deep, 100, color},
                        {"palette", palette, 100, color},
                        {"big, two steps", big, 100, color},
                        {"big, one step", big, 1000, color},
                        {"true colour", true_color, 100, color}};
  for (const Case& c : cases) {
    const HIMAGE preview = KbaNormalizePreviewSize(c.image, c.box, c.box, 0);
    ASSERT_NE(preview, 0u) << c.what;
    EXPECT_EQ(KIMbpp(preview), 24) << c.what;
    EXPECT_LE(std::max(KIMWidth(preview), KIMHeight(preview)), c.box) << c.what;
    EXPECT_EQ(ColorAt(preview, 0, 0), c.expected) << c.what;
    // The middle of the bottom row is checked besides the top left corner, so that an edge blended
    // with something outside the image would be noticed.
    EXPECT_EQ(ColorAt(preview, KIMWidth(preview) / 2, KIMHeight(preview) - 1), c.expected) << c.what;
    KIMDeleteImage(preview);
  }
  // The big image serves two cases, so the sources are released after the loop and not inside it.
  for (const HIMAGE image : {grey, palette, big, true_color, deep}) KIMDeleteImage(image);
}

TEST(NormalizePreviewTest, TransparencyIsKeptWithoutDarkeningTheEdges) {
  const HIMAGE image = KIMCreateImage(200, 200, 24);
  const HIMAGE alpha = KIMCreateImage(200, 200, 8);
  KimInitAlphaPalette(alpha);
  // The left 101 columns are opaque red, the rest transparent black.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 200; ++x) {
      // The border sits at 101 columns, not 100, so that it falls inside a block of four source
      // columns. With an even 100, each preview column would be wholly opaque or wholly clear and
      // the edge would go untested.
      const bool opaque = x <= 100;
      BYTE* pixel = PixelAt(image, x, y);
      // Only red is written. The pure red expected later depends on blue and green being zero in a
      // new image.
      pixel[2] = opaque ? 255 : 0;
      KIMGetBits(alpha)[static_cast<size_t>(y) * KIMGetScanBytes(alpha) + x] = opaque ? 255 : 0;
    }
  }
  ASSERT_EQ(KIMSetImageTransparentEx(image, alpha), 1);
  const HIMAGE preview = KbaNormalizePreviewSize(image, 50, 50, 0);
  ASSERT_NE(preview, 0u);
  const HIMAGE mask = KIMGetImageTransparentImageEx(preview);
  ASSERT_NE(mask, 0u);
  EXPECT_EQ(KIMbpp(mask), 8);
  EXPECT_EQ(KIMWidth(mask), 50);
  // All rows of the mask are alike, so it makes no difference that this row is counted from the
  // bottom.
  const BYTE* mask_row = KIMGetBits(mask) + 25 * KIMGetScanBytes(mask);
  // Column 25 covers source columns 100 to 103: partly opaque, still pure red.
  EXPECT_GT(mask_row[25], 0);
  EXPECT_LT(mask_row[25], 255);
  // One of the four source columns is opaque. A plain average would darken red to about 255 / 4 =
  // 63, so colours have to be weighted by their alpha to keep 255.
  EXPECT_EQ(ColorAt(preview, 25, 25), (Bgr{0, 0, 255}));
  // Column 40 covers source columns 160 to 163, all clear, and column 10 covers 40 to 43, all
  // opaque: away from the border the mask keeps its extremes.
  EXPECT_EQ(mask_row[40], 0);
  EXPECT_EQ(mask_row[10], 255);
  KIMDeleteImage(preview);
  KIMDeleteImage(image);
}

// Gives the image an EXIF block holding the orientation value.
void SetOrientation(HIMAGE image, uint16_t orientation) {
  tagKimImage& object = kim_test::Object(image);
  // The image holds its EXIF block through a plain pointer, so the old one is deleted before it is
  // replaced. This lets a test call the helper on the same image again and again.
  delete object.exif_data;
  object.exif_data = new CExifData;
  object.exif_data->SetEntry(ExifEntry(kExifTagOrientation, kExifTypeShort, 1, &orientation));
}

TEST(AutoRotationTest, EveryOrientationTurnsTheImageUpright) {
  // Stored pixels (rows from the top), each pixel's blue byte its number:
  //   1 2 3
  //   4 5 6
  const struct {
    uint16_t orientation;
    int width, height;
    // For orientation 6, a quarter turn clockwise, the left column read from the bottom becomes
    // the top row: 4 1, then 5 2, then 6 3. Orientations 5 to 8 swap width and height.
    std::vector<int> upright;  // row by row from the top
  } cases[] = {
      {2, 3, 2, {3, 2, 1, 6, 5, 4}},
      {3, 3, 2, {6, 5, 4, 3, 2, 1}},
      {4, 3, 2, {4, 5, 6, 1, 2, 3}},
      {5, 2, 3, {1, 4, 2, 5, 3, 6}},
      {6, 2, 3, {4, 1, 5, 2, 6, 3}},
      {7, 2, 3, {6, 3, 5, 2, 4, 1}},
      {8, 2, 3, {3, 6, 2, 5, 1, 4}},
  };
  for (const auto& c : cases) {
    const HIMAGE image = KIMCreateImage(3, 2, 24);
    // The number i goes to column i % 3 and row i / 3, so i = 4 puts the value 5 in the middle of
    // the second row.
    for (int i = 0; i < 6; ++i) PixelAt(image, i % 3, i / 3)[0] = static_cast<BYTE>(i + 1);
    SetOrientation(image, c.orientation);
    const HIMAGE upright = KimAutoRotateImage(image);
    ASSERT_NE(upright, 0u) << c.orientation;
    ASSERT_EQ(KIMWidth(upright), c.width);
    ASSERT_EQ(KIMHeight(upright), c.height);
    std::vector<int> pixels;
    for (int y = 0; y < c.height; ++y) {
      for (int x = 0; x < c.width; ++x) pixels.push_back(PixelAt(upright, x, y)[0]);
    }
    EXPECT_EQ(pixels, c.upright) << c.orientation;
    // The result says 1, so turning it again would do nothing, while the source keeps its own
    // value. The two must therefore not share one EXIF block.
    EXPECT_EQ(kim_test::Object(upright).exif_data->FindMainTag(kExifTagOrientation)->Number(), 1u);
    EXPECT_EQ(kim_test::Object(image).exif_data->FindMainTag(kExifTagOrientation)->Number(), c.orientation);
    KIMDeleteImage(upright);
    KIMDeleteImage(image);
  }
}

TEST(AutoRotationTest, NothingToTurnGivesNoImage) {
  const HIMAGE image = KIMCreateImage(3, 2, 24);
  EXPECT_EQ(KimAutoRotateImage(image), 0u);  // no EXIF block
  // 1 means upright already, and 0 and 9 lie outside the range 1 to 8. An answer of 0 tells the
  // caller to keep using the image it has.
  for (const uint16_t orientation : {0, 1, 9}) {
    SetOrientation(image, orientation);
    EXPECT_EQ(KimAutoRotateImage(image), 0u) << orientation;
  }
  const HIMAGE mask = KIMCreateImage(3, 2, 1);
  SetOrientation(mask, 6);
  const HIMAGE turned = KimAutoRotateImage(mask);  // packed depths turn as well
  EXPECT_EQ(KIMWidth(turned), 2);
  EXPECT_EQ(KIMHeight(turned), 3);
  EXPECT_EQ(KimAutoRotateImage(0), 0u);
  KIMDeleteImage(turned);
  KIMDeleteImage(mask);
  KIMDeleteImage(image);
}

TEST(AutoRotationTest, PaletteImagesKeepTheirColours) {
  const HIMAGE image = PaletteImage(4, 2, Bgr{1, 2, 3});
  SetOrientation(image, 8);
  const HIMAGE upright = KimAutoRotateImage(image);
  ASSERT_NE(upright, 0u);
  EXPECT_EQ(KIMbpp(upright), 8);
  // The colour was given as blue 1, green 2, red 3, and the comparison takes red first.
  EXPECT_TRUE(kim_test::SameColor(PaletteEntry(upright, 5), 3, 2, 1));
  EXPECT_EQ(kim_test::SectionColors(upright, 256)[5].rgbRed, 3);
  KIMDeleteImage(upright);
  KIMDeleteImage(image);
}

// Files are written with the library itself, so these tests need it started. The format follows
// from the id that is passed, and the name only names the file.
class PreviewFiles : public StartedLibrary {
 protected:
  // A 24-bit image with a gradient saved in a format; the path of the file.
  fs::path SavedImage(const char* name, WORD format_id, int width, int height) {
    const HIMAGE image = PatternImage(width, height);
    const fs::path path = kelvo::test::MakeTempDir() / name;
    // A fatal assertion cannot be used here, since it returns without a value and this method has
    // to answer a path.
    EXPECT_EQ(KIMSaveImageW(image, path.wstring().c_str(), format_id, 0, 0, nullptr), 1);
    KIMDeleteImage(image);
    return path;
  }
};

TEST_F(PreviewFiles, LoaderReducesWhatTheReaderGives) {
  const struct {
    const char* name;
    WORD format;
    int width, height, expected_width, expected_height;
  } cases[] = {
      {"picture.bmp", kKimFormatBMP, 300, 200, 100, 66},   // a full load, then the reduction
      {"picture.jpg", kKimFormatJPEG, 640, 480, 100, 75},  // the reader's reduced image
      {"picture.tif", kKimFormatTIFF, 640, 480, 100, 75},
      {"small.jpg", kKimFormatJPEG, 60, 40, 60, 40},       // fits as it is
  };
  for (const auto& c : cases) {
    const fs::path path = SavedImage(c.name, c.format, c.width, c.height);
    // Asking for metadata as well must not change the size of the preview.
    for (const int metadata : {0, 1}) {
      const HIMAGE preview =
          KIMLoadImagePreviewOffsetW(nullptr, path.wstring().c_str(), 0, 100, 100, metadata, nullptr);
      ASSERT_NE(preview, 0u) << c.name;
      EXPECT_EQ(KIMWidth(preview), c.expected_width) << c.name;
      EXPECT_EQ(KIMHeight(preview), c.expected_height) << c.name;
      KIMDeleteImage(preview);
    }
  }
  const fs::path missing = kelvo::test::MakeTempDir() / "missing.jpg";
  // A missing file and a null path both answer 0.
  EXPECT_EQ(KIMLoadImagePreviewOffsetW(nullptr, missing.wstring().c_str(), 0, 100, 100, 0, nullptr), 0u);
  EXPECT_EQ(KIMLoadImagePreviewOffsetW(nullptr, nullptr, 0, 100, 100, 0, nullptr), 0u);
}

// Files whose left half is transparent (made by ImageMagick): the preview that keeps alpha
// keeps it whether the format's reader gives its own preview (TIFF) or the whole image is
// reduced (PNG); the plain preview is composed onto white.
TEST_F(PreviewFiles, KeepingAlphaReachesEveryPreviewPath) {
  for (const char* name : {"clear.tif", "clear.png"}) {
    SCOPED_TRACE(name);
    const fs::path path = kelvo::test::MakeTempDir() / name;
    const kelvo::test::RunResult made =
        kelvo::test::RunProgram("/usr/bin/convert", {"-size", "320x240", "xc:none", "-fill", "rgb(40,40,200)", "-draw",
                                                     "rectangle 160,0 319,239", path.string()});
    ASSERT_EQ(made.exit_code, 0) << made.err;
    for (const bool keep : {true, false}) {
      const HIMAGE preview = keep ? KimLoadImagePreviewKeepingAlphaW(path.wstring().c_str(), 0, 80, 80, 0)
                                  : KIMLoadImagePreviewOffsetW(nullptr, path.wstring().c_str(), 0, 80, 80, 0, nullptr);
      ASSERT_NE(preview, 0u);
      EXPECT_EQ(KIMWidth(preview), 80);
      EXPECT_EQ(KIMIsImageTransparent(preview) != 0, keep) << (keep ? "keeping alpha" : "plain");
      // Preview pixel (10, 30) covers source columns 40 to 43, in the clear half. The fill colour
      // has a red of 40, so 255 can only come from the white behind it.
      if (!keep) EXPECT_EQ(ColorAt(preview, 10, 30).red, 255);
      KIMDeleteImage(preview);
    }
  }
}

TEST_F(PreviewFiles, LoaderReadsFromTheOffsetOnEveryPath) {
  for (const auto& [name, format] : {std::pair{"inner.bmp", kKimFormatBMP}, std::pair{"inner.jpg", kKimFormatJPEG}}) {
    const fs::path inner = SavedImage(name, static_cast<WORD>(format), 320, 240);
    const fs::path outer = inner.parent_path() / (std::string("outer") + inner.extension().string());
    // The 37 filler bytes match no format, so a path that ignored the offset would start reading
    // at them and fail.
    kelvo::test::WriteFileBytes(outer, std::string(37, 'x') + kelvo::test::ReadFileBytes(inner));
    const HIMAGE preview = KIMLoadImagePreviewOffsetW(nullptr, outer.wstring().c_str(), 37, 80, 80, 0, nullptr);
    ASSERT_NE(preview, 0u) << name;
    EXPECT_EQ(KIMWidth(preview), 80) << name;
    EXPECT_EQ(KIMHeight(preview), 60) << name;
    KIMDeleteImage(preview);
  }
}

TEST_F(PreviewFiles, LoaderTurnsPreviewsUprightWithAutomaticRotation) {
  // The left half red, the right half blue, stored with orientation 6 (turn a quarter
  // clockwise): upright, the red half is on top.
  const HIMAGE image = KIMCreateImage(320, 240, 24);
  for (int y = 0; y < 240; ++y) {
    // Byte 2 of a pixel is red and byte 0 is blue.
    for (int x = 0; x < 320; ++x) PixelAt(image, x, y)[x < 160 ? 2 : 0] = 255;
  }
  const fs::path path = kelvo::test::MakeTempDir() / "turned.jpg";
  ASSERT_EQ(KIMSaveImageW(image, path.wstring().c_str(), kKimFormatJPEG, 0, 0, nullptr), 1);
  KIMDeleteImage(image);
  const kelvo::test::RunResult tagged =
      kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-Orientation#=6", path.string()});
  ASSERT_EQ(tagged.exit_code, 0) << tagged.err;
  // The setting is shared by the whole process, so the old value is put back after the loop.
  const int previous = KimGetAutoRotateImage();
  for (const int rotate : {1, 0}) {
    KimSetAutoRotateImage(rotate);
    const HIMAGE preview = KIMLoadImagePreviewOffsetW(nullptr, path.wstring().c_str(), 0, 80, 80, 0, nullptr);
    ASSERT_NE(preview, 0u);
    if (rotate) {
      EXPECT_EQ(KIMWidth(preview), 60);
      EXPECT_EQ(KIMHeight(preview), 80);
      // JPEG does not keep colours exactly, so the test asks for more than 200 and not for 255.
      // The points lie well inside each half, away from the blurred border.
      EXPECT_GT(ColorAt(preview, 30, 10).red, 200);
      EXPECT_GT(ColorAt(preview, 30, 70).blue, 200);
    } else {
      EXPECT_EQ(KIMWidth(preview), 80);
      EXPECT_EQ(KIMHeight(preview), 60);
      EXPECT_GT(ColorAt(preview, 10, 30).red, 200);
    }
    KIMDeleteImage(preview);
  }
  KimSetAutoRotateImage(previous);
}

TEST_F(PreviewFiles, JpegQualityPreviewReadsBackAndCleansUp) {
  const HIMAGE image = PatternImage(64, 48);
  const HIMAGE grey = KIMCreateGrayScaleImage(32, 32);
  for (const HIMAGE source : {image, grey}) {
    DWORD size = 0;
    const HIMAGE preview = KimGetJPGQualityPreview(source, 50, &size);
    ASSERT_NE(preview, 0u);
    EXPECT_EQ(KIMWidth(preview), KIMWidth(source));
    EXPECT_EQ(KIMHeight(preview), KIMHeight(source));
    EXPECT_GT(size, 100u);
    KIMDeleteImage(preview);
  }
  EXPECT_TRUE(TemporaryKimFiles().empty());
  for (const int quality : {0, 101}) {
    // Starting from 99 shows that a refused quality sets the size to 0 and does not just leave it
    // alone.
    DWORD size = 99;
    EXPECT_EQ(KimGetJPGQualityPreview(image, quality, &size), 0u);
    EXPECT_EQ(size, 0u);
  }
  EXPECT_EQ(KimGetJPGQualityPreview(0, 50, nullptr), 0u);
  KIMDeleteImage(grey);
  KIMDeleteImage(image);
}

TEST_F(PreviewFiles, FormatPreviewWithoutReloadOnlyReportsTheSize) {
  const HIMAGE image = PatternImage(64, 48);
  tagKbaFormatInfo settings{};
  settings.format_id = kKimFormatBMP;
  DWORD size = 0;
  EXPECT_EQ(KimGetFormatPreview(image, &settings, &size, 0, nullptr, nullptr), 0u);
  // A BMP is a 14-byte file header, a 40-byte info header and the rows: 64 * 3 = 192 bytes need no
  // padding, and 54 + 192 * 48 gives 9270.
  EXPECT_EQ(size, static_cast<DWORD>(14 + 40 + CalcDibScanBytes(64, 24) * 48));
  EXPECT_TRUE(TemporaryKimFiles().empty());
  settings.format_id = 0;
  EXPECT_EQ(KimGetFormatPreview(image, &settings, &size, 1, nullptr, nullptr), 0u);
  EXPECT_EQ(KimGetFormatPreview(image, nullptr, &size, 1, nullptr, nullptr), 0u);
  KIMDeleteImage(image);
}

// Filled by the callback below and shared by the whole file, so a test has to clear it before the
// call it wants to record.
std::vector<std::pair<int, int>> g_progress;

int RecordProgressAndAskToStop(int position, int total, void*) {
  g_progress.emplace_back(position, total);
  // The answer asks for a stop on every report. The preview must still be finished.
  return -1;
}

TEST_F(PreviewFiles, FormatPreviewReloadsAsOneRunOfProgressThatCannotBeStopped) {
  const HIMAGE image = PatternImage(64, 48);
  tagKbaFormatInfo settings{};
  settings.format_id = kKimFormatPNG;
  DWORD size = 0;
  g_progress.clear();
  const HIMAGE preview = KimGetFormatPreview(image, &settings, &size, 1, RecordProgressAndAskToStop, nullptr);
  ASSERT_NE(preview, 0u);
  EXPECT_GT(size, 0u);
  // PNG loses nothing, so the reloaded pixels must equal the source byte for byte.
  EXPECT_EQ(kim_test::PixelBytes(preview), kim_test::PixelBytes(image));
  EXPECT_TRUE(TemporaryKimFiles().empty());
  ASSERT_FALSE(g_progress.empty());
  double previous = 0.0;
  for (const auto& [position, total] : g_progress) {
    // Reports are compared as fractions because the totals of two reports need not agree. The cast
    // keeps the division from being cut to a whole number.
    const double fraction = static_cast<double>(position) / total;
    EXPECT_GE(fraction, previous);
    EXPECT_LE(fraction, 1.0);
    previous = fraction;
  }
  // The first report has to fall in the first half and the last one in the second, so saving and
  // reloading form one rising run.
  EXPECT_LT(static_cast<double>(g_progress.front().first) / g_progress.front().second, 0.5);
  EXPECT_GE(previous, 0.5);  // the reload reports the second half
  KIMDeleteImage(preview);
  KIMDeleteImage(image);
}

}  // namespace
