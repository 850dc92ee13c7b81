// SPDX-License-Identifier: GPL-3.0-or-later
// Saving the image document: a two-page TIFF with a colour profile and EXIF, made by
// ImageMagick and exiftool, edited on one page and saved in place, is checked by the same
// tools: the untouched page has the same pixels, the profile is the same bytes, the edited
// page shows the edit.
#include <gtest/gtest.h>

#include <filesystem>

#include "kba/kim_codecs.h"
#include "kba/kim_loading.h"
#include "kba/runtime.h"
#include "klu/editor/tests/document_fixture.h"
#include "tests/support/test_support.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;
using Transaction = CKluImageDocument::EditTransaction;

// A wide-gamut profile of the independent corpora.
fs::path WideGamutProfile() {
  return kelvo::test::CorporaDir() / "icc-profiles-free" / "compatibleWithAdobeRGB1998.icc";
}

std::string Tool(const std::string& name, const std::vector<std::string>& args) {
  const kelvo::test::RunResult run = RunProgram(name, args);
  EXPECT_EQ(run.exit_code, 0) << name << ": " << run.err;
  return run.out;
}

// The writers are listed once the support library has started.
class DocumentSaveTest : public DocumentTest {
 protected:
  void SetUp() override {
    KbaInit();
    DocumentTest::SetUp();
  }
  void TearDown() override {
    document.Close();
    KbaDone();
  }
};

TEST_F(DocumentSaveTest, SavesAMultiPageTiffWithOnlyTheEditedPageChanged) {
  KELVO_NEED_CORPORA();
  const std::string profile = WideGamutProfile().string();
  const fs::path folder = kelvo::test::MakeTempDir("save");
  const std::string file = (folder / "pages.tif").string();
  const std::string original = (folder / "original.tif").string();
  Tool("/usr/local/bin/convert", {"-size", "64x48", "gradient:red-blue", "-size", "64x48", "gradient:green-yellow",
                                  "-depth", "8", "-type", "TrueColor", "-profile", profile, file});
  Tool("/usr/bin/exiftool", {"-q", "-overwrite_original", "-Artist=Kelvo test", file});
  fs::copy_file(file, original);

  const HIMAGE loaded = KimLoadImageFromFileW(kp::Utf8ToWide(file).c_str(), 0, 0,
                                              KIMLOAD_METADATA | KIMLOAD_PIXELS | KIMLOAD_ALL_FRAMES | KIMLOAD_FORMAT_INFO |
                                                  KIMLOAD_SIZE | KIMLOAD_FRAME_COUNT,
                                              nullptr, nullptr, nullptr);
  ASSERT_NE(loaded, 0);
  ASSERT_EQ(KimGetPageCount(loaded), 2);
  ASSERT_EQ(document.AttachImage(loaded), S_OK);
  ASSERT_EQ(document.OpenPage(2), S_OK);
  Transaction* edit = nullptr;
  ASSERT_EQ(document.BeginEdit(&edit, KluChange_Image), S_OK);
  Pixels white(10 * 10 * 3, 255);
  STIEImageDataBufferEx buffer = RowsBuffer(white.data(), 10, 10, TIEImageBufferType_BGR8, {5, 5});
  ASSERT_EQ(document.BackgroundImage_Update(edit, &buffer), S_OK);
  ASSERT_EQ(document.CommitEdit(&edit, L"Square"), S_OK);
  ASSERT_EQ(document.SaveToFile(kp::Utf8ToWide(file).c_str(), 1), 1);
  EXPECT_TRUE(owner.messages.empty());
  EXPECT_EQ(owner.filePath, kp::Utf8ToWide(file));
  EXPECT_FALSE(document.IsModified());

  const auto differing = [&](int page) {
    const kelvo::test::RunResult run =
        RunProgram("/usr/bin/compare", {"-metric", "AE", original + "[" + std::to_string(page) + "]",
                                        file + "[" + std::to_string(page) + "]", "null:"});
    return run.err;
  };
  EXPECT_EQ(differing(0), "0");
  EXPECT_EQ(differing(1), "100");
  const std::string pages = Tool("/usr/bin/identify", {file});
  EXPECT_EQ(std::count(pages.begin(), pages.end(), '\n'), 2) << pages;
  EXPECT_EQ(Tool("/usr/bin/exiftool", {"-icc_profile", "-b", file}), kelvo::test::ReadFileBytes(profile));
  EXPECT_EQ(Tool("/usr/bin/exiftool", {"-s3", "-Artist", file}), "Kelvo test\n");
}

}  // namespace
