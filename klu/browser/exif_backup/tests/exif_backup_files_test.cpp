// SPDX-License-Identifier: GPL-3.0-or-later
// The metadata backup beside a photo, written and read back through the support library: the
// blocks the reference tool lists come back exactly after they were stripped, the backup is
// hidden, and a photo whose path leaves no room for the suffix gets no backup at all.
#include "klu/browser/exif_backup/exif_backup_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "kba/runtime.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

// The metadata blocks the reference tool finds, every tag with its group, without the file
// system's and the derived ones.
std::string Blocks(const fs::path& photo) {
  const auto listed = RunProgram("/usr/bin/exiftool", {"-a", "-G1", "-s", "-sort", "-x", "System:all", "-x", "File:all",
                                                       "-x", "Composite:all", "-x", "ExifTool:all", photo.string()});
  EXPECT_EQ(listed.exit_code, 0) << listed.err;
  return listed.out;
}

class ExifBackupFiles : public testing::Test {
 protected:
  void SetUp() override { KbaInit(); }
  void TearDown() override { KbaDone(); }

  fs::path TaggedPhoto(const fs::path& path) {
    fs::create_directories(path.parent_path());
    EXPECT_EQ(RunProgram("/usr/bin/convert", {"-size", "64x48", "gradient:red-blue", path.string()}).exit_code, 0);
    const auto tagged = RunProgram(
        "/usr/bin/exiftool", {"-q", "-overwrite_original", "-Model=Kelvo Test", "-DateTimeOriginal=2024:05:01 10:00:00",
                              "-IPTC:Keywords=harbour", "-XMP-dc:Title=Boats at dusk", "-Comment=kept", path.string()});
    EXPECT_EQ(tagged.exit_code, 0) << tagged.err;
    return path;
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("exif_backup");
};

TEST_F(ExifBackupFiles, RestoreGivesBackExactlyTheBlocksBackedUp) {
  const fs::path photo = TaggedPhoto(dir_ / "IMG_0001.JPG");
  const std::wstring path = kp::Utf8ToWide(photo.string());
  const std::string before = Blocks(photo);
  ASSERT_NE(before.find("[IPTC]"), std::string::npos) << before;
  ASSERT_NE(before.find("[XMP-dc]"), std::string::npos) << before;
  ASSERT_TRUE(BackUpExif(path));
  const fs::path backup = dir_ / "IMG_0001.JPG.exifbak";
  ASSERT_TRUE(fs::exists(backup));
  EXPECT_TRUE(GetFileAttributesW(kp::Utf8ToWide(backup.string()).c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_TRUE(HasExifBackup(path));

  ASSERT_EQ(RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-all=", photo.string()}).exit_code, 0);
  ASSERT_NE(Blocks(photo), before);
  ASSERT_TRUE(RestoreExif(path, true));
  EXPECT_EQ(Blocks(photo), before);

  // A second backup replaces the first, also when that one was made read-only.
  ASSERT_EQ(RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-Model=Changed", photo.string()}).exit_code, 0);
  SetFileAttributesW(kp::Utf8ToWide(backup.string()).c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN);
  const std::string changed = Blocks(photo);
  ASSERT_TRUE(BackUpExif(path));
  ASSERT_EQ(RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-all=", photo.string()}).exit_code, 0);
  ASSERT_TRUE(RestoreExif(path, true));
  EXPECT_EQ(Blocks(photo), changed);
}

// The backup's name must fit 259 characters: a path one character longer than that allows
// fails, never writing a cut-short name.
TEST_F(ExifBackupFiles, BackupNameLongerThanTheLimitFails) {
  const std::string suffix = ".exifbak";
  for (const size_t length : {259 - suffix.size(), 260 - suffix.size()}) {
    SCOPED_TRACE(length);
    std::string folder = (dir_ / std::to_string(length)).string() + "/";
    folder += std::string(100, 'f') + "/";
    const size_t nameLength = length - folder.size();
    const fs::path photo = TaggedPhoto(fs::path(folder) / (std::string(nameLength - 4, 'p') + ".jpg"));
    ASSERT_EQ(photo.string().size(), length);
    const std::wstring path = kp::Utf8ToWide(photo.string());
    std::wstring name;
    const bool fits = length + suffix.size() <= 259;
    EXPECT_EQ(ExifBackupName(path, name), fits);
    EXPECT_EQ(BackUpExif(path), fits);
    size_t backups = 0;
    for (const auto& entry : fs::directory_iterator(photo.parent_path())) backups += entry.path() != photo;
    EXPECT_EQ(backups, fits ? 1u : 0u) << "no backup under a cut-short name";
    if (fits) EXPECT_TRUE(fs::exists(photo.string() + suffix));
  }
}

}  // namespace
