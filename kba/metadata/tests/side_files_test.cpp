// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/side_files.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "kba/kim/image_object.h"
#include "kba/kim_info_support.h"
#include "kba/kim_settings.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/win/clock.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// One property is enough: dc:format gives the write test a value to look for in the side-car. The
// text has no xpacket wrapper around it.
const std::string kPacket =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' dc:format='image/x-raw'/>"
    "</rdf:RDF></x:xmpmeta>";

// An image without pixels, with or without XMP data.
class Image {
 public:
  // The image takes the XMP data over from the unique pointer; with the default null it simply has
  // no XMP data.
  explicit Image(std::unique_ptr<KimXMPData> xmp = nullptr) : object_(KimNewImageObject()) {
    object_->xmp_data = xmp.release();
  }
  ~Image() { KimReleaseImage(handle(), false); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;
  HIMAGE handle() const { return KimHandleOf(object_); }
  tagKimImage& object() const { return *object_; }

 private:
  tagKimImage* object_;
};

class SideFiles : public ::testing::Test {
 protected:
  std::wstring Path(const std::string& name) const { return (folder_ / name).wstring(); }
  // Takes the name of the photo, not of the side-car. The answer is 1 for a change and 0 for none,
  // and also 0 where the check cannot be made.
  int Changed(const Image& image, const std::string& name) const {
    return KimInfoCheckExternalDataFilesChanged(Path(name).c_str(), image.handle(), 0);
  }

  fs::path folder_ = kelvo::test::MakeTempDir("side_files");
};

TEST_F(SideFiles, RecordsDescribeTheFileTheyWereMadeOf) {
  kelvo::test::WriteFileBytes(folder_ / "note.wav", "RIFF1234");
  // The eight bytes of "RIFF1234" give the size expected below. The record keeps the bare file
  // name, which is why the later comparison is handed the folder, with its trailing slash,
  // separately.
  std::unique_ptr<KimSideFileRecord> record = KimCreateSideFileRecord(Path("note.wav").c_str(), kKimSideFileVoiceNote);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->kind, kKimSideFileVoiceNote);
  EXPECT_EQ(record->size, 8u);
  EXPECT_EQ(record->name, L"note.wav");
  EXPECT_NE(kp::FileTimeTicks(record->last_write), 0u);
  EXPECT_TRUE(KimSideFileUnchanged(*record, folder_.wstring() + L"/"));

  fs::create_directory(folder_ / "folder.xmp");
  // No record comes from a missing file, from a folder even if its name ends in .xmp, or from a
  // path without a file name.
  for (const std::wstring& path : {Path("missing.xmp"), Path("folder.xmp"), folder_.wstring() + L"/"})
    EXPECT_FALSE(KimCreateSideFileRecord(path.c_str(), kKimSideFileXmp)) << path;
  EXPECT_FALSE(KimCreateSideFileRecord(nullptr, kKimSideFileXmp));

  // Only the last extension of the file name is replaced: photo.tar.gz becomes photo.tar.xmp. A
  // dot in a folder name does not count, so /a.b/photo gets .xmp appended.
  const struct {
    const wchar_t* image;
    const wchar_t* side_car;
  } names[] = {{L"/a/photo.nef", L"/a/photo.xmp"}, {L"/a/photo", L"/a/photo.xmp"}, {L"/a.b/photo", L"/a.b/photo.xmp"},
               {L"/a/photo.tar.gz", L"/a/photo.tar.xmp"}};
  for (const auto& name : names) EXPECT_EQ(KimXmpSideFilePath(name.image), name.side_car);
}

TEST_F(SideFiles, ACheckTellsWhenTheSideCarReadChangedOrWentAway) {
  const struct {
    const char* change;
    int expected;
  } cases[] = {{"none", 0}, {"size", 1}, {"time", 1}, {"removed", 1}};
  // Each round writes the side-car anew and reads it into a new image, so the record matches the
  // file before the change and the removed file cannot affect another round.
  for (const auto& c : cases) {
    const fs::path side_car = folder_ / "photo.xmp";
    kelvo::test::WriteFileBytes(side_car, kPacket);
    // The reader is given the photo's path and finds photo.xmp from it; photo.nef itself is never
    // created.
    Image image(KimReadXMPSideFile(Path("photo.nef").c_str()));
    ASSERT_TRUE(image.object().xmp_data && image.object().xmp_data->side_file);
    const std::string change = c.change;
    if (change == "size") kelvo::test::WriteFileBytes(side_car, kPacket + " ");
    // The content and size stay the same here, so only the write time can reveal the change.
    if (change == "time") fs::last_write_time(side_car, fs::last_write_time(side_car) + std::chrono::seconds(2));
    if (change == "removed") fs::remove(side_car);
    EXPECT_EQ(Changed(image, "photo.nef"), c.expected) << c.change;
  }
}

TEST_F(SideFiles, ASideCarThatAppearedCountsWhereSideCarsAreRead) {
  kelvo::test::WriteFileBytes(folder_ / "photo.xmp", kPacket);
  // The setting outlives the test, so its earlier value is kept and put back after the last check
  // that depends on it.
  const int was = KimGetReadFromAdobeXMP();
  // Without XMP data there is no record to compare with, so the mere existence of a side-car
  // counts as the change, provided that the photo's type and the setting allow side-cars to be
  // read.
  Image without_xmp;
  KimSetReadFromAdobeXMP(1);
  EXPECT_EQ(Changed(without_xmp, "photo.nef"), 1);
  EXPECT_EQ(Changed(without_xmp, "photo.jpg"), 0) << "JPEG files do not read side-cars";
  EXPECT_EQ(Changed(without_xmp, "other.nef"), 0);
  KimSetReadFromAdobeXMP(0);
  EXPECT_EQ(Changed(without_xmp, "photo.nef"), 0);
  KimSetReadFromAdobeXMP(was);
  EXPECT_EQ(KimInfoCheckExternalDataFilesChanged(nullptr, without_xmp.handle(), 0), 0);
  EXPECT_EQ(KimInfoCheckExternalDataFilesChanged(Path("photo.nef").c_str(), 0, 0), 0);
}

TEST_F(SideFiles, WritingTheSideCarReplacesItAndRecordsTheNewFile) {
  // Content that is not XMP shows that the writer replaces the earlier file without having to
  // parse it.
  kelvo::test::WriteFileBytes(folder_ / "photo.xmp", "old content");
  Image image(KimXMPData::Create(reinterpret_cast<const BYTE*>(kPacket.data()), static_cast<int32_t>(kPacket.size())));
  ASSERT_EQ(KimWriteXMPDataFile(image.handle(), Path("photo.nef").c_str()), 1);
  const std::string written = kelvo::test::ReadFileBytes(folder_ / "photo.xmp");
  EXPECT_NE(written.find("image/x-raw"), std::string::npos);
  EXPECT_EQ(written.find("<?xpacket"), std::string::npos) << "side-cars carry no packet wrapper";
  ASSERT_TRUE(image.object().xmp_data->side_file);
  // The write has to leave a record of the file it just produced; with a stale or missing one, the
  // program would report its own write as a change from outside.
  EXPECT_EQ(Changed(image, "photo.nef"), 0);
  for (const fs::path& entry : fs::directory_iterator(folder_)) EXPECT_EQ(entry.filename(), "photo.xmp") << "no temporary left";

  // The writer answers 0 when there is no XMP data, no path or no image.
  Image no_xmp;
  EXPECT_EQ(KimWriteXMPDataFile(no_xmp.handle(), Path("photo.nef").c_str()), 0);
  EXPECT_EQ(KimWriteXMPDataFile(image.handle(), nullptr), 0);
  EXPECT_EQ(KimWriteXMPDataFile(0, Path("photo.nef").c_str()), 0);
}

TEST_F(SideFiles, AFailedWriteLeavesTheEarlierSideCar) {
  const fs::path side_car = folder_ / "photo.xmp";
  kelvo::test::WriteFileBytes(side_car, "old content");
  // Only the file becomes read-only while its folder stays writable. On POSIX systems a rename
  // over the file needs write access to the folder alone, so the writer itself has to respect the
  // file's mode.
  fs::permissions(side_car, fs::perms::owner_read | fs::perms::group_read);
  Image image(KimXMPData::Create(reinterpret_cast<const BYTE*>(kPacket.data()), static_cast<int32_t>(kPacket.size())));
  EXPECT_EQ(KimWriteXMPDataFile(image.handle(), Path("photo.nef").c_str()), 0);
  EXPECT_EQ(kelvo::test::ReadFileBytes(side_car), "old content");
  // A failed write must not leave a record, since that would describe a file that was never
  // written.
  EXPECT_FALSE(image.object().xmp_data->side_file);
  for (const fs::path& entry : fs::directory_iterator(folder_)) EXPECT_EQ(entry.filename(), "photo.xmp") << "no temporary left";
}

}  // namespace
