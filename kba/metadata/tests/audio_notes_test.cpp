// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/kim_audio_notes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "kba/media/image_side_files.h"
#include "kba/metadata/exif_data.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

// An EXIF APP1 payload ("Exif", two zero bytes, TIFF structure) naming a sound file.
std::vector<BYTE> ExifNamingSound(const char* sound_file) {
  CExifData exif;
  // The count of an ASCII entry includes the terminating zero: "SND_0001.WAV" has 12 characters
  // and is stored with count 13.
  EXPECT_TRUE(exif.SetEntry(ExifEntry(0xA004, kExifTypeAscii, static_cast<uint32_t>(std::strlen(sound_file) + 1),
                                      sound_file)));
  std::vector<BYTE> segment;
  EXPECT_TRUE(exif.BuildJpegSegment(segment, 0, 0, 0));
  return segment;
}

// A JPEG file holding nothing but the EXIF segment.
std::string JpegWithExif(const std::vector<BYTE>& segment) {
  // A JPEG segment's length field counts its own two bytes but not the marker, so an empty payload
  // has length 2.
  const size_t length = segment.size() + 2;
  std::string file = "\xFF\xD8\xFF\xE1";
  // The length is written high byte first: a payload of 298 bytes gives 300, stored as 01 2C. Its
  // bytes are appended as single characters because a zero byte inside a string literal would end
  // the text.
  file += static_cast<char>(length >> 8);
  file += static_cast<char>(length & 0xFF);
  file.append(segment.begin(), segment.end());
  return file + "\xFF\xD9";
}

// `length` is what the function is told, while the real buffer keeps MAX_PATH characters. The text
// put in beforehand exposes a call that reports success without writing a name.
std::wstring AudioName(const fs::path& image, UINT length = MAX_PATH) {
  wchar_t buffer[MAX_PATH] = L"unchanged";
  EXPECT_TRUE(KimGetAssociatedAudioNameW(image.wstring().c_str(), buffer, length));
  return buffer;
}

// Gives the tests a folder for their images, because the expected sound file path is always the
// image's folder joined with a name.
class AudioNotes : public testing::Test {
 protected:
  void SetUp() override { root_ = kelvo::test::MakeTempDir("audio_notes"); }
  fs::path root_;
};

TEST_F(AudioNotes, JpegAndTiffNameTheirSoundFileInExif) {
  const std::vector<BYTE> segment = ExifNamingSound("SND_0001.WAV");
  kelvo::test::WriteFileBytes(root_ / "a.JPG", JpegWithExif(segment));
  // Skipping the six bytes "Exif", 0, 0 leaves the bare TIFF structure, which can stand as a TIFF
  // file by itself.
  kelvo::test::WriteFileBytes(root_ / "b.tif", std::string(segment.begin() + 6, segment.end()));
  EXPECT_EQ(AudioName(root_ / "a.JPG"), (root_ / "SND_0001.WAV").wstring());
  EXPECT_EQ(AudioName(root_ / "b.tif"), (root_ / "SND_0001.WAV").wstring());
  // The length includes the terminating zero, so 4 leaves room for three characters. A cut name
  // still counts as success, which AudioName checks.
  EXPECT_EQ(AudioName(root_ / "a.JPG", 4), (root_ / "SND_0001.WAV").wstring().substr(0, 3));
}

TEST_F(AudioNotes, OtherFilesUseTheirOwnNameAndUnreadableImagesFail) {
  // Neither of these two files is written, so the answer has to come from the path alone.
  EXPECT_EQ(AudioName(root_ / "photo.png"), (root_ / "photo.wav").wstring());
  EXPECT_EQ(AudioName(root_ / "noextension"), (root_ / "noextension.wav").wstring());
  // Only the two start bytes are kept before the end marker, which makes a JPEG without a single
  // segment.
  kelvo::test::WriteFileBytes(root_ / "plain.jpg", JpegWithExif({}).substr(0, 2) + "\xFF\xD9");
  EXPECT_EQ(AudioName(root_ / "plain.jpg"), L"");  // a JPEG without EXIF names no sound file
  wchar_t buffer[8];
  EXPECT_FALSE(KimGetAssociatedAudioNameW((root_ / "missing.jpg").wstring().c_str(), buffer, 8));
  EXPECT_FALSE(KimGetAssociatedAudioNameW(nullptr, buffer, 8));
  // With length 0 there is no room even for the terminating zero.
  EXPECT_FALSE(KimGetAssociatedAudioNameW(L"a.png", buffer, 0));
}

TEST_F(AudioNotes, SideFileCollectionFindsTheNoteTheMetadataNames) {
  kelvo::test::WriteFileBytes(root_ / "a.jpg", JpegWithExif(ExifNamingSound("NOTE.WAV")));
  kelvo::test::WriteFileBytes(root_ / "a.wav", "x");  // named like the image, but not the note
  KdaSideFileList list;
  KdaCollectSideFiles((root_ / "a.jpg").wstring().c_str(), &list, nullptr);
  // The named note does not exist yet, and a.wav must not be taken in its place.
  EXPECT_TRUE(list.entries.empty());
  kelvo::test::WriteFileBytes(root_ / "NOTE.WAV", "x");
  // The same list is passed again, so the single entry expected below also shows that nothing is
  // left over or doubled.
  KdaCollectSideFiles((root_ / "a.jpg").wstring().c_str(), &list, nullptr);
  ASSERT_EQ(list.entries.size(), 1u);
  EXPECT_EQ(list.entries[0].path, (root_ / "NOTE.WAV").wstring());
}

}  // namespace
