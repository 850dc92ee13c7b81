// SPDX-License-Identifier: GPL-3.0-or-later
#include "kdrk/develop/photo_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "kba/kim_formats.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_info.h"
#include "kba/kim_loading.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace kdrk {
namespace {

namespace fs = std::filesystem;

// Checks how develop settings are packed into a zip archive and stored beside a photo. Each test
// works in a fresh temporary folder on a copy of a DNG, saves parameter sets as settings files and
// hands their paths to StoreSettingsInPhoto or BuildSettingsArchive. The outcome is then read back
// in two ways: through the library, as Item and LoadFromPhoto do, and through outside programs
// that know nothing of this code. Stamp tells whether a side file was written at all, which a
// comparison of contents could not show.
fs::path Chart() { return kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng"; }

// The item's bytes as the photo's metadata reads them now, or nothing.
std::optional<std::string> Item(const fs::path& photo, uint32_t id) {
  const std::wstring path = photo.wstring();
  const KimImageRef image(KimLoadImageFromFileW(path.c_str(), 0, KIMGetFormatFileNDAW(path.c_str()), 0x100193,
                                                nullptr, nullptr, nullptr));
  if (!image) return std::nullopt;
  InfoItemDetails details{};
  details.id = id;
  // The first call has no buffer and only asks for the size; the second fills a buffer of that
  // size. An item of zero bytes counts as missing, so callers can test for absence with
  // has_value().
  if (!KimInfoGetDataValue(image.Get(), nullptr, &details) || details.size == 0) return std::nullopt;
  std::string bytes(details.size, '\0');
  if (!KimInfoGetDataValue(image.Get(), bytes.data(), &details)) return std::nullopt;
  return bytes;
}

// Where a file stands and when it was written: a write changes it.
std::string Stamp(const fs::path& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return "absent";
  // The inode number is included because a file replaced by a new one can have the same size and
  // even the same time. "absent" can never equal a real stamp, which contains colons.
  return std::to_string(info.st_ino) + ":" + std::to_string(info.st_mtim.tv_sec) + "." +
         std::to_string(info.st_mtim.tv_nsec) + ":" + std::to_string(info.st_size);
}

class PhotoSettings : public StartedCameraRawLibrary {
 protected:
  void SetUp() override {
    StartedCameraRawLibrary::SetUp();
    KELVO_NEED_CORPORA();
    folder_ = kelvo::test::MakeTempDir("photo settings");
    photo_ = folder_ / "photo.dng";
    // The tests write next to the photo, so they work on a copy and leave the corpora as they are.
    // The side file is only named here; it does not exist until a test causes it to be written.
    fs::copy_file(Chart(), photo_);
    side_file_ = folder_ / "photo.xmp";
  }
  // A settings file: the defaults, or with brightness moved.
  fs::path Settings(bool changed) {
    CParamLib params;
    if (changed) params.SetInt(8, 140, 0);
    // Each variant has its own name, so both settings files can exist in the folder at once.
    const fs::path file = folder_ / (changed ? "changed.kdv" : "default.kdv");
    EXPECT_TRUE(params.SaveToFile(file.wstring().c_str(), kAllGroups));
    return file;
  }
  // The second test points photo_ and side_file_ at another photo on each pass of its loop.
  fs::path folder_, photo_, side_file_;
};

// The archive is a standard zip of one deflated entry holding the settings file's bytes.
TEST_F(PhotoSettings, TheArchiveHoldsTheSettingsFile) {
  const fs::path settings = Settings(true);
  const std::vector<BYTE> archive = BuildSettingsArchive(settings.wstring().c_str());
  ASSERT_FALSE(archive.empty());
  const fs::path zip = folder_ / "settings.zip";
  kelvo::test::WriteFileBytes(zip, std::string(archive.begin(), archive.end()));
  // testzip() returns None when the stored checksums match. The loop prints one line for each
  // entry, so a second entry would break the comparison below; type 8 is deflate. The flush is
  // needed because the raw bytes bypass the text layer and could otherwise arrive ahead of the
  // printed line.
  const auto run = kelvo::test::RunProgram(
      "/usr/bin/python3",
      {"-c",
       "import sys, zipfile\n"
       "z = zipfile.ZipFile(sys.argv[1])\n"
       "assert z.testzip() is None and z.comment == b''\n"
       "for i in z.infolist(): print(i.filename, i.compress_type, len(i.extra), i.comment == b'')\n"
       "sys.stdout.flush(); sys.stdout.buffer.write(z.read('settings.xml'))",
       zip.string()});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "settings.xml 8 0 True\n" + kelvo::test::ReadFileBytes(settings));

  CParamLib params;
  params.SetInt(8, 140, 0);
  // The archives must agree byte for byte, so nothing that differs between the two calls, such as
  // the name of the settings file, may get into them.
  EXPECT_EQ(BuildParamsArchive(params), archive) << "a parameter set archives as its saved file";
  EXPECT_TRUE(BuildSettingsArchive((folder_ / "missing.kdv").wstring().c_str()).empty());
}

// Settings go into the photo's side file and read back; the same settings again write
// nothing; defaults remove the item; a history of no entries with defaults removes both.
// A DNG and a maker's RAW file (its headers only) alike.
TEST_F(PhotoSettings, ItemsAreWrittenOnlyWhenTheyChange) {
  const fs::path changed = Settings(true), defaults = Settings(false);
  const fs::path nef = folder_ / "camera.nef";
  fs::copy_file(kelvo::test::CorporaDir() / "exiftool-images" / "Nikon.nef", nef);
  // The braced list holds copies of the paths, so assigning photo_ inside the loop does not alter
  // the list being walked.
  for (const fs::path& photo : {photo_, nef}) {
    SCOPED_TRACE(photo);
    photo_ = photo;
    side_file_ = fs::path(photo).replace_extension(".xmp");
    StoreSettingsInPhoto(photo_.wstring().c_str(), defaults.wstring().c_str(), nullptr, 0);
    EXPECT_EQ(Stamp(side_file_), "absent") << "defaults on a photo without items write nothing";

    const std::string photo_bytes = kelvo::test::ReadFileBytes(photo_);
    StoreSettingsInPhoto(photo_.wstring().c_str(), changed.wstring().c_str(), nullptr, 0);
    const std::vector<BYTE> archive = BuildSettingsArchive(changed.wstring().c_str());
    EXPECT_EQ(Item(photo_, kItemDevelopSettings), std::string(archive.begin(), archive.end()));
    CParamLib read;
    ASSERT_TRUE(read.LoadFromPhoto(photo_.wstring().c_str()));
    EXPECT_EQ(read.GetValue(8), 140);
    EXPECT_EQ(kelvo::test::ReadFileBytes(photo_), photo_bytes) << "the RAW file itself stays as it is";
    // ExifTool serves as an independent XMP reader: finding the tag shows that the side file is
    // valid for other programs, not just for this library.
    const auto exiftool = kelvo::test::RunProgram("/usr/bin/exiftool", {"-s", "-XMP:all", side_file_.string()});
    EXPECT_NE(exiftool.out.find("DevelopSettings"), std::string::npos) << exiftool.out;

    const std::string written = Stamp(side_file_);
    StoreSettingsInPhoto(photo_.wstring().c_str(), changed.wstring().c_str(), nullptr, 0);
    EXPECT_EQ(Stamp(side_file_), written) << "the same settings again write nothing";

    const BYTE history[] = {7, 0, 0, 0, 1, 2, 3, 4};
    // Default settings alone would remove the settings item, but here a history comes with them,
    // so both items have to be stored.
    StoreSettingsInPhoto(photo_.wstring().c_str(), defaults.wstring().c_str(), history, sizeof(history));
    // The history's package as the photo gives it back: one deflated member "history.dat"
    // holding the history's bytes, as zipinfo and unzip read it.
    const std::vector<BYTE> package = ReadHistoryPackage(photo_.wstring().c_str());
    const fs::path zip = folder_ / "history.zip";
    kelvo::test::WriteFileBytes(zip, std::string(package.begin(), package.end()));
    const auto listing = kelvo::test::RunProgram("/usr/bin/zipinfo", {zip.string()});
    ASSERT_EQ(listing.exit_code, 0) << listing.err;
    EXPECT_NE(listing.out.find("1 file,"), std::string::npos) << listing.out;
    // zipinfo follows "def" with a letter for the compression level, so the search stops before it
    // and accepts any level.
    EXPECT_NE(listing.out.find(" def"), std::string::npos) << "deflated: " << listing.out;
    EXPECT_NE(listing.out.find(" history.dat\n"), std::string::npos) << listing.out;
    const auto member = kelvo::test::RunProgram("/usr/bin/unzip", {"-p", zip.string(), "history.dat"});
    EXPECT_EQ(member.out, std::string(std::begin(history), std::end(history)));
    EXPECT_TRUE(Item(photo_, kItemDevelopSettings).has_value()) << "defaults stay stored beside a history";
    StoreSettingsInPhoto(photo_.wstring().c_str(), defaults.wstring().c_str(), history, 0);
    EXPECT_TRUE(Item(photo_, kItemDevelopHistory).has_value()) << "a history of no length changes nothing";
    // The buffer is the same as in the calls above and only the length differs: 8 stored a
    // history, 0 left the stored one alone, and kEmptyHistoryBytes removes it together with the
    // default settings.
    StoreSettingsInPhoto(photo_.wstring().c_str(), defaults.wstring().c_str(), history, kEmptyHistoryBytes);
    EXPECT_FALSE(Item(photo_, kItemDevelopHistory).has_value());
    EXPECT_FALSE(Item(photo_, kItemDevelopSettings).has_value());

    // The item is stored again first, because the step above has just removed it and a second
    // removal would prove nothing.
    StoreSettingsInPhoto(photo_.wstring().c_str(), changed.wstring().c_str(), nullptr, 0);
    StoreSettingsInPhoto(photo_.wstring().c_str(), defaults.wstring().c_str(), nullptr, 0);
    EXPECT_FALSE(Item(photo_, kItemDevelopSettings).has_value()) << "defaults without a history remove the item";
  }
}

// Photos that are no camera RAW keep their bytes and get no side file, whatever the settings.
TEST_F(PhotoSettings, JpegAndTiffPhotosAreNeverTouched) {
  const fs::path changed = Settings(true);
  const BYTE history[] = {7, 0, 0, 0, 1, 2, 3, 4};
  for (const char* name : {"photo.jpg", "photo.tif"}) {
    SCOPED_TRACE(name);
    const fs::path photo = folder_ / name;
    ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "16x16", "xc:red", photo.string()}).exit_code, 0);
    const std::string bytes = kelvo::test::ReadFileBytes(photo);
    StoreSettingsInPhoto(photo.wstring().c_str(), changed.wstring().c_str(), nullptr, 0);
    // The second call adds a history, since a history makes a RAW photo store items even with
    // default settings.
    StoreSettingsInPhoto(photo.wstring().c_str(), changed.wstring().c_str(), history, sizeof(history));
    // Comparing inside EXPECT_TRUE keeps the binary contents of the photo out of the failure
    // message.
    EXPECT_TRUE(kelvo::test::ReadFileBytes(photo) == bytes) << "the photo was rewritten";
    EXPECT_FALSE(fs::exists(fs::path(photo).replace_extension(".xmp")));
    EXPECT_FALSE(Item(photo, kItemDevelopSettings).has_value());
  }
}

}  // namespace
}  // namespace kdrk
