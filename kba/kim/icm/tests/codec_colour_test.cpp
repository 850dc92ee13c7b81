// SPDX-License-Identifier: GPL-3.0-or-later
// Colour management at the codecs, through the library's own loading and saving: files with
// profiles load converted to sRGB while colour management is on, CMYK files load through their
// CMYK profile, and Lab TIFF files are written through the colour layer. Pixels are held to
// Little CMS's calculator over the values ImageMagick decodes from the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_icm.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "tests/support/colour_reference.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::CorporaDir;

const fs::path kCmykProfile = "/usr/share/color/icc/ghostscript/default_cmyk.icc";

fs::path Compact(const char* name) { return CorporaDir() / "icc-compact" / "profiles" / name; }

class CodecColour : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KELVO_NEED_CORPORA();
    ASSERT_TRUE(fs::exists(kCmykProfile)) << "the CMYK profile of the install script is missing";
    folder_ = kelvo::test::MakeTempDir("codec-colour");
  }

  fs::path Convert(const std::string& name, const std::vector<std::string>& args) {
    const fs::path file = folder_ / name;
    std::vector<std::string> all = args;
    all.push_back(file.string());
    const kelvo::test::RunResult run = kelvo::test::RunProgram("/usr/bin/convert", all);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    return file;
  }

  // The samples ImageMagick decodes from a file, without colour management, top row first:
  // `map` "rgb" or "cmyk", each value scaled to `scale`.
  std::vector<std::vector<double>> Samples(const fs::path& file, const std::string& map, double scale) {
    const fs::path raw = folder_ / (file.filename().string() + "." + map);
    const kelvo::test::RunResult run =
        kelvo::test::RunProgram("/usr/bin/convert", {file.string(), "-depth", "8", map + ":" + raw.string()});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string bytes = kelvo::test::ReadFileBytes(raw);
    std::vector<std::vector<double>> samples;
    for (size_t i = 0; i + map.size() <= bytes.size(); i += map.size()) {
      std::vector<double> pixel;
      for (size_t c = 0; c < map.size(); ++c) pixel.push_back(static_cast<uint8_t>(bytes[i + c]) * scale / 255.0);
      samples.push_back(pixel);
    }
    return samples;
  }

  fs::path folder_;
};

HIMAGE Load(const fs::path& file) {
  return KdaLoadImageW(file.wstring().c_str(), nullptr, 1, 0, 0, nullptr, nullptr);
}

// Compares an image, pixel by pixel from the top, with red, green, blue values (clamped).
void ExpectImage(HIMAGE image, const std::vector<std::vector<double>>& expected, double tolerance) {
  ASSERT_NE(image, 0u);
  const int width = KIMWidth(image), height = KIMHeight(image);
  ASSERT_EQ(expected.size(), static_cast<size_t>(width) * height);
  const BYTE* bits = KIMGetBits(image);
  int mismatches = 0;
  double worst = 0;
  for (int y = 0; y < height; ++y) {
    const BYTE* row = bits + static_cast<size_t>(height - 1 - y) * KIMGetScanBytes(image);
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < 3; ++c) {
        const double want = std::clamp(expected[static_cast<size_t>(y) * width + x][c], 0.0, 255.0);
        const double difference = std::fabs(row[3 * x + 2 - c] - want);
        worst = std::max(worst, difference);
        if (difference > tolerance) ++mismatches;
      }
    }
  }
  EXPECT_EQ(mismatches, 0) << "worst difference " << worst;
}

TEST_F(CodecColour, FilesWithAProfileLoadConvertedToSRGB) {
  const std::string srgb = Compact("sRGB-v4.icc").string(), prophoto = Compact("ProPhoto-v4.icc").string();
  for (const char* name : {"wide.jpg", "wide.png", "wide.tif"}) {
    SCOPED_TRACE(name);
    const fs::path file = Convert(name, {"rose:", "-profile", srgb, "-profile", prophoto, "-quality", "95"});
    const auto stored = Samples(file, "rgb", 255);

    KimICMSetUseICM(0);
    KimImageRef kept(Load(file));
    ExpectImage(kept.Get(), stored, 0);
    EXPECT_EQ(KimICMGetImageColorspace(kept.Get()), KIM_ICM_EMBEDDED) << "the profile stays with the pixels";

    KimICMSetUseICM(1);
    KimImageRef converted(Load(file));
    ExpectImage(converted.Get(), kelvo::test::ReferenceColours(prophoto, "*sRGB", stored), 1);
    int size = -1;
    EXPECT_EQ(KimICMGetImageICCProfile(converted.Get(), size), nullptr);
    EXPECT_EQ(KimICMGetImageColorspace(converted.Get()), KIM_ICM_SRGB);
  }
}

TEST_F(CodecColour, CmykFilesLoadThroughTheirProfile) {
  const std::string srgb = Compact("sRGB-v4.icc").string();
  for (const char* name : {"ink.jpg", "ink.tif"}) {
    SCOPED_TRACE(name);
    const fs::path file = Convert(name, {"rose:", "-profile", srgb, "-profile", kCmykProfile.string(), "-quality", "95"});
    const auto ink = Samples(file, "cmyk", 100);
    KimICMSetUseICM(1);
    KimImageRef image(Load(file));
    ASSERT_EQ(KIMbpp(image.Get()), 24);
    ExpectImage(image.Get(), kelvo::test::ReferenceColours(kCmykProfile.string(), "*sRGB", ink), 1);
    EXPECT_EQ(KimICMGetImageColorspace(image.Get()), KIM_ICM_SRGB);
  }
}

// A tiled TIFF converts as the striped file of the same image, in tiles that overhang the
// image's right and bottom edges: CMYK through its profile at 8 and 16 bits a sample, and Lab.
TEST_F(CodecColour, TiledCmykAndLabFilesLoadAsTheirStrips) {
  const std::string srgb = Compact("sRGB-v4.icc").string();
  const std::vector<std::string> ink{"rose:", "-profile", srgb, "-profile", kCmykProfile.string()};
  std::vector<std::string> ink16 = ink;
  ink16.insert(ink16.end(), {"-depth", "16"});
  const struct {
    std::string name;
    std::vector<std::string> args;
  } cases[] = {{"ink8", ink}, {"ink16", ink16}, {"lab", {"rose:", "-colorspace", "Lab"}}};
  KimICMSetUseICM(1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path strips = Convert(c.name + ".tif", c.args);
    const fs::path tiles = folder_ / (c.name + "_tiled.tif");
    const kelvo::test::RunResult run =
        kelvo::test::RunProgram("/usr/bin/tiffcp", {"-t", "-w", "32", "-l", "16", strips.string(), tiles.string()});
    ASSERT_EQ(run.exit_code, 0) << run.err;
    KimImageRef striped(Load(strips));
    KimImageRef tiled(Load(tiles));
    ASSERT_NE(striped.Get(), 0u);
    ASSERT_NE(tiled.Get(), 0u);
    ASSERT_EQ(KIMbpp(tiled.Get()), 24);
    ASSERT_EQ(KIMWidth(tiled.Get()), KIMWidth(striped.Get()));
    ASSERT_EQ(KIMHeight(tiled.Get()), KIMHeight(striped.Get()));
    const size_t bytes = static_cast<size_t>(KIMGetScanBytes(tiled.Get())) * KIMHeight(tiled.Get());
    EXPECT_EQ(std::memcmp(KIMGetBits(tiled.Get()), KIMGetBits(striped.Get()), bytes), 0) << "tiles differ from strips";
    EXPECT_EQ(KimICMGetImageColorspace(tiled.Get()), KimICMGetImageColorspace(striped.Get()));
    if (c.name == "ink8") ExpectImage(tiled.Get(), kelvo::test::ReferenceColours(kCmykProfile.string(), "*sRGB", Samples(tiles, "cmyk", 100)), 1);
  }
}

// A Lab TIFF written through the colour layer reads back as the image. Its Lab values are
// ICC Lab (relative to D50); ImageMagick reads TIFF Lab relative to D65, so the two agree on
// greys and soft colours, which the D50 and D65 whites hardly move (saturated colours differ
// by up to about 17 units there).
TEST_F(CodecColour, LabTiffIsWrittenThroughTheColourLayer) {
  const fs::path rose = Convert("rose.png", {"rose:"});
  const fs::path soft = Convert("soft.png", {"-size", "64x8", "gradient:#806060-#e0e8f0"});
  tagKbaFormatInfo settings{};
  settings.format_id = 30;
  settings.compression = 1;
  settings.mode = 7;
  for (const fs::path& source : {rose, soft}) {
    SCOPED_TRACE(source.filename().string());
    KimImageRef image(Load(source));
    ASSERT_NE(image.Get(), 0u);
    const fs::path lab = folder_ / (source.stem().string() + "_lab.tif");
    ASSERT_EQ(KimSaveImageToFileW(lab.wstring().c_str(), image.Get(), &settings, nullptr, nullptr, nullptr), 1);
    KimImageRef back(Load(lab));
    ExpectImage(back.Get(), Samples(source, "rgb", 255), 3);  // 8-bit Lab is coarse
    if (source == soft) ExpectImage(image.Get(), Samples(lab, "rgb", 255), 3);
  }
}

std::string ExifToolDescription(const fs::path& file) {
  const kelvo::test::RunResult run =
      kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-ICC_Profile:ProfileDescription", file.string()});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  return run.out.substr(0, run.out.find('\n'));
}

// A profile embedded in a JPEG file without decoding it reads back in exiftool; the pixels
// stay exactly as they were, and a profile already there is kept when asked.
TEST_F(CodecColour, ProfilesAreEmbeddedInFiles) {
  const std::string prophoto = kelvo::test::ReadFileBytes(Compact("ProPhoto-v4.icc"));
  const std::string rec2020 = kelvo::test::ReadFileBytes(Compact("Rec2020-v4.icc"));
  const auto* wide = reinterpret_cast<const BYTE*>(prophoto.data());
  const auto* other = reinterpret_cast<const BYTE*>(rec2020.data());
  const fs::path jpeg = Convert("plain.jpg", {"rose:", "-quality", "90"});
  const auto before = Samples(jpeg, "rgb", 255);
  ASSERT_EQ(KimICMAddProfileToImage(jpeg.wstring().c_str(), wide, 0, 0), 1);
  EXPECT_EQ(ExifToolDescription(jpeg), "ROMM");
  EXPECT_EQ(Samples(jpeg, "rgb", 255), before);
  ASSERT_EQ(KimICMAddProfileToImage(jpeg.wstring().c_str(), other, 0, 1), 1);
  EXPECT_EQ(ExifToolDescription(jpeg), "ROMM") << "the file's own profile was kept";
  ASSERT_EQ(KimICMAddProfileToImage(jpeg.wstring().c_str(), other, 0, 0), 1);
  EXPECT_NE(ExifToolDescription(jpeg), "ROMM");
  const auto files = fs::directory_iterator(folder_);
  for (const auto& entry : files) EXPECT_EQ(entry.path().extension().string().find(".kbk"), std::string::npos);

  const fs::path tiff = Convert("plain.tif", {"rose:"});
  ASSERT_EQ(KimICMAddProfileToImage(tiff.wstring().c_str(), wide, 0, 0), 1);
  EXPECT_EQ(ExifToolDescription(tiff), "ROMM");
  const std::string saved = kelvo::test::ReadFileBytes(tiff);
  EXPECT_EQ(KimICMAddProfileToImage(tiff.wstring().c_str(), other, 0, 1), 1);
  EXPECT_EQ(kelvo::test::ReadFileBytes(tiff), saved) << "a kept profile leaves the file unwritten";

  const fs::path png = Convert("plain.png", {"rose:"});
  const std::string png_bytes = kelvo::test::ReadFileBytes(png);
  EXPECT_EQ(KimICMAddProfileToImage(png.wstring().c_str(), wide, 0, 0), 0);
  EXPECT_EQ(KimICMConvertImageToProfile(png.wstring().c_str(), wide, 0, 0), 1);
  EXPECT_EQ(kelvo::test::ReadFileBytes(png), png_bytes);
}

// A file converted to a profile holds the calculator's colours and the profile.
TEST_F(CodecColour, FilesAreConvertedToAProfile) {
  const std::string prophoto_path = Compact("ProPhoto-v4.icc").string();
  const std::string prophoto = kelvo::test::ReadFileBytes(prophoto_path);
  const fs::path tiff = Convert("convert.tif", {"rose:"});
  const auto before = Samples(tiff, "rgb", 255);
  ASSERT_EQ(KimICMConvertImageToProfile(tiff.wstring().c_str(), reinterpret_cast<const BYTE*>(prophoto.data()), 0, 0),
            1);
  EXPECT_EQ(ExifToolDescription(tiff), "ROMM");
  KimImageRef image(Load(tiff));
  ExpectImage(image.Get(), kelvo::test::ReferenceColours("*sRGB", prophoto_path, before), 1);
}

}  // namespace
