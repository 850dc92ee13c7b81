// SPDX-License-Identifier: GPL-3.0-or-later
// Compares the reader's pixels with ImageMagick's decoding of the same files: files that
// ImageMagick writes in every variant it offers, a file built here for the variant it does
// not write (top-down rows), and the bitmap conversions of the PNG test suite.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "kba/formats/tests/bmp_test_support.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::MakeTempDir;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

// Checks the reader against ImageMagick by decoding the same file with both and comparing size and
// pixels. The fixture looks up the convert program on the PATH and makes a temporary folder before
// each test. A test then puts a bitmap into that folder, by conversion, by building it or by
// copying, and hands it to ExpectSamePixels. ImageMagick's result is written beside the input, so
// inputs must lie in a folder that may be written to.
fs::path FindConvert() {
  const char* path = std::getenv("PATH");
  // getenv returns null when PATH is unset; the empty text then yields no folders and the search
  // finds nothing.
  std::stringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const fs::path candidate = fs::path(folder) / "convert";
    // An empty PATH entry would turn the candidate into a bare "convert" in the current folder, so
    // it is skipped.
    if (!folder.empty() && fs::exists(candidate)) return candidate;
  }
  return {};
}

struct Rgb8Image {
  int width = 0;
  int height = 0;
  std::string pixels;  // red, green, blue rows from the top
};

// ImageMagick's decoding of a file as 8-bit red, green, blue.
Rgb8Image DecodeWithImageMagick(const fs::path& convert, const fs::path& file) {
  // For rle8.bmp this is rle8.rgb.ppm, a name that does not collide with the source.ppm the files
  // are converted from.
  const fs::path out = file.parent_path() / (file.stem().string() + ".rgb.ppm");
  // The options force three 8-bit channels even for grey or palette files, as the comparison
  // expects three bytes per pixel.
  const auto run = RunProgram(convert, {file.string(), "-depth", "8", "-type", "TrueColor", "ppm:" + out.string()}, {},
                              file.parent_path());
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::istringstream ppm(ReadFileBytes(out));
  std::string magic;
  int maximum = 0;
  Rgb8Image image;
  ppm >> magic >> image.width >> image.height >> maximum;
  // Exactly one whitespace byte separates the header from the pixels. Leaving it would shift every
  // channel by one byte, and skipping all whitespace could swallow a first pixel byte such as
  // 0x0A.
  ppm.get();
  image.pixels.assign(std::istreambuf_iterator<char>(ppm), {});
  EXPECT_EQ(magic, "P6");
  return image;
}

// Loads the file with the reader and compares each pixel with ImageMagick's (one step of
// rounding allowed).
void ExpectSamePixels(const fs::path& convert, const fs::path& file) {
  SCOPED_TRACE(file.filename().string());
  const Rgb8Image reference = DecodeWithImageMagick(convert, file);
  LoadResult loaded = LoadBmp(ReadFileBytes(file));
  // A failed ASSERT leaves only this function, so a caller's loop still goes on to its next file.
  ASSERT_EQ(loaded.code, kKbaOk);
  const HIMAGE image = loaded.context.image;
  // The sizes must agree before the loops, which index both images by the reference's width and
  // height.
  ASSERT_EQ(KIMWidth(image), reference.width);
  ASSERT_EQ(KIMHeight(image), reference.height);
  int mismatches = 0;
  for (int y = 0; y < reference.height; ++y) {
    for (int x = 0; x < reference.width; ++x) {
      const uint32_t ours = ColourAt(image, x, y);
      // Both sides count from the top-left corner. In a picture 37 pixels wide, pixel (2, 1)
      // starts at byte 3 * (37 + 2) = 117.
      const auto* theirs = reinterpret_cast<const uint8_t*>(reference.pixels.data() + 3 * (y * reference.width + x));
      for (int channel = 0; channel < 3; ++channel) {
        const int a = static_cast<int>(ours >> (16 - 8 * channel) & 0xFF);
        // The counter grows only for a real difference. The first three are reported in detail,
        // and the check after the loops gives the full number.
        if (std::abs(a - theirs[channel]) > 1 && mismatches++ < 3) {
          ADD_FAILURE() << "pixel " << x << "," << y << " channel " << channel << ": " << a << " vs "
                        << int(theirs[channel]);
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
  KIMDeleteImage(image);
}

class BmpReference : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    convert_ = FindConvert();
    // A fatal failure here keeps the test body from running, so the tests can rely on a usable
    // path.
    ASSERT_FALSE(convert_.empty()) << "ImageMagick's convert is missing (tools/install-deps installs it)";
    folder_ = MakeTempDir("bmp");
  }

  // A 37 x 11 picture of smooth colour ramps, written as PPM.
  fs::path Source() {
    std::string ppm = "P6\n37 11\n255\n";
    for (int y = 0; y < 11; ++y) {
      // The largest values are 36 * 7 = 252, 10 * 23 = 230 and 46 * 5 = 230, so no ramp wraps past
      // 255. The odd width makes 24-bit rows 111 bytes long, so they need padding.
      for (int x = 0; x < 37; ++x) ppm += {static_cast<char>(x * 7), static_cast<char>(y * 23), static_cast<char>((x + y) * 5)};
    }
    const fs::path source = folder_ / "source.ppm";
    WriteFileBytes(source, ppm);
    return source;
  }

  fs::path Convert(const std::vector<std::string>& options, const std::string& name) {
    std::vector<std::string> args{Source().string()};
    args.insert(args.end(), options.begin(), options.end());
    const fs::path target = folder_ / name;
    // The file name picks the output format: a name with "_v" uses "bmp:", any other "bmp3:",
    // which asks for the version 3 header. A new variant with a later header needs "_v" in its
    // name.
    args.push_back((name.find("_v") != std::string::npos ? "bmp:" : "bmp3:") + target.string());
    const auto run = RunProgram(convert_, args, {}, folder_);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return target;
  }

  fs::path convert_;
  fs::path folder_;
};

TEST_F(BmpReference, ImageMagickVariantsLoadWithItsPixels) {
  // The names state what is asked of ImageMagick; only size and pixels are compared, not the depth
  // or compression it really wrote.
  const std::vector<std::pair<std::vector<std::string>, std::string>> variants = {
      {{"-type", "TrueColor"}, "rgb24.bmp"},
      {{"-type", "Bilevel"}, "bilevel.bmp"},
      {{"-colors", "16", "-type", "Palette"}, "palette4.bmp"},
      {{"-type", "Palette"}, "palette8.bmp"},
      {{"-type", "Palette", "-compress", "RLE"}, "rle8.bmp"},
      {{"-define", "bmp:subtype=RGB565"}, "rgb565_v5.bmp"},
      {{"-define", "bmp:subtype=RGB555"}, "rgb555_v5.bmp"},
      {{"-alpha", "on", "-type", "TrueColorAlpha"}, "rgba32_v5.bmp"},
      {{"-alpha", "on", "-type", "TrueColorAlpha", "-define", "bmp:format=bmp4"}, "rgba32_v4.bmp"},
  };
  for (const auto& [options, name] : variants) ExpectSamePixels(convert_, Convert(options, name));
}

TEST_F(BmpReference, BuiltTopDownFileLoadsWithImageMagicksPixels) {
  BmpFile top_down;
  top_down.width = 3;
  top_down.height = -2;
  top_down.headerSize = 124;
  // Each row is 9 bytes of pixels and 3 of padding. The top row comes first, and its first pixel,
  // 10 20 30, reads as 0x302010.
  top_down.data = std::string("\x10\x20\x30\x40\x50\x60\x70\x80\x90\0\0\0\xA0\xB0\xC0\xD0\xE0\xF0\x01\x02\x03\0\0\0", 24);
  WriteFileBytes(folder_ / "topdown.bmp", top_down.Bytes());
  ExpectSamePixels(convert_, folder_ / "topdown.bmp");
}

TEST_F(BmpReference, PngSuiteConversionsLoadWithImageMagicksPixels) {
  KELVO_NEED_CORPORA();
  const fs::path corpus = kelvo::test::CorporaDir() / "pngsuite" / "bmp";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(corpus)) {
    if (entry.path().extension() != ".bmp") continue;
    // The copy keeps ImageMagick's output file out of the corpus folder.
    const fs::path copy = folder_ / entry.path().filename();
    fs::copy_file(entry.path(), copy);
    ExpectSamePixels(convert_, copy);
    ++files;
  }
  // Without this an empty folder would pass with nothing compared.
  EXPECT_GT(files, 0);
}

}  // namespace
