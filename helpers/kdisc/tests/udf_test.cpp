// SPDX-License-Identifier: GPL-3.0-or-later
// UDF volumes written into image files and read back by udfinfo and 7z, with the names the
// project gave; names the volume cannot hold shortened and logged; the graft-points escapes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/udf_names.h"
#include "helpers/kdisc/udf_volume.h"
#include "platform/win/text.h"
#include "helpers/kdisc/tests/kdisc_test_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kdisc_test::RunTool;

// Checks the fitting of names to a UDF volume, first on the bare functions and then on images that
// other tools read back. A volume made for an engine takes its files through Add, is laid out by
// Build and written by WriteImage. Failures along the way gather in the SKREError passed to each
// call, which Report turns into a yes or no at the end. The tests release the volume before the
// engine it was made with.
TEST(UdfNames, NamesTheVolumeCannotHold) {
  const std::wstring long104 = std::wstring(100, L'n') + L".jpg";
  // A changed name still fills the 103 units: 97 + 2 for "~7" + 4 for ".jpg". The extension
  // ".jpeg2" is not kept, so there 101 + 2 remain. A name that only holds a forbidden character
  // gets an underscore and no number.
  const struct {
    std::wstring name;
    int number;
    std::wstring expected;
  } cases[] = {
      {L"photo.jpg", 1, L"photo.jpg"},
      {std::wstring(103, L'a'), 1, std::wstring(103, L'a')},
      {long104, 7, std::wstring(97, L'n') + L"~7.jpg"},
      {std::wstring(110, L'b') + L".jpeg2", 2, std::wstring(101, L'b') + L"~2"},  // too long to be an extension
      {L"smile \U0001F600.jpg", 1, L"smile _.jpg"},
      {L"line\nbreak", 1, L"line_break"},
  };
  for (const auto& c : cases) {
    const std::wstring made = UdfDiscName(c.name, c.number);
    EXPECT_EQ(c.expected, made) << kp::WideToUtf8(c.name);
    EXPECT_LE(kp::Utf16Length(made), kUdfNameUnits);
  }
}

TEST(UdfNames, GraftPointEscapes) {
  // A graft point is written as disc path = source, so a bare equals sign would end the path too
  // early; the backslash is the escape itself and is doubled.
  EXPECT_EQ("/a\\=b/c\\\\d", EscapeGraftPoint("/a=b/c\\d"));
  EXPECT_EQ("/plain", EscapeGraftPoint("/plain"));
}

class UdfTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_ = kelvo::test::MakeTempDir("kdisc_udf"); }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_F(UdfTest, ImageHoldsTheProjectsNames) {
  // The callback writes into this vector through the engine's user pointer, so it must outlive the
  // engine.
  std::vector<std::string> lines;
  CKRE* engine = new CKRE(kdisc_test::RecordLogLines, &lines);
  auto* volume = new CKREVolume_DataUDF(engine, L"WIDE NAMES");
  // Over what the volume holds: shortened once, the same for every file in it.
  const std::wstring longFolder = std::wstring(110, L'\x65E5');
  // The folder's 110 characters become 101 and "~1", and both files in it must land under that one
  // name; the next name shortened gets "~2".
  const std::string folderOnDisc = kp::WideToUtf8(std::wstring(101, L'\x65E5') + L"~1");
  const std::wstring tooLong = std::wstring(120, L'x') + L".jpg";
  // The first source has both characters that graft points escape, so the source side is tested as
  // well as the disc side.
  const struct {
    std::string source;
    std::wstring discPath;
    std::string onDisc;  // UTF-8, as 7z lists it
  } files[] = {
      {"a=b\\c.jpg", L"\\" + longFolder + L"\\plain.jpg", folderOnDisc + "/plain.jpg"},
      {"second.jpg", L"\\" + longFolder + L"\\" + tooLong,
       folderOnDisc + "/" + std::string(97, 'x') + "~2.jpg"},
      {"third.jpg", L"\\smile \U0001F600.jpg", "smile _.jpg"},
      {"fourth.jpg", L"\\x=y.jpg", "x=y.jpg"},
  };
  SKREError error;
  for (const auto& f : files) {
    // Each file holds its own name, so its size is the length of that name, 9 for the first, which
    // the listing is checked for below.
    kelvo::test::WriteFileBytes(folder_ / f.source, f.source);
    volume->Add(error, kp::Utf8ToWide((folder_ / f.source).string()), f.discPath);
  }
  volume->Build(error);
  const fs::path image = folder_ / "wide.iso";
  volume->WriteImage(error, kp::Utf8ToWide(image.string()));
  EXPECT_FALSE(error.Report(engine)) << error.sdkErrorText;
  volume->Release();
  engine->Release();

  EXPECT_NE(std::string::npos, RunTool("udfinfo", {image.string()}).find("label=WIDE NAMES"));
  const std::string listing = RunTool("7z", {"l", "-tudf", "-slt", image.string()});
  for (const auto& f : files) {
    EXPECT_NE(std::string::npos, listing.find("Path = " + f.onDisc + "\n")) << f.onDisc << "\n" << listing;
    EXPECT_NE(std::string::npos, listing.find("Size = " + std::to_string(f.source.size()) + "\n"));
  }
  const std::vector<std::string> changed = {
      "UDF name \"" + kp::WideToUtf8(tooLong) + "\" was changed to \"" + std::string(97, 'x') + "~2.jpg\"",
      "UDF name \"smile \xF0\x9F\x98\x80.jpg\" was changed to \"smile _.jpg\""};
  for (const std::string& line : changed) {
    // Searched for anywhere, as the engine may log other lines around them.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
  }
}

TEST_F(UdfTest, WriterFailureAndMissingSourceReachTheRecord) {
  CKRE* engine = new CKRE(nullptr, nullptr);
  auto* volume = new CKREVolume_DataUDF(engine, L"X");
  SKREError missing;
  volume->Add(missing, kp::Utf8ToWide((folder_ / "gone.jpg").string()), L"\\gone.jpg");
  EXPECT_TRUE(missing.Report(engine));

  // A fresh record, so that the failure of the missing source does not count for the writer.
  SKREError unwritable;
  volume->Build(unwritable);
  // The folder "no" is never made, so the writer cannot create the image; its own message must
  // come through in the error text.
  volume->WriteImage(unwritable, kp::Utf8ToWide((folder_ / "no" / "x.iso").string()));
  EXPECT_TRUE(unwritable.Report(engine));
  EXPECT_EQ(1u, unwritable.sdkError);
  EXPECT_NE(std::string::npos, std::string(unwritable.sdkErrorText).find("genisoimage: ")) << unwritable.sdkErrorText;
  volume->Release();
  engine->Release();
}

}  // namespace
