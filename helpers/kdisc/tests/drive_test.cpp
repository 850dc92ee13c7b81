// SPDX-License-Identifier: GPL-3.0-or-later
// Burns onto the disc-writing layer's "stdio:" drive on a file: the written file equals the
// image file of the same volume byte for byte, the fill of the buffer in front of the drive
// told while it writes; a volume of the image writer program is burnt from a private image
// file (udfinfo and 7z read the disc); a drive held by this program is not shared.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "helpers/kdisc/burn_engine.h"
#include "helpers/kdisc/burner.h"
#include "helpers/kdisc/udf_volume.h"
#include "helpers/kdisc/volume.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// The last progress and every buffer fill the engine was told.
struct Counts {
  SKREProgress progress{};
  std::vector<SKREProgress> buffer;
};

int RecordCounts(int code, const void* data, void* user) {
  auto& counts = *static_cast<Counts*>(user);
  if (code == kNotifyProgress) counts.progress = *static_cast<const SKREProgress*>(data);
  if (code == kNotifyBuffer) counts.buffer.push_back(*static_cast<const SKREProgress*>(data));
  return 0;
}

class DriveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("kdisc_drive");
    engine_ = new CKRE(RecordCounts, &counts_);
    kelvo::test::WriteFileBytes(folder_ / "photo.jpg", std::string(300000, 'p'));
  }
  void TearDown() override {
    engine_->Release();
    fs::remove_all(folder_);
  }
  // A finished data volume of the test's files at a fixed recording time.
  CKREVolume_DataJoliet* Volume(SKREError& error, const char* file = "photo.jpg") {
    auto* volume = new CKREVolume_DataJoliet(engine_, L"PSEUDO", error);
    volume->SetRecordingTime(1767225600);
    volume->Add(error, kp::Utf8ToWide((folder_ / file).string()), L"\\Photos\\photo.jpg");
    volume->Build(error);
    return volume;
  }
  std::string Address(const char* name) const { return "stdio:" + (folder_ / name).string(); }

  fs::path folder_;
  Counts counts_;
  CKRE* engine_ = nullptr;
};

TEST_F(DriveTest, BurnEqualsTheImageFile) {
  SKREError imageError;
  CKREVolume* forImage = Volume(imageError);
  forImage->WriteImage(imageError, kp::Utf8ToWide((folder_ / "image.iso").string()));
  ASSERT_FALSE(imageError.Report(engine_)) << imageError.sdkErrorText;
  forImage->Release();

  SKREError error;
  CKREBurner* burner = CKREBurner::Open(error, engine_, Address("disc.iso"));
  ASSERT_NE(nullptr, burner) << error.sdkErrorText;
  CKREVolume* forDisc = Volume(error);
  EXPECT_TRUE(burner->Write(error, *forDisc)) << error.sdkErrorText;
  forDisc->Release();
  burner->Release();

  EXPECT_EQ(kelvo::test::ReadFileBytes(folder_ / "image.iso"), kelvo::test::ReadFileBytes(folder_ / "disc.iso"));
  EXPECT_EQ(fs::file_size(folder_ / "image.iso"), counts_.progress.total);
  EXPECT_EQ(counts_.progress.total, counts_.progress.done);
}

TEST_F(DriveTest, TheBufferInFrontOfTheDriveIsToldWhileItWrites) {
  std::string photo(48 << 20, '\0');
  for (size_t i = 0; i < photo.size(); ++i) photo[i] = static_cast<char>(i * 2654435761u >> 24);
  kelvo::test::WriteFileBytes(folder_ / "large.jpg", photo);
  SKREError error;
  CKREBurner* burner = CKREBurner::Open(error, engine_, Address("disc.iso"));
  ASSERT_NE(nullptr, burner) << error.sdkErrorText;
  CKREVolume* volume = Volume(error, "large.jpg");
  EXPECT_TRUE(burner->Write(error, *volume)) << error.sdkErrorText;
  volume->Release();
  burner->Release();
  // The stdio drive has no buffer of its own: the write's buffer of 4 MiB is told.
  ASSERT_FALSE(counts_.buffer.empty());
  uint64_t fullest = 0;
  for (const SKREProgress& fill : counts_.buffer) {
    EXPECT_EQ(4u << 20, fill.total);
    EXPECT_LE(fill.done, fill.total);
    fullest = std::max(fullest, fill.done);
  }
  EXPECT_GT(fullest, 0u);
}

TEST_F(DriveTest, AnOpenDriveIsNotShared) {
  SKREError first, second;
  CKREBurner* holder = CKREBurner::Open(first, engine_, Address("busy.iso"));
  ASSERT_NE(nullptr, holder) << first.sdkErrorText;
  EXPECT_EQ(nullptr, CKREBurner::Open(second, engine_, Address("busy.iso")));
  EXPECT_EQ(7u, second.sdkError);
  holder->Release();
}

TEST_F(DriveTest, AVolumeOfTheImageWriterIsBurntThroughAPrivateImage) {
  SKREError error;
  CKREBurner* burner = CKREBurner::Open(error, engine_, Address("udf.iso"));
  ASSERT_NE(nullptr, burner);
  auto* volume = new CKREVolume_DataUDF(engine_, L"WIDE");
  const std::wstring name = std::wstring(70, L'w') + L".jpg";
  volume->Add(error, kp::Utf8ToWide((folder_ / "photo.jpg").string()), L"\\Photos\\" + name);
  volume->Build(error);
  EXPECT_TRUE(burner->Write(error, *volume)) << error.sdkErrorText;
  volume->Release();
  burner->Release();
  const std::string disc = (folder_ / "udf.iso").string();
  const auto udf = kelvo::test::RunProgram("/usr/bin/udfinfo", {disc});
  EXPECT_NE(std::string::npos, udf.out.find("label=WIDE")) << udf.out << udf.err;
  const auto listing = kelvo::test::RunProgram("/usr/bin/7z", {"l", "-tudf", disc});
  EXPECT_NE(std::string::npos, listing.out.find("Photos/" + kp::WideToUtf8(name))) << listing.out;
  EXPECT_EQ(counts_.progress.total, counts_.progress.done);
  for (const auto& entry : fs::directory_iterator(fs::temp_directory_path())) {
    EXPECT_NE(0u, entry.path().filename().string().rfind("kdisc_volume_", 0)) << "left behind: " << entry.path();
  }
}

TEST_F(DriveTest, VolumeWithoutTreeIsUnexpected) {
  SKREError error;
  CKREBurner* burner = CKREBurner::Open(error, engine_, Address("udf.iso"));
  ASSERT_NE(nullptr, burner);
  auto* volume = new CKREVolume_DataUDF(engine_, L"X");
  EXPECT_FALSE(burner->Write(error, *volume));
  EXPECT_EQ(E_UNEXPECTED, error.result);
  volume->Release();
  burner->Release();
}

}  // namespace
