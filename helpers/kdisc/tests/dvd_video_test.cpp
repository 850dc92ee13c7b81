// SPDX-License-Identifier: GPL-3.0-or-later
// DVD-Video volumes from a tiny VIDEO_TS folder made by ffmpeg and dvdauthor, written into
// image files and onto the stdio drive, read back by lsdvd and isoinfo.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/burner.h"
#include "helpers/kdisc/dvd_video_volume.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "helpers/kdisc/tests/kdisc_test_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kdisc_test::RunTool;

// The environment for dvdauthor, which reads the video format from it; it matches the pal-dvd
// target given to ffmpeg.
const std::map<std::string, std::string> kPal = {{"VIDEO_FORMAT", "PAL"}};

// Each test gets its own one-second film, authored as a DVD-Video folder under "disc". ffmpeg and
// dvdauthor have to be installed for it.
class DvdVideoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("kdisc_dvd");
    const std::string movie = (folder_ / "movie.mpg").string(), disc = (folder_ / "disc").string();
    // The test picture has PAL's size and rate, 720x576 at 25 frames a second. "-t 1" ends it
    // after one second, which is the 1.000 that lsdvd is later expected to report.
    RunTool("ffmpeg", {"-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=720x576:rate=25", "-f", "lavfi",
                       "-i", "anullsrc=r=48000", "-t", "1", "-target", "pal-dvd", movie});
    // The order of the two runs matters: the first writes the title set, and the second, with -T,
    // writes the disc's table of contents from the title sets it finds.
    RunTool("dvdauthor", {"-o", disc, "-t", movie}, kPal);
    RunTool("dvdauthor", {"-o", disc, "-T"}, kPal);
    // No callback is given: these tests judge by the error record and the written files.
    engine_ = new CKRE(nullptr, nullptr);
  }
  void TearDown() override {
    engine_->Release();
    fs::remove_all(folder_);
  }

  fs::path folder_;
  CKRE* engine_ = nullptr;
};

TEST_F(DvdVideoTest, ImageIsAVideoDisc) {
  // The folder is given once as "disc" and once as "disc/"; both have to lead to the same volume.
  for (const std::string ending : {"", "/"}) {
    SKREError error;
    auto* volume = new CKREVolume_DVDVideo(engine_, L"FILM");
    volume->Add(error, kp::Utf8ToWide((folder_ / "disc").string() + ending));
    volume->Build(error);
    const fs::path image = folder_ / "film.iso";
    volume->WriteImage(error, kp::Utf8ToWide(image.string()));
    // Add, Build and WriteImage share one record, so a failure in an earlier step still shows in
    // this single check.
    EXPECT_FALSE(error.Report(engine_)) << error.sdkErrorText;
    volume->Release();

    // libdvdread's banner comes before the document on standard output.
    const std::string listing = RunTool("lsdvd", {"-Ox", image.string()});
    EXPECT_NE(std::string::npos, listing.find("<title>FILM</title>")) << listing;
    EXPECT_NE(std::string::npos, listing.find("<length>1.000</length>")) << listing;
    const std::string descriptor = RunTool("isoinfo", {"-d", "-i", image.string()});
    EXPECT_NE(std::string::npos, descriptor.find("Application id: KLU13")) << descriptor;
    // Removed so that the second round cannot pass by reading the first round's image.
    fs::remove(image);
  }
}

TEST_F(DvdVideoTest, BurntOntoTheStdioDriveItIsAVideoDisc) {
  SKREError error;
  // The drive is a file in the test's folder, so the burnt disc can be read back like an image.
  CKREBurner* burner = CKREBurner::Open(error, engine_, "stdio:" + (folder_ / "burnt.iso").string());
  ASSERT_NE(nullptr, burner) << error.sdkErrorText;
  auto* volume = new CKREVolume_DVDVideo(engine_, L"FILM");
  volume->Add(error, kp::Utf8ToWide((folder_ / "disc").string()));
  volume->Build(error);
  // Write takes the built volume directly, with no WriteImage call before it. The checks that
  // follow are the title and length checks of the image test.
  EXPECT_TRUE(burner->Write(error, *volume)) << error.sdkErrorText;
  volume->Release();
  burner->Release();
  const std::string listing = RunTool("lsdvd", {"-Ox", (folder_ / "burnt.iso").string()});
  EXPECT_NE(std::string::npos, listing.find("<title>FILM</title>")) << listing;
  EXPECT_NE(std::string::npos, listing.find("<length>1.000</length>")) << listing;
}

TEST_F(DvdVideoTest, FolderWithoutVideoFilesFails) {
  SKREError error;
  auto* volume = new CKREVolume_DVDVideo(engine_, L"FILM");
  // The test's top folder holds movie.mpg and "disc", but no video files at the place where the
  // volume looks for them. Add itself records the failure.
  volume->Add(error, kp::Utf8ToWide(folder_.string()));
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), error.result);
  // Both steps are called with the failed record on purpose: they must leave no image file behind.
  volume->Build(error);
  volume->WriteImage(error, kp::Utf8ToWide((folder_ / "none.iso").string()));
  EXPECT_FALSE(fs::exists(folder_ / "none.iso"));
  volume->Release();
}

}  // namespace
