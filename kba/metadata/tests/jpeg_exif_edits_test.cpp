// SPDX-License-Identifier: GPL-3.0-or-later
// Orientation, preview and file-time edits of image files, checked with the reference tool.
#include "kba/kim_jpeg_exif.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_loading.h"
#include "kba/kim_metadata.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/tests/iptc_xmp_test_support.h"
#include "kba/metadata/tests/metadata_test_support.h"
#include "platform/win/clock.h"
#include "platform/win/file_ops.h"
#include "tests/support/started_library.h"

namespace {

namespace fs = std::filesystem;
using iptc_xmp_test::ChangedTags;
using iptc_xmp_test::ExiftoolTags;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;
using metadata_test::JpegSegments;

// Edits orientation, preview, file time and marker data of real files, then lets exiftool judge
// the result. Each test works on a copy or a generated picture in its own folder, first sets it up
// with exiftool or ImageMagick where needed, then calls the library and reads the tags back.
// ScanOn returns everything behind the last header segment, the compressed picture data; comparing
// it before and after shows that a metadata edit left the picture alone.
std::string ScanOn(const std::string& file) { return file.substr(JpegSegments(file).back().end); }

// The option stops exiftool from leaving a backup copy beside each file it changes. The arguments
// are taken by value because it is inserted in front of them.
int Exiftool(std::vector<std::string> args) {
  args.insert(args.begin(), "-overwrite_original");
  return RunProgram("/usr/bin/exiftool", args).exit_code;
}

class ExifEdits : public StartedLibrary {
 protected:
  void SetUp() override {
    // The base class comes first, so the library is started before the test's own preparation.
    StartedLibrary::SetUp();
    KELVO_NEED_CORPORA();
    folder_ = kelvo::test::MakeTempDir("edits");
  }
  // The library edits files in place, so tests work on a copy and the corpus stays unchanged for
  // the others. A second name allows another copy of the same picture.
  fs::path Copy(const std::string& name, const std::string& as = "") {
    const fs::path copy = folder_ / (as.empty() ? name : as);
    WriteFileBytes(copy, ReadFileBytes(kelvo::test::CorporaDir() / "exiftool-images" / name));
    return copy;
  }
  fs::path folder_;
};

// Only the orientation tags and the file's own facts may change.
void ExpectOnlyOrientationChanged(const std::map<std::string, std::string>& before, const fs::path& file, int value) {
  for (const auto& [tag, values] : ChangedTags(before, ExiftoolTags(file, {"-all"}))) {
    const std::string group = tag.substr(0, tag.find(':'));
    // These groups describe the file or are derived from other tags, so they may follow any edit.
    // The image start in the MP index is an offset, which moves when the header in front of it
    // changes size.
    if (group == "System" || group == "File" || group == "Composite" || tag == "MPImage2:MPImageStart") continue;
    EXPECT_TRUE(tag == "IFD0:Orientation" || tag == "XMP-tiff:Orientation") << tag;
    // A tag that vanished has "" as its new value and fails here. If nothing changed the loop does
    // not run at all, so callers check the orientation itself separately.
    EXPECT_EQ(values.second, std::to_string(value)) << tag;
  }
}

TEST_F(ExifEdits, OrientationIsPatchedOrWrittenAnew) {
  struct Case {
    const char* name;
    const char* file;
    std::vector<std::string> prepare;  // reference-tool arguments that set the file up
  };
  // In exiftool's syntax "#=" sets the raw number and a bare "=" deletes the tag. The JPEG cases
  // thus cover patching an entry, patching it along with XMP, and adding one that is missing.
  const Case cases[] = {
      {"JPEG with the entry", "ExifTool.jpg", {"-IFD0:Orientation#=1"}},
      {"JPEG with the entry and XMP", "ExifTool.jpg", {"-IFD0:Orientation#=1", "-XMP-tiff:Orientation#=1"}},
      {"JPEG without the entry", "ExifTool.jpg", {"-IFD0:Orientation="}},
      {"TIFF", "ExifTool.tif", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = Copy(c.file);
    if (!c.prepare.empty()) {
      std::vector<std::string> args = c.prepare;
      args.push_back(file.string());
      ASSERT_EQ(Exiftool(args), 0);
    }
    // Read after the preparation, so the changes made by exiftool are not counted against the
    // library.
    const std::string before = ReadFileBytes(file);
    const auto tags = ExiftoolTags(file, {"-all"});
    ASSERT_EQ(KimSetImageOrientation(file.wstring().c_str(), 6, 0), 1);
    // Indexing the map yields "" for a missing tag, so a lost entry shows up as a plain mismatch
    // and not as an exception.
    EXPECT_EQ(ExiftoolTags(file, {"-IFD0:Orientation"})["IFD0:Orientation"], "6");
    ExpectOnlyOrientationChanged(tags, file, 6);
    // ScanOn relies on JPEG segments and cannot be applied to the TIFF case.
    if (fs::path(c.file).extension() == ".jpg") {
      EXPECT_EQ(ScanOn(ReadFileBytes(file)), ScanOn(before));
    }
  }
  const fs::path file = Copy("ExifTool.jpg", "bad.jpg");
  // Orientations run from 1 to 8, so the values just outside, 9 and 0, must both be refused.
  EXPECT_EQ(KimSetImageOrientation(file.wstring().c_str(), 9, 0), 0);
  EXPECT_EQ(KimSetImageOrientation(file.wstring().c_str(), 0, 0), 0);
  EXPECT_EQ(KimSetImageOrientation(nullptr, 1, 0), 0);
}

TEST_F(ExifEdits, StreamPatchAnswersTheExifResult) {
  const fs::path file = Copy("ExifTool.jpg");
  // Leaves the orientation in XMP alone, which separates the function's result from its effect.
  ASSERT_EQ(Exiftool({"-IFD0:Orientation=", "-XMP-tiff:Orientation#=1", file.string()}), 0);
  tagSTREAMCB stream{};
  ASSERT_TRUE(KimOpenFileStream(file.wstring().c_str(), L"r+b", 0, &stream, 1));
  EXPECT_EQ(KimStreamSetJpegOrientation(&stream, 3), -1);  // no EXIF entry; the XMP digit changes
  // The position is back at the start, so the caller can go on reading the stream from the
  // beginning.
  EXPECT_EQ(stream.tell(&stream), 0u);
  // An invalid value has its own result, distinct from the -1 for a missing EXIF entry. The
  // reading below still finds 3, so this call wrote nothing.
  EXPECT_EQ(KimStreamSetJpegOrientation(&stream, 12), -3);
  // Closed before exiftool opens the same file in another process.
  KimCloseFileStream(&stream, 1);
  EXPECT_EQ(ExiftoolTags(file, {"-XMP-tiff:Orientation"})["XMP-tiff:Orientation"], "3");
}

TEST_F(ExifEdits, PreviewIsMadeAnewOrLeftOut) {
  // A 640 x 480 picture with an EXIF block that has no colour space.
  const fs::path file = folder_ / "large.jpg";
  ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "640x480", "gradient:red-blue", file.string()}).exit_code, 0);
  // Setting one tag makes exiftool create an EXIF block, which the fresh picture lacks.
  ASSERT_EQ(Exiftool({"-IFD0:Artist=Preview test", file.string()}), 0);
  const std::string before = ReadFileBytes(file);
  // With 0 as the last argument the preview is made; the call further down passes 1 and expects it
  // removed.
  ASSERT_EQ(KimUpdateExifPreviewW(file.wstring().c_str(), 0), 1);
  auto tags = ExiftoolTags(file, {"-ExifIFD:all", "-IFD1:all", "-File:ImageWidth", "-File:ImageHeight"});
  EXPECT_EQ(tags["ExifIFD:ExifImageWidth"], tags["File:ImageWidth"]);
  EXPECT_EQ(tags["ExifIFD:ExifImageHeight"], tags["File:ImageHeight"]);
  EXPECT_EQ(tags["ExifIFD:ComponentsConfiguration"], "1 2 3 0");
  // The thumbnail is saved as a file of its own so that its real dimensions can be read, not just
  // those claimed by tags.
  WriteFileBytes(folder_ / "preview.jpg", RunProgram("/usr/bin/exiftool", {"-b", "-IFD1:ThumbnailImage", file.string()}).out);
  const auto preview = ExiftoolTags(folder_ / "preview.jpg", {"-File:ImageWidth", "-File:ImageHeight"});
  // Half of 640 x 480, so the proportions are kept.
  EXPECT_EQ(preview.at("File:ImageWidth"), "320");
  EXPECT_EQ(preview.at("File:ImageHeight"), "240");
  EXPECT_EQ(tags["ExifIFD:ColorSpace"], "65535");
  EXPECT_EQ(ScanOn(ReadFileBytes(file)), ScanOn(before));

  ASSERT_EQ(KimUpdateExifPreviewW(file.wstring().c_str(), 1), 1);
  // With -b exiftool prints only the raw value, so empty output means there is no thumbnail.
  EXPECT_EQ(RunProgram("/usr/bin/exiftool", {"-b", "-IFD1:ThumbnailImage", file.string()}).out, "");
  EXPECT_EQ(ScanOn(ReadFileBytes(file)), ScanOn(before));
  // Other formats are left alone.
  const fs::path png = Copy("PNG.png");
  const std::string png_bytes = ReadFileBytes(png);
  // An unsupported format counts as success with nothing done, so callers can pass any image file.
  EXPECT_EQ(KimUpdateExifPreviewW(png.wstring().c_str(), 0), 1);
  EXPECT_EQ(ReadFileBytes(png), png_bytes);
}

TEST_F(ExifEdits, FileTimesFollowTheDigitizedDate) {
  const fs::path file = Copy("ExifTool.jpg");
  // CreateDate is exiftool's name for the EXIF digitized date.
  ASSERT_EQ(Exiftool({"-ExifIFD:CreateDate=2011:03:04 05:06:07", file.string()}), 0);
  ASSERT_EQ(KimSetFileTimeAsInExifW(file.wstring().c_str()), 1);
  SYSTEMTIME local{2011, 3, 0, 4, 5, 6, 7, 0};
  FILETIME local_time{}, utc{};
  ASSERT_TRUE(SystemTimeToFileTime(&local, &local_time));
  // EXIF dates carry no zone and are taken as local time, while file times are kept in UTC, so the
  // expected value needs this conversion.
  ASSERT_TRUE(LocalFileTimeToFileTime(&local_time, &utc));
  WIN32_FILE_ATTRIBUTE_DATA facts{};
  ASSERT_TRUE(GetFileAttributesExW(file.wstring().c_str(), GetFileExInfoStandard, &facts));
  EXPECT_EQ(facts.ftLastWriteTime.dwHighDateTime, utc.dwHighDateTime);
  // FILETIME counts units of 100 ns, 10,000,000 to the second, so the low words are compared in
  // steps of one second.
  EXPECT_EQ(facts.ftLastWriteTime.dwLowDateTime / 10000000, utc.dwLowDateTime / 10000000);
  // A file without the date, or one that cannot be loaded, is left alone.
  const fs::path text = folder_ / "notes.txt";
  WriteFileBytes(text, "text");
  EXPECT_EQ(KimSetFileTimeAsInExifW(text.wstring().c_str()), 1);
}

TEST_F(ExifEdits, BlockWrittenWithANewThumbnail) {
  const fs::path file = Copy("ExifTool.jpg");
  const std::string before = ReadFileBytes(file);
  // The metadata supplies the EXIF block to edit, and the pixels are what the new thumbnail is
  // made from.
  const HIMAGE image = KimLoadImageFromFileW(file.wstring().c_str(), 0, 0, KIMLOAD_PIXELS | KIMLOAD_METADATA, nullptr, nullptr, nullptr);
  ASSERT_TRUE(image);
  CExifData* exif = KbaExifGetDataPtr(image);
  ASSERT_NE(exif, nullptr);
  // An array and not a pointer, so sizeof gives 7: the six letters and the NUL that EXIF counts as
  // part of an ASCII value.
  const char artist[] = "Edited";
  exif->SetEntry(ExifEntry(315, kExifTypeAscii, sizeof artist, artist));
  ASSERT_EQ(KbaExifJPGUpdateDataW(file.wstring().c_str(), exif, image, 0), 1);
  const auto tags = ExiftoolTags(file, {"-IFD0:Artist", "-IFD1:ThumbnailLength"});
  EXPECT_EQ(tags.at("IFD0:Artist"), "Edited");
  EXPECT_GT(std::stoi(tags.at("IFD1:ThumbnailLength")), 0);
  EXPECT_EQ(ScanOn(ReadFileBytes(file)), ScanOn(before));
  // Comes last because the EXIF pointer was obtained from this image and is still used by the
  // update above.
  KIMDeleteImage(image);
}

TEST_F(ExifEdits, SavedWithOrWithoutItsPreview) {
  const fs::path source = folder_ / "source.jpg";
  ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "400x300", "gradient:green-white", source.string()}).exit_code, 0);
  ASSERT_EQ(Exiftool({"-IFD0:Artist=Saved", source.string()}), 0);
  const HIMAGE image = KimLoadImageFromFileW(source.wstring().c_str(), 0, 0, KIMLOAD_PIXELS | KIMLOAD_METADATA, nullptr,
                                             nullptr, nullptr);
  ASSERT_TRUE(image);
  tagKbaFormatInfo settings{};
  settings.format_id = kKimFormatJPEG;
  settings.quality = 80;
  // The same loaded image is saved twice, so the setting must take effect per save and leave the
  // other metadata alone.
  for (const int off : {0, 1}) {
    SCOPED_TRACE(off);
    KimDisableExifPreviewSave(image, off);
    const fs::path saved = folder_ / ("saved" + std::to_string(off) + ".jpg");
    ASSERT_EQ(KimSaveImageWithExifW(nullptr, saved.wstring().c_str(), image, &settings), 1);
    const auto tags = ExiftoolTags(saved, {"-IFD0:Artist", "-IFD1:ThumbnailLength"});
    EXPECT_EQ(tags.at("IFD0:Artist"), "Saved");
    // The generated source has no thumbnail of its own, so the one found with the preview enabled
    // was made while saving.
    EXPECT_EQ(tags.count("IFD1:ThumbnailLength"), off ? 0u : 1u);
  }
  KIMDeleteImage(image);
}

TEST_F(ExifEdits, SpecialDataGoesBackIntoTheFile) {
  const fs::path file = Copy("ExifTool.jpg");
  // The flag for all markers makes the image carry the segments along, which the later write needs
  // once they are gone from the file.
  const HIMAGE image = KimLoadImageFromFileW(file.wstring().c_str(), 0, 0, KIMLOAD_PIXELS | KIMLOAD_METADATA | KIMLOAD_ALL_MARKERS,
                                             nullptr, nullptr, nullptr);
  ASSERT_TRUE(image);
  ASSERT_EQ(KimGetSpecialDataFormat(image), kKimFormatJPEG);
  // Has to be read now, since the stripped version is written over the same path.
  const std::string original = ReadFileBytes(file);
  // The same picture without any marker segment but its tables.
  std::string bare = "\xFF\xD8";
  // Markers from 0xE0 up are application segments and comments, and these are dropped. The lower
  // ones, such as the quantisation and Huffman tables, are needed to decode the picture.
  for (const auto& segment : JpegSegments(original))
    if (segment.marker < 0xE0) bare += original.substr(segment.start, segment.end - segment.start);
  bare += ScanOn(original);
  WriteFileBytes(file, bare);
  // Source and target are the same path, so this also covers rewriting a file onto itself.
  ASSERT_EQ(KimWriteSpecialDataFile(file.wstring().c_str(), file.wstring().c_str(), image, nullptr, nullptr, nullptr), 1);
  const std::vector<std::string> groups = {"-EXIF:all", "-IPTC:all", "-XMP:all", "-FlashPix:all", "-CIFF:all"};
  // Compared with the untouched corpus file, because the copy has been stripped and no longer
  // shows what was there.
  EXPECT_EQ(ExiftoolTags(file, groups), ExiftoolTags(kelvo::test::CorporaDir() / "exiftool-images" / "ExifTool.jpg", groups));
  EXPECT_EQ(ScanOn(ReadFileBytes(file)), ScanOn(original));
  KIMDeleteImage(image);
}

}  // namespace
