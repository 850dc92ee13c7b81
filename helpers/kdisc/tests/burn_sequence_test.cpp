// SPDX-License-Identifier: GPL-3.0-or-later
// Whole burns of projects written by the main application's writer: each kind of project into
// an image file read back by the independent tools, a data project onto the stdio drive, and a
// file gone since the project was read.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/burn_sequence.h"
#include "helpers/kdisc/burner.h"
#include "helpers/kdisc/tests/kdisc_test_support.h"
#include "helpers/kdisc/volume_config.h"
#include "klu/utils/burn_project.h"
#include "klu/utils/markup.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kdisc_test::RunTool;

constexpr time_t kRecordingTime = 1767225600;

class BurnSequenceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("kdisc_burn");
    engine_ = new CKRE(kdisc_test::RecordLogLines, &lines_);
  }
  void TearDown() override {
    engine_->Release();
    fs::remove_all(folder_);
  }
  // The settings of a data project of the named files, as the writer stores it and the burner
  // reads it.
  CKREVolumeConfig* DataProject(const std::vector<std::pair<std::string, std::wstring>>& files) {
    BurnDataJob job;
    job.strVolumeLabel = L"BURNT";
    for (const auto& [name, discPath] : files) {
      kelvo::test::WriteFileBytes(folder_ / name, name);
      BurnFileEntry entry{};
      kp::Utf8ToWide((folder_ / name).string()).copy(entry.szSourcePath, MAX_PATH - 1);
      discPath.copy(entry.szName, MAX_PATH - 1);
      job.entries.push_back(entry);
    }
    CMarkup document;
    document.SetDoc(BuildBurnProjectXml(&job, BurnVideoJob{}));
    auto* settings = new CKREVolumeConfig;
    EXPECT_TRUE(settings->LoadProject(document));
    settings->imagePath = kp::Utf8ToWide((folder_ / "out.iso").string());
    return settings;
  }
  bool Logged(const std::string& line) const { return std::find(lines_.begin(), lines_.end(), line) != lines_.end(); }

  fs::path folder_;
  std::vector<std::string> lines_;
  CKRE* engine_ = nullptr;
};

TEST_F(BurnSequenceTest, DataProjectsPickTheirVolume) {
  const std::wstring wide = std::wstring(70, L'w') + L".jpg";
  const struct {
    std::wstring discPath;
    std::string udfLabel;  // the UDF volume's label; empty for the Joliet tree
  } cases[] = {{L"\\Trip\\a.jpg", ""}, {L"\\Trip\\" + wide, "label=BURNT"}};
  for (const auto& c : cases) {
    CKREVolumeConfig* settings = DataProject({{"a.jpg", c.discPath}});
    SKREError error;
    RunBurn(engine_, *settings, nullptr, kRecordingTime, error);
    EXPECT_FALSE(error.Failed()) << error.sdkErrorText;
    const std::string image = kp::WideToUtf8(settings->imagePath);
    const auto udf = kelvo::test::RunProgram("/usr/bin/udfinfo", {image});
    EXPECT_EQ(!c.udfLabel.empty(), udf.out.find(c.udfLabel.empty() ? "label=" : c.udfLabel) != std::string::npos)
        << udf.out;
    const std::string joliet = RunTool("isoinfo", {"-J", "-j", "iso8859-1", "-l", "-i", image});
    EXPECT_NE(std::string::npos, joliet.find("Directory listing of /Trip/")) << joliet;
    EXPECT_TRUE(Logged("The burn is complete."));
    settings->Release();
    fs::remove(image);
  }
  EXPECT_EQ("Writing the image file", lines_.front());
}

TEST_F(BurnSequenceTest, DiscBurnEqualsTheImage) {
  CKREVolumeConfig* settings = DataProject({{"a.jpg", L"\\A\\a.jpg"}, {"b.jpg", L"\\A\\B\\b.jpg"}});
  SKREError imageError;
  RunBurn(engine_, *settings, nullptr, kRecordingTime, imageError);
  SKREError error;
  CKREBurner* burner = CKREBurner::Open(error, engine_, "stdio:" + (folder_ / "disc.iso").string());
  ASSERT_NE(nullptr, burner);
  RunBurn(engine_, *settings, burner, kRecordingTime, error);
  burner->Release();
  EXPECT_FALSE(error.Failed()) << error.sdkErrorText;
  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "out.iso"), kelvo::test::ReadFileBytes(folder_ / "disc.iso"));
  EXPECT_TRUE(Logged("Burning the disc"));
  const std::string listing = RunTool("isoinfo", {"-J", "-l", "-i", (folder_ / "disc.iso").string()});
  EXPECT_NE(std::string::npos, listing.find(" Jan  1 2026 [")) << listing;  // the recording time given
  settings->Release();
}

TEST_F(BurnSequenceTest, AFileGoneSinceTheProjectWasReadFailsTheBurn) {
  CKREVolumeConfig* settings = DataProject({{"a.jpg", L"\\a.jpg"}, {"b.jpg", L"\\b.jpg"}});
  fs::remove(folder_ / "a.jpg");
  SKREError error;
  RunBurn(engine_, *settings, nullptr, kRecordingTime, error);
  EXPECT_TRUE(error.Failed());
  EXPECT_FALSE(fs::exists(folder_ / "out.iso"));
  // The entry after the gone file finds the failure: nothing more is added, built or written.
  const std::vector<std::string> expected = {"Writing the image file", "  Making the volume",
                                             "    The operation failed:", "      HRESULT: No such file or directory",
                                             "  Image file: " + (folder_ / "out.iso").string(), "The burn failed."};
  EXPECT_EQ(expected, lines_);
  settings->Release();
}

}  // namespace
