// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/develop_to_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "kdrk/develop/dng_engine.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

// Checks where a develop's output goes and what the written file holds. The path tests call the
// path functions directly on folders made for the test, so no photo is developed there. The file
// tests run the engine on a copy of the chart and let command line tools judge the result. Those
// two share a fixture that sets format, size and destination by parameter number and works out the
// expected output name itself.
std::wstring Wide(const fs::path& path) { return kp::Utf8ToWide(path.string()); }

TEST(DevelopOutputPath, FoldersAreTidied) {
  // In the first case the empty and "." parts vanish and ".." takes "c" with it, leaving /a/b/d/.
  // In the last one ".." at the root has nothing to remove and is dropped.
  const struct {
    const wchar_t* path;
    const wchar_t* tidy;
  } cases[] = {
      {L"/a//b/./c/../d", L"/a/b/d/"},
      {L"/raw/../out", L"/out/"},
      {L"/x/./././y//", L"/x/y/"},
      {L"/../a", L"/a/"},
  };
  for (const auto& c : cases) EXPECT_EQ(TidyFolderPath(c.path, true), c.tidy) << c.path;
  EXPECT_EQ(TidyFolderPath(L"/a/b/", false), L"/a/b");
}

TEST(DevelopOutputPath, DestinationsAndNumbering) {
  const fs::path root = kelvo::test::MakeTempDir("out");
  const fs::path raw = root / "raw";
  fs::create_directories(raw);
  const std::wstring photo = Wide(raw / "photo.dng");
  // An empty destination means the photo's own folder, a relative one starts from that folder, and
  // an absolute one is taken as it is.
  const struct {
    std::wstring destination;
    fs::path folder;
  } cases[] = {
      {L"", raw},
      {L"out", raw / "out"},
      {L"../out", root / "out"},
      {Wide(root / "abs" / "deep"), root / "abs" / "deep"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OutputPath(photo, c.destination, L"", 0, true), Wide(c.folder / "photo.tif")) << c.destination;
    EXPECT_TRUE(fs::is_directory(c.folder)) << "made when missing";
  }
  EXPECT_EQ(OutputPath(photo, L"", L"", 3, true), Wide(raw / "photo.jpg"));
  EXPECT_EQ(OutputPath(photo, L"", L"", 4, true), Wide(raw / "photo.hdp"));

  // With photo.tif and photo (1).tif both taken, the first free number is 2.
  kelvo::test::WriteFileBytes(raw / "photo.tif", "x");
  kelvo::test::WriteFileBytes(raw / "photo (1).tif", "x");
  EXPECT_EQ(OutputPath(photo, L"", L"", 1, true), Wide(raw / "photo (2).tif"));
  EXPECT_EQ(OutputPath(photo, L"", L"", 1, false), Wide(raw / "photo.tif")) << "overwritten without numbering";
  EXPECT_EQ(OutputPath(photo, L"out", Wide(raw / "photo.tif"), 1, true), Wide(raw / "photo.tif"))
      << "a forced name bypasses numbering and destination";

  // A regular file stands where a parent folder would be needed, so creating "below" has to fail;
  // the answer is then an empty path.
  kelvo::test::WriteFileBytes(root / "file", "x");
  EXPECT_EQ(OutputPath(photo, Wide(root / "file" / "below"), L"", 0, true), L"") << "a folder that cannot be made";
}

class DevelopToFile : public StartedCameraRawLibrary {
 protected:
  void TearDown() override {
    // The engine is closed before the base class takes down what its own set-up started.
    engine_.Close();
    StartedCameraRawLibrary::TearDown();
  }
  // Develops the chart into the folder with the format and size; the file written.
  fs::path Develop(int format, int percent) {
    // The engine gets a copy in a fresh folder because the relative destination "out" is created
    // beside the photo; the sample folder stays unchanged.
    const fs::path folder = kelvo::test::MakeTempDir("developed");
    const fs::path photo = folder / "chart.dng";
    fs::copy_file(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng", photo);
    EXPECT_TRUE(engine_.Open(Wide(photo).c_str(), nullptr));
    engine_.SetParamValue(16, static_cast<float>(format));
    engine_.SetParamValue(83, static_cast<float>(percent));
    engine_.SetParamString(34, L"out");
    EXPECT_TRUE(engine_.DevelopToFile(nullptr, nullptr));
    // The name is derived here, not asked of the engine, so callers must check that the file
    // exists. It fits format 4 and the TIFF formats; format 3, which gives .jpg, would need a case
    // of its own.
    return folder / "out" / (format == 4 ? "chart.hdp" : "chart.tif");
  }
  CDNGEngine engine_;
};

std::string ToolOutput(const std::string& program, const std::vector<std::string>& args) {
  const auto run = kelvo::test::RunProgram(program, args);
  // A non-fatal check, since gtest's fatal ones cannot be used in a function that returns a value;
  // the output is returned even after a failure.
  EXPECT_EQ(run.exit_code, 0) << program << ": " << run.err;
  return run.out;
}

TEST_F(DevelopToFile, WritesA24BitZipTiffAt300DpiAndTheWantedSize) {
  KELVO_NEED_CORPORA();
  const fs::path file = Develop(2, 50);
  ASSERT_TRUE(fs::exists(file));
  const std::string info = ToolOutput("/usr/bin/tiffinfo", {file.string()});
  EXPECT_NE(info.find("Bits/Sample: 8"), std::string::npos) << info;
  EXPECT_NE(info.find("Samples/Pixel: 3"), std::string::npos) << info;
  EXPECT_NE(info.find("Deflate"), std::string::npos) << info;
  // With -s three times exiftool prints bare values, one to a line, in the order asked for:
  // resolution, then width.
  const std::string tags = ToolOutput("/usr/bin/exiftool", {"-s", "-s", "-s", "-XResolution", "-ImageWidth", file.string()});
  // Half the width of the photo's default crop, as exiftool reads it from the DNG.
  const std::string crop = ToolOutput("/usr/bin/exiftool", {"-s", "-s", "-s", "-DefaultCropSize",
                                                            (kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng").string()});
  // The crop is printed as width and height with a blank between, and stoi stops at that blank:
  // "4000 3000" would give 4000 and an expected width of 2000.
  EXPECT_EQ(tags, "300\n" + std::to_string(std::stoi(crop) / 2) + "\n");
}

TEST_F(DevelopToFile, KeepsSixteenBitsForJpegXr) {
  KELVO_NEED_CORPORA();
  const fs::path file = Develop(4, 25);
  ASSERT_TRUE(fs::exists(file));
  const fs::path decoded = file.parent_path() / "decoded.tif";
  // tiffinfo cannot read JPEG XR, so the file is first decoded to a TIFF, whose sample depth then
  // shows what was stored.
  ToolOutput("/usr/bin/JxrDecApp", {"-i", file.string(), "-o", decoded.string()});
  const std::string info = ToolOutput("/usr/bin/tiffinfo", {decoded.string()});
  EXPECT_NE(info.find("Bits/Sample: 16"), std::string::npos) << info;
}

}  // namespace
}  // namespace kdrk
