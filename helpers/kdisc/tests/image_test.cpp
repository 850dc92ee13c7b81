// SPDX-License-Identifier: GPL-3.0-or-later
// Data volumes written into image files and read back by isoinfo and xorriso; the error
// record's log lines through the engine's notifications.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/burn_error.h"
#include "helpers/kdisc/volume.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "helpers/kdisc/tests/kdisc_test_support.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kdisc_test::RunTool;

// What the engine told: its log lines and the last progress.
struct Told {
  // Kept without a lock, as these tests never call Start. A test that runs the engine's thread
  // needs a locked record.
  std::vector<std::string> lines;
  SKREProgress progress{};
};

// Log lines add up in order, while each progress replaces the one before, so after a burn the
// final counts remain.
int Record(int code, const void* data, void* user) {
  auto* told = static_cast<Told*>(user);
  if (code == kNotifyLogLine) told->lines.push_back(static_cast<const SKRELogLine*>(data)->text);
  if (code == kNotifyProgress) told->progress = *static_cast<const SKREProgress*>(data);
  return 0;
}

class ImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("kdisc_image");
    engine_ = new CKRE(Record, &told_);
  }
  void TearDown() override {
    engine_->Release();
    fs::remove_all(folder_);
  }
  // Writes a source file into the test's folder and returns its path in the wide form that Add
  // takes.
  std::wstring Source(const std::string& name, const std::string& bytes) {
    kelvo::test::WriteFileBytes(folder_ / name, bytes);
    return kp::Utf8ToWide((folder_ / name).string());
  }

  fs::path folder_;
  Told told_;
  CKRE* engine_ = nullptr;
};

TEST_F(ImageTest, JolietImageHoldsTheFilesAtTheirPlaces) {
  SKREError error;
  auto* volume = new CKREVolume_DataJoliet(engine_, L"HOLIDAY", error);
  volume->SetRecordingTime(1767225600);  // 2026-01-01 00:00:00 UTC
  // The byte texts differ in length for a reason: "second!" is the only one of 7 bytes, which lets
  // the listing check below tell b.jpg by its size.
  const struct {
    std::string source, bytes;
    std::wstring discPath;
  } files[] = {
      {"a.jpg", "first", L"\\A\\a.jpg"},
      {"b.jpg", "second!", L"\\A\\B\\b.jpg"},
      {"c.jpg", "third", L"\\A\\c.jpg"},
      {"d.jpg", "fourth", L"\\a\\d.jpg"},  // folders differing in case are two folders
      {"e.jpg", "fifth", L"\\Fot\x00F6 \x65E5\x672C.jpg"},
      {"f.jpg", "none", L"nowhere"},  // no place on the disc: left out
  };
  for (const auto& f : files) {
    volume->Add(error, Source(f.source, f.bytes), f.discPath);
    // Checked after each file, so that a failure names the file that caused it. The entry without
    // a place on the disc must not count as a failure either.
    ASSERT_FALSE(error.Report(engine_)) << kp::WideToUtf8(f.discPath) << ": " << error.sdkErrorText;
  }
  volume->Build(error);
  const fs::path image = folder_ / "disc.iso";
  volume->WriteImage(error, kp::Utf8ToWide(image.string()));
  EXPECT_FALSE(error.Report(engine_)) << error.sdkErrorText;
  volume->Release();

  // Progress is counted in bytes of the image, so the total equals the file's size and a complete
  // run ends with done equal to total.
  EXPECT_EQ(fs::file_size(image), told_.progress.total);
  EXPECT_EQ(told_.progress.total, told_.progress.done);
  const std::string descriptor = RunTool("isoinfo", {"-d", "-i", image.string()});
  EXPECT_NE(std::string::npos, descriptor.find("Volume id: HOLIDAY")) << descriptor;
  EXPECT_NE(std::string::npos, descriptor.find("Application id: KLU13")) << descriptor;
  EXPECT_NE(std::string::npos, descriptor.find("Publisher id: KELVO LUMIVA 13")) << descriptor;
  EXPECT_NE(std::string::npos, descriptor.find("Joliet with UCS level 3")) << descriptor;

  const std::string listing =
      RunTool("xorriso", {"-indev", image.string(), "-find", "/", "-exec", "lsdl", "--"});
  // The names are compared as UTF-8: the ö given above as the wide character 00F6 appears here as
  // the bytes C3 B6.
  for (const std::string path : {"'/A'", "'/A/B'", "'/a'", "'/A/a.jpg'", "'/A/B/b.jpg'", "'/A/c.jpg'",
                                 "'/a/d.jpg'", "'/Fot\xC3\xB6 \xE6\x97\xA5\xE6\x9C\xAC.jpg'"}) {
    // The space before and the line end after the quoted path make it match as a whole: " '/A'"
    // with its line end is not found in the line of '/A/B'.
    EXPECT_NE(std::string::npos, listing.find(" " + path + "\n")) << path << "\n" << listing;
  }
  EXPECT_EQ(std::string::npos, listing.find("nowhere")) << listing;
  const std::string joliet = RunTool("isoinfo", {"-J", "-j", "iso8859-1", "-l", "-i", image.string()});
  EXPECT_NE(std::string::npos, joliet.find("Directory listing of /A/B/")) << joliet;
  // The 7 is the size of b.jpg and the date comes from SetRecordingTime, not from the source file
  // written a moment ago.
  EXPECT_NE(std::string::npos, joliet.find(" 7 Jan  1 2026 [")) << joliet;  // the recording time
  EXPECT_NE(std::string::npos, joliet.find("]  b.jpg;1 \n")) << joliet;
  EXPECT_NE(std::string::npos, joliet.find("]  Fot\xF6 ")) << joliet;  // Latin-1 is isoinfo's widest display
}

TEST_F(ImageTest, MissingSourceAndUnwritableImageFailTheBurn) {
  // The missing source gets a record of its own. The image is then tried with a fresh one, so its
  // failure cannot be the earlier one still standing.
  SKREError missing;
  auto* volume = new CKREVolume_DataJoliet(engine_, L"X", missing);
  volume->Add(missing, kp::Utf8ToWide((folder_ / "gone.jpg").string()), L"\\gone.jpg");
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), missing.result);

  SKREError unwritable;
  volume->Build(unwritable);
  // The folder "no" does not exist, so the image file cannot be created and the error is again a
  // file that was not found.
  volume->WriteImage(unwritable, kp::Utf8ToWide((folder_ / "no" / "disc.iso").string()));
  EXPECT_TRUE(unwritable.Report(engine_));
  EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), unwritable.result);
  volume->Release();
}

TEST_F(ImageTest, CancelStopsTheImageAndLeavesTheFile) {
  SKREError error;
  auto* volume = new CKREVolume_DataJoliet(engine_, L"X", error);
  volume->Add(error, Source("big.bin", std::string(1 << 20, 'x')), L"\\big.bin");
  volume->Build(error);
  // Cancelled before the writing starts, so the outcome does not depend on timing: the image file
  // is there, but done is still zero.
  engine_->Cancel();
  const fs::path image = folder_ / "cancelled.iso";
  volume->WriteImage(error, kp::Utf8ToWide(image.string()));
  volume->Release();
  EXPECT_EQ(E_ABORT, error.result);
  EXPECT_TRUE(fs::exists(image));
  EXPECT_EQ(0u, told_.progress.done);
}

// Report returns true on both calls but writes its lines on the first one only. The heading is
// followed by one indented line for each part that is set: the result, the disc-writing error with
// its name and text, and the system error.
TEST_F(ImageTest, AFailureReachesTheLogOnceWithItsParts) {
  SKREError error;
  error.result = E_INVALIDARG;
  error.sdkError = 7;
  std::snprintf(error.sdkErrorText, sizeof error.sdkErrorText, "drive in use");
  error.systemError = ERROR_FILE_NOT_FOUND;
  EXPECT_TRUE(error.Report(engine_));
  EXPECT_TRUE(error.Report(engine_));
  const std::vector<std::string> expected = {"The operation failed:", "  HRESULT: Invalid argument",
                                             "  StarBurn: EN_SCSI_DEVICE_BUSY - drive in use",
                                             "  System: No such file or directory"};
  EXPECT_EQ(expected, told_.lines);
}

TEST_F(ImageTest, CancelCountsAsAbortedOperation) {
  SKREError error;
  EXPECT_FALSE(error.Report(engine_));
  engine_->Cancel();
  // Without an engine Report cannot see the cancel, so the record still counts as free of errors.
  // The next call has the engine, turns the cancel into E_ABORT and logs it.
  EXPECT_TRUE(error.Report(nullptr) == false);
  EXPECT_TRUE(error.Report(engine_));
  EXPECT_EQ(E_ABORT, error.result);
  // Just the heading and the result: the disc-writing and system parts are not set and give no
  // lines.
  ASSERT_EQ(2u, told_.lines.size());
  EXPECT_EQ("  HRESULT: Operation canceled", told_.lines[1]);
}

// Numbers without a name of their own give EN_UNKNOWN, not null. That holds for 13 and 21, which
// are lower than the named 35 and 38, as well as for 39 just after them.
TEST(SdkErrorNames, KnownAndUnknownNumbers) {
  const struct {
    uint32_t number;
    const char* name;
  } cases[] = {{0, "EN_SUCCESS"},  {13, "EN_UNKNOWN"}, {21, "EN_UNKNOWN"},
               {35, "EN_DEVICE_SHARING_VIOLATION"}, {38, "EN_INVALID_FIELD_IN_CDB"}, {39, "EN_UNKNOWN"}};
  for (const auto& c : cases) EXPECT_STREQ(c.name, SdkErrorName(c.number)) << c.number;
}

}  // namespace
