// SPDX-License-Identifier: GPL-3.0-or-later
// File saves of images without pixels: the XMP side-car of camera RAW files, the metadata-only
// rewrite of other files, and the side-car of a DNG file whose side-cars are not used.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "kba/kba_error.h"
#include "kba/kim/image_object.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_saving.h"
#include "kba/kim_settings.h"
#include "kba/metadata/xmp_packet.h"
#include "kba/runtime/last_error.h"
#include "image_test_support.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

namespace {

// Saves pixel-less images over existing files and checks where the metadata ends up. Helpers build
// the image and a real target file, then read the results back through exiftool or the library's
// own loader. The outcome depends on the format id and on two global settings, one for reading
// Adobe XMP and one for DNG side-cars, which the fixture restores after each test.
constexpr char kDublinCore[] = "http://purl.org/dc/elements/1.1/";

// An image without pixels whose XMP record holds a title, as a metadata edit makes it.
HIMAGE MetadataOnlyImage(const std::string& title) {
  const HIMAGE image = KIMCreateEmptyImage();
  std::unique_ptr<KimXMPData> xmp = KimXMPData::Create(nullptr, 0);
  EXPECT_TRUE(xmp && xmp->SetLangAlt(kDublinCore, "title", title));
  // Ownership of the record passes to the image. The lock is a temporary that ends with this
  // statement, so the image is returned unlocked.
  KimImageLock(image, kKimLockWrite)->xmp_data = xmp.release();
  return image;
}

// The title as the reference tool reads it from a file.
std::string ToolTitle(const fs::path& file) {
  // With -s3 the tool prints the bare value and a line break, which is why the expected titles end
  // in "\n".
  const kelvo::test::RunResult result = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s3", "-XMP-dc:Title", file.string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return result.out;
}

tagKbaFormatInfo Settings(UINT format_id) {
  tagKbaFormatInfo settings{};
  settings.format_id = format_id;
  settings.compression = 1;
  return settings;
}

// A real image file of the format, written from a pattern image.
void WriteImageFile(const fs::path& path, UINT format_id) {
  const KimImageRef image(KIMCreateImage(16, 8, 24));
  kim_test::FillPattern(image.Get(), 3);
  const tagKbaFormatInfo settings = Settings(format_id);
  // A failed ASSERT leaves this helper but not the test that called it, so callers go on and must
  // notice a missing file themselves.
  ASSERT_EQ(KimSaveImageToFileW(path.wstring().c_str(), image.Get(), &settings, nullptr, nullptr, nullptr), 1);
}

// A failed load gives an empty vector. Two failed loads would compare equal, so a caller must
// first check that the pixels it compares against are not empty.
std::vector<BYTE> PixelsOf(const fs::path& path) {
  const KimImageRef image(KimLoadImageFromFileW(path.wstring().c_str(), 0, 0, KIMLOAD_PIXELS, nullptr, nullptr, nullptr));
  return image ? kim_test::PixelBytes(image.Get()) : std::vector<BYTE>();
}

class MetadataSaving : public StartedLibrary {
 protected:
  void TearDown() override {
    // These settings are global to the process; without this, a value set in one test would carry
    // over into the next.
    KimSetReadFromAdobeXMP(read_from_xmp_);
    KimSetUseForDNGSidecarXMP(dng_side_files_);
    StartedLibrary::TearDown();
  }

  int Save(const fs::path& path, HIMAGE image, UINT format_id) {
    const tagKbaFormatInfo settings = Settings(format_id);
    return KimSaveImageToFileW(path.wstring().c_str(), image, &settings, nullptr, nullptr, nullptr);
  }

  fs::path dir_ = kelvo::test::MakeTempDir("metadata-saving");
  // These initialisers run while the fixture is constructed, before a test body changes the
  // settings, so they hold the values to restore.
  int read_from_xmp_ = KimGetReadFromAdobeXMP();
  int dng_side_files_ = KimGetUseForDNGSidecarXMP();
};

TEST_F(MetadataSaving, CameraRawFilesGetOnlyTheirSideCarAndANewWriteTime) {
  struct Case {
    const char* name;
    UINT format_id;
    int dng_side_files;
  } const cases[] = {{"photo.cr2", kKimFormatRAW, 0}, {"photo.dng", kKimFormatDNG, 1}};
  KimSetReadFromAdobeXMP(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KimSetUseForDNGSidecarXMP(c.dng_side_files);
    const fs::path raw = dir_ / c.name;
    WriteFileBytes(raw, "camera data");
    // Moving the time back an hour makes the later comparison independent of how finely the file
    // system records times.
    const auto old_time = fs::last_write_time(raw) - std::chrono::hours(1);
    fs::last_write_time(raw, old_time);
    const KimImageRef image(MetadataOnlyImage(c.name));

    EXPECT_EQ(Save(raw, image.Get(), c.format_id), 1);
    // The content is plain text, not a real RAW image, so the save has to succeed without parsing
    // or rewriting it.
    EXPECT_EQ(ReadFileBytes(raw), "camera data");
    EXPECT_GT(fs::last_write_time(raw), old_time);
    // replace_extension changes the path it is called on, hence the copy. Both cases lead to
    // photo.xmp, so the second save meets the side-car of the first; the title is the case's own
    // name, which shows that photo.dng really replaced the title photo.cr2.
    const fs::path side_car = fs::path(raw).replace_extension(".xmp");
    EXPECT_EQ(ToolTitle(side_car), std::string(c.name) + "\n");
  }
}

TEST_F(MetadataSaving, CameraRawFileWithoutXmpRecordIsLeftAlone) {
  KimSetReadFromAdobeXMP(1);
  const fs::path raw = dir_ / "plain.cr2";
  WriteFileBytes(raw, "camera data");
  const KimImageRef image(KIMCreateEmptyImage());
  // Having no XMP record is not an error: the save reports success and creates no side-car.
  EXPECT_EQ(Save(raw, image.Get(), kKimFormatRAW), 1);
  EXPECT_FALSE(fs::exists(dir_ / "plain.xmp"));
  EXPECT_EQ(ReadFileBytes(raw), "camera data");
}

// A side-car that cannot be written fails the save with a write error, whether a folder holds
// its name or the RAW file's folder is gone, and the RAW file keeps its bytes and its time.
TEST_F(MetadataSaving, CameraRawSaveFailsWhenItsSideCarCannotBeWritten) {
  KimSetReadFromAdobeXMP(1);
  const fs::path raw = dir_ / "photo.cr2";
  WriteFileBytes(raw, "camera data");
  const auto old_time = fs::last_write_time(raw) - std::chrono::hours(1);
  fs::last_write_time(raw, old_time);
  fs::create_directory(dir_ / "photo.xmp");
  const KimImageRef image(MetadataOnlyImage("Unwritten"));
  for (const fs::path& target : {raw, dir_ / "gone" / "photo.cr2"}) {
    SCOPED_TRACE(target.string());
    // Cleared in each round, so that the error left by the first target cannot pass for the second
    // one's.
    KbaSetLastError(0);
    EXPECT_EQ(Save(target, image.Get(), kKimFormatRAW), 0);
    EXPECT_EQ(KbaGetLastError(), kKbaWriteError);
  }
  EXPECT_EQ(ReadFileBytes(raw), "camera data");
  EXPECT_EQ(fs::last_write_time(raw), old_time);
  EXPECT_TRUE(fs::is_directory(dir_ / "photo.xmp"));
  // The save must not create the missing folder to make room for the side-car.
  EXPECT_FALSE(fs::exists(dir_ / "gone"));
}

TEST_F(MetadataSaving, OtherFilesKeepTheirPixelsAndTakeTheMetadata) {
  const fs::path jpeg = dir_ / "photo.jpg";
  WriteImageFile(jpeg, kKimFormatJPEG);
  // Taken before the save, which rewrites the same file. JPEG is lossy, so identical decoded
  // pixels afterwards speak against the image having been encoded anew.
  const std::vector<BYTE> pixels = PixelsOf(jpeg);
  ASSERT_FALSE(pixels.empty());
  const KimImageRef image(MetadataOnlyImage("Harbour at dawn"));

  EXPECT_EQ(Save(jpeg, image.Get(), kKimFormatJPEG), 1);
  EXPECT_EQ(ToolTitle(jpeg), "Harbour at dawn\n");
  EXPECT_EQ(PixelsOf(jpeg), pixels);
}

TEST_F(MetadataSaving, DngFileWhoseSideCarsAreNotUsedLosesItsSideCar) {
  KimSetReadFromAdobeXMP(1);
  KimSetUseForDNGSidecarXMP(0);
  const fs::path tiff = dir_ / "negative.tif";
  WriteImageFile(tiff, kKimFormatTIFF);
  const fs::path dng = dir_ / "negative.dng";
  // DNG is based on TIFF, so a TIFF file under a .dng name is a container into which the metadata
  // can be written.
  fs::rename(tiff, dng);
  WriteFileBytes(dir_ / "negative.xmp", "<x:xmpmeta xmlns:x='adobe:ns:meta/'/>");
  const KimImageRef image(MetadataOnlyImage("Negative"));

  EXPECT_EQ(Save(dng, image.Get(), kKimFormatDNG), 1);
  // The old side-car is gone and the title is now read from the DNG itself, so the metadata has
  // moved into the file.
  EXPECT_FALSE(fs::exists(dir_ / "negative.xmp"));
  EXPECT_EQ(ToolTitle(dng), "Negative\n");
}

TEST_F(MetadataSaving, MetadataOnlySaveFailsWithoutAnEarlierFileOrAWayToRewriteIt) {
  // With this setting off, a RAW file gets no side-car, so the save of photo.cr2 below fails where
  // the same kind of save succeeds with the setting on.
  KimSetReadFromAdobeXMP(0);
  const KimImageRef image(MetadataOnlyImage("Title"));
  EXPECT_EQ(Save(dir_ / "missing.jpg", image.Get(), kKimFormatJPEG), 0);
  EXPECT_FALSE(fs::exists(dir_ / "missing.jpg"));

  const fs::path raw = dir_ / "photo.cr2";
  WriteFileBytes(raw, "camera data");
  EXPECT_EQ(Save(raw, image.Get(), kKimFormatRAW), 0);
  EXPECT_EQ(ReadFileBytes(raw), "camera data");
  // The one entry is photo.cr2; a side-car, a missing.jpg or a leftover temporary file would raise
  // the count.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
}

}  // namespace
