// SPDX-License-Identifier: GPL-3.0-or-later
// Backing up, restoring and removing JPEG metadata segments, checked byte for byte and with
// the reference tool.
#include "kba/kim_jpeg_markers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "kba/kim_settings.h"
#include "kba/metadata/tests/iptc_xmp_test_support.h"
#include "kba/metadata/tests/metadata_test_support.h"
#include "platform/win/file_ops.h"
#include "tests/support/started_library.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;
using metadata_test::JpegSegments;
using metadata_test::Segment;
using iptc_xmp_test::ChangedTags;
using iptc_xmp_test::ExiftoolTags;

// The metadata segments (marker E0 and above) of a file, whole.
std::vector<std::string> MetadataSegments(const std::string& file) {
  std::vector<std::string> whole;
  for (const Segment& segment : JpegSegments(file))
    if (segment.marker >= 0xE0) whole.push_back(file.substr(segment.start, segment.end - segment.start));
  return whole;
}

// The bytes from the start-of-scan marker on.
std::string ScanOn(const std::string& file) {
  const std::vector<Segment> segments = JpegSegments(file);
  return file.substr(segments.empty() ? 2 : segments.back().end);
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string joined;
  for (const std::string& part : parts) joined += part;
  return joined;
}

// A JPEG made of SOI, the given segments and a tiny scan.
std::string Jpeg(const std::vector<std::pair<BYTE, std::string>>& segments) {
  std::string file = "\xFF\xD8";
  for (const auto& [marker, data] : segments) {
    const size_t length = data.size() + 2;
    file += {'\xFF', static_cast<char>(marker), static_cast<char>(length >> 8), static_cast<char>(length & 0xFF)};
    file += data;
  }
  return file + std::string("\xFF\xDA\x00\x02scan\xFF\xD9", 10);
}

const std::string kExif("Exif\0\0MM\0*\0\0\0\x08\0\0", 16), kJfif("JFIF\0\x01\x02", 7), kQuant(65, '\x01');

// Runs the reference tool to change a file in place; its exit code.
int Exiftool(std::vector<std::string> args) {
  args.insert(args.begin(), "-overwrite_original");
  return kelvo::test::RunProgram("/usr/bin/exiftool", args).exit_code;
}

class JpegMarkers : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    folder_ = kelvo::test::MakeTempDir("markers");
  }
  fs::path Write(const std::string& name, const std::string& bytes) {
    WriteFileBytes(folder_ / name, bytes);
    return folder_ / name;
  }
  static fs::path Corpus(const std::string& name) { return kelvo::test::CorporaDir() / "exiftool-images" / name; }
  fs::path CopyOfCorpus(const std::string& name) { return Write(name, ReadFileBytes(Corpus(name))); }
  fs::path folder_;
};

TEST_F(JpegMarkers, BackupThenRestoreGivesBackEverySegment) {
  KELVO_NEED_CORPORA();
  for (const char* name : {"ExifTool.jpg", "Kodak.jpg", "IPTC.jpg", "ExtendedXMP.jpg", "Canon.jpg"}) {
    SCOPED_TRACE(name);
    const fs::path photo = CopyOfCorpus(name);
    const fs::path backup = folder_ / (std::string(name) + ".jmb");
    const std::string original = ReadFileBytes(photo);
    ASSERT_EQ(KbaJPGMarkerBackupW(photo.wstring().c_str(), backup.wstring().c_str()), 1);
    // The backup is the segments one after another, then FF FF FF FF; it is hidden.
    EXPECT_EQ(ReadFileBytes(backup), Joined(MetadataSegments(original)) + "\xFF\xFF\xFF\xFF");
    EXPECT_NE(GetFileAttributesW(backup.wstring().c_str()) & FILE_ATTRIBUTE_HIDDEN, 0u);

    // Without its metadata segments, then restored.
    ASSERT_EQ(KbaExifRemoveW(photo.wstring().c_str()), 1);
    WriteFileBytes(photo, Jpeg({{0xDB, kQuant}}).substr(0, 2 + 4 + kQuant.size()) + ScanOn(original));
    ASSERT_EQ(KbaJPGMarkerRestoreW(photo.wstring().c_str(), backup.wstring().c_str(), 1), 1);
    const std::string restored = ReadFileBytes(photo);
    EXPECT_EQ(MetadataSegments(restored), MetadataSegments(original));
    EXPECT_EQ(ScanOn(restored), ScanOn(original));
    EXPECT_EQ(ExiftoolTags(photo, {"-EXIF:all", "-XMP:all", "-IPTC:all", "-FlashPix:all"}),
              ExiftoolTags(Corpus(name), {"-EXIF:all", "-XMP:all", "-IPTC:all", "-FlashPix:all"}));
  }
}

TEST_F(JpegMarkers, RestoreReplacesTheSegmentsThePhotoHasNow) {
  const fs::path photo = Write("photo.jpg", Jpeg({{0xE0, kJfif}, {0xE1, kExif}, {0xFE, "old comment"}, {0xDB, kQuant}}));
  const fs::path backup = folder_ / "photo.jmb";
  ASSERT_EQ(KbaJPGMarkerBackupW(photo.wstring().c_str(), backup.wstring().c_str()), 1);
  const std::string before = ReadFileBytes(photo);
  WriteFileBytes(photo, Jpeg({{0xE1, kExif + "changed"}, {0xEC, "Ducky"}, {0xDB, kQuant}}));
  ASSERT_EQ(KbaJPGMarkerRestoreW(photo.wstring().c_str(), backup.wstring().c_str(), 1), 1);
  EXPECT_EQ(ReadFileBytes(photo), before);
}

TEST_F(JpegMarkers, BackupOfAnotherFormatIsBuiltFromItsMetadata) {
  KELVO_NEED_CORPORA();
  const fs::path tiff = CopyOfCorpus("ExifTool.tif");
  ASSERT_EQ(Exiftool({"-XMP-dc:Title=Backed up", tiff.string()}), 0);
  const fs::path backup = folder_ / "tif.jmb";
  ASSERT_EQ(KbaJPGMarkerBackupW(tiff.wstring().c_str(), backup.wstring().c_str()), 1);
  const std::string saved = ReadFileBytes(backup);
  ASSERT_GE(saved.size(), 4u);
  EXPECT_EQ(saved.substr(saved.size() - 4), "\xFF\xFF\xFF\xFF");
  // The segments read as a JPEG's: the reference tool finds the file's EXIF, IPTC and XMP.
  const std::vector<std::string> tags = {"-IFD0:Artist", "-IPTC:all", "-XMP-dc:Title"};
  const fs::path as_jpeg = Write("segments.jpg", "\xFF\xD8" + saved.substr(0, saved.size() - 4) +
                                                     Jpeg({{0xDB, kQuant}}).substr(2));
  const auto original = ExiftoolTags(tiff, tags);
  ASSERT_EQ(original.size(), 18u);
  EXPECT_EQ(ExiftoolTags(as_jpeg, tags), original);

  // Restored into the file after a change: EXIF and IPTC go into the file, XMP beside it.
  ASSERT_EQ(Exiftool({"-Artist=Someone else", "-IPTC:all=", "-XMP:all=", tiff.string()}), 0);
  ASSERT_EQ(KbaJPGMarkerRestoreW(tiff.wstring().c_str(), backup.wstring().c_str(), 1), 1);
  auto restored = ExiftoolTags(tiff, {"-IFD0:Artist", "-IPTC:all"});
  restored["XMP-dc:Title"] = ExiftoolTags(folder_ / "ExifTool.xmp", {"-XMP-dc:Title"})["XMP-dc:Title"];
  EXPECT_EQ(restored, original);
}

// A side file with EXIF, TIFF and other properties.
constexpr char kSideFile[] =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
    "<rdf:Description rdf:about='' xmlns:exif='http://ns.adobe.com/exif/1.0/' xmlns:tiff='http://ns.adobe.com/tiff/1.0/'"
    " xmlns:dc='http://purl.org/dc/elements/1.1/' exif:ExposureTime='1/60' tiff:Make='Maker'>"
    "<dc:title><rdf:Alt><rdf:li xml:lang='x-default'>Chart</rdf:li></rdf:Alt></dc:title>"
    "</rdf:Description></rdf:RDF></x:xmpmeta>";

// A TIFF file loses its EXIF tags and sub-directories, while its image data, IPTC and XMP
// stay. A camera RAW file is never rewritten: the EXIF properties of its side file go and the
// others stay.
TEST_F(JpegMarkers, ExifRemovalOfTiffFilesAndSideFiles) {
  KELVO_NEED_CORPORA();
  const fs::path tiff = CopyOfCorpus("ExifTool.tif");
  // A side file of the same name belongs to a camera RAW sibling, not to the TIFF file.
  const fs::path sibling = Write("ExifTool.xmp", kSideFile);
  const auto before = ExiftoolTags(tiff, {"-all"});
  ASSERT_EQ(KbaExifRemoveW(tiff.wstring().c_str()), 1);
  EXPECT_EQ(ReadFileBytes(sibling), kSideFile);
  const auto changed = ChangedTags(before, ExiftoolTags(tiff, {"-all"}));
  ASSERT_FALSE(changed.empty());
  for (const auto& [tag, values] : changed) {
    const std::string group = tag.substr(0, tag.find(':'));
    if (group == "Composite" || group == "System" || group == "File") continue;
    EXPECT_TRUE(group == "IFD0" || group == "ExifIFD" || group == "GPS" || group == "InteropIFD") << tag;
    EXPECT_EQ(values.second, "") << tag;
  }
  EXPECT_TRUE(ExiftoolTags(tiff, {"-ExifIFD:all"}).empty());
  const auto kept = ExiftoolTags(tiff, {"-IFD0:all"});
  for (const char* gone : {"IFD0:Make", "IFD0:Model", "IFD0:Software", "IFD0:ModifyDate", "IFD0:ImageDescription"})
    EXPECT_EQ(kept.count(gone), 0u) << gone;
  for (const char* stays : {"IFD0:ImageWidth", "IFD0:XResolution", "IFD0:ResolutionUnit"})
    EXPECT_EQ(kept.count(stays), 1u) << stays;

  const fs::path raw = Write("chart.dng", ReadFileBytes(kelvo::test::CorporaDir() / "raw-samples" / "colorchart.dng"));
  const std::string raw_bytes = ReadFileBytes(raw);
  const fs::path side = Write("chart.xmp", kSideFile);
  ASSERT_EQ(KbaExifRemoveW(raw.wstring().c_str()), 1);
  EXPECT_EQ(ReadFileBytes(raw), raw_bytes);
  const auto side_tags = ExiftoolTags(side, {"-XMP:all"});
  EXPECT_EQ(side_tags.count("XMP-exif:ExposureTime"), 0u);
  EXPECT_EQ(side_tags.count("XMP-tiff:Make"), 0u);
  EXPECT_EQ(side_tags.count("XMP-dc:Title"), 1u);
  // Nothing left to remove: the side file stays as it is.
  const std::string side_bytes = ReadFileBytes(side);
  ASSERT_EQ(KbaExifRemoveW(raw.wstring().c_str()), 1);
  EXPECT_EQ(ReadFileBytes(side), side_bytes);
  // A DNG file without side files is refused rather than rewritten.
  KimSetUseForDNGSidecarXMP(0);
  EXPECT_EQ(KbaExifRemoveW(raw.wstring().c_str()), 0);
  KimSetUseForDNGSidecarXMP(1);
  EXPECT_EQ(ReadFileBytes(raw), raw_bytes);
}

// A PNG file loses its EXIF chunk; its XMP and image data stay, and a file without EXIF is not
// rewritten.
TEST_F(JpegMarkers, ExifRemovalOfPngFiles) {
  const fs::path png = folder_ / "blue.png";
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"-size", "8x8", "xc:blue", png.string()}).exit_code, 0);
  ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-IFD0:Artist=Ann",
                                                          "-XMP-dc:Title=Blue", png.string()})
                .exit_code,
            0);
  ASSERT_EQ(ExiftoolTags(png, {"-IFD0:Artist"})["IFD0:Artist"], "Ann");
  const std::string before = ReadFileBytes(png);
  ASSERT_EQ(KbaExifRemoveW(png.wstring().c_str()), 1);
  const std::string after = ReadFileBytes(png);
  EXPECT_TRUE(ExiftoolTags(png, {"-EXIF:all"}).empty());
  EXPECT_EQ(ExiftoolTags(png, {"-XMP-dc:Title"})["XMP-dc:Title"], "Blue");
  // The image data chunk whole: length, type, data and CRC.
  const auto idat = [](const std::string& file) {
    const size_t at = file.find("IDAT") - 4;
    const auto* length = reinterpret_cast<const unsigned char*>(file.data() + at);
    return file.substr(at, 12 + (size_t{length[0]} << 24 | size_t{length[1]} << 16 | size_t{length[2]} << 8 | length[3]));
  };
  EXPECT_EQ(idat(after), idat(before));
  ASSERT_EQ(KbaExifRemoveW(png.wstring().c_str()), 1);
  EXPECT_EQ(ReadFileBytes(png), after);
}

TEST_F(JpegMarkers, ExifSegmentMovesToItsPlace) {
  const std::pair<BYTE, std::string> jfif{0xE0, kJfif}, exif{0xE1, kExif}, comment{0xFE, "note"}, quant{0xDB, kQuant};
  struct Case {
    const char* name;
    std::vector<std::pair<BYTE, std::string>> before, after;
  };
  const Case cases[] = {
      {"already first", {exif, comment, quant}, {exif, comment, quant}},
      {"after JFIF", {jfif, exif, quant}, {jfif, exif, quant}},
      {"after a comment", {comment, exif, quant}, {exif, comment, quant}},
      {"after JFIF and a comment", {jfif, comment, exif, quant}, {jfif, exif, comment, quant}},
      {"after the tables", {quant, exif}, {exif, quant}},
      {"no EXIF", {comment, quant}, {comment, quant}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path photo = Write("fix.jpg", Jpeg(c.before));
    ASSERT_EQ(KbaExifJPGMarkerPositionFixW(photo.wstring().c_str()), 1);
    EXPECT_EQ(ReadFileBytes(photo), Jpeg(c.after));
  }
}

TEST_F(JpegMarkers, ExifRemovalChangesOnlyTheExif) {
  KELVO_NEED_CORPORA();
  const fs::path photo = CopyOfCorpus("ExifTool.jpg");
  const std::string original = ReadFileBytes(photo);
  ASSERT_EQ(KbaExifRemoveW(photo.wstring().c_str()), 1);
  const auto changed = ChangedTags(ExiftoolTags(Corpus("ExifTool.jpg"), {"-all"}), ExiftoolTags(photo, {"-all"}));
  ASSERT_FALSE(changed.empty());
  for (const auto& [tag, values] : changed) {
    const std::string group = tag.substr(0, tag.find(':'));
    // Derived values, file facts and where the later images now start.
    if (group == "Composite" || group == "System" || group == "File" || tag == "MPImage2:MPImageStart") continue;
    EXPECT_TRUE(group == "IFD0" || group == "ExifIFD" || group == "IFD1" || group == "GPS" || group == "InteropIFD" ||
                group == "MakerNotes" || group.rfind("Canon", 0) == 0)
        << tag;
    EXPECT_EQ(values.second, "") << tag;
  }
  EXPECT_EQ(ScanOn(ReadFileBytes(photo)), ScanOn(original));
  // A file without EXIF is left as it is; another format is refused.
  const std::string without = ReadFileBytes(photo);
  EXPECT_EQ(KbaExifRemoveW(photo.wstring().c_str()), 1);
  EXPECT_EQ(ReadFileBytes(photo), without);
  EXPECT_EQ(KbaExifRemoveW(Write("x.gif", "GIF89a").wstring().c_str()), 0);
  EXPECT_EQ(KbaExifRemoveW(Write("cut.png", "\x89PNG\r\n\x1A\n").wstring().c_str()), 0);
}

TEST_F(JpegMarkers, ExifRemovalHandlesEveryCorpusJpeg) {
  KELVO_NEED_CORPORA();
  for (const fs::path& source : metadata_test::CorporaJpegs()) {
    SCOPED_TRACE(source.filename().string());
    const fs::path photo = Write("every.jpg", ReadFileBytes(source));
    const std::string before = ReadFileBytes(photo);
    EXPECT_EQ(KbaExifRemoveW(photo.wstring().c_str()), 1);
    EXPECT_EQ(ScanOn(ReadFileBytes(photo)), ScanOn(before));
  }
}

TEST_F(JpegMarkers, DamagedFilesAndMissingDialogsFailWithoutChange) {
  const std::string good = Jpeg({{0xE1, kExif}, {0xFE, "comment"}, {0xDB, kQuant}});
  std::string too_long = good;
  too_long[2 + 2] = '\x7F';  // the EXIF segment's length now passes the end of the file
  const fs::path damaged = Write("damaged.jpg", too_long);
  const fs::path backup = folder_ / "damaged.jmb";
  EXPECT_EQ(KbaJPGMarkerBackupW(damaged.wstring().c_str(), backup.wstring().c_str()), 0);
  EXPECT_FALSE(fs::exists(backup));
  EXPECT_EQ(KbaExifRemoveW(damaged.wstring().c_str()), 0);
  EXPECT_EQ(KbaExifJPGMarkerPositionFixW(damaged.wstring().c_str()), 0);
  EXPECT_EQ(ReadFileBytes(damaged), too_long);

  const fs::path photo = Write("good.jpg", good);
  const fs::path broken_backup = Write("broken.jmb", std::string("\xFF\xE1\x00\x40short", 9));
  EXPECT_EQ(KbaJPGMarkerRestoreW(photo.wstring().c_str(), broken_backup.wstring().c_str(), 1), 0);
  ASSERT_EQ(KbaJPGMarkerBackupW(photo.wstring().c_str(), backup.wstring().c_str()), 1);
  // The choice dialogs come with the dialogs library, which is not there.
  EXPECT_EQ(KbaJPGMarkerRestoreW(photo.wstring().c_str(), backup.wstring().c_str(), 0), 0);
  const std::wstring list = photo.wstring() + L'\0' + L'\0';
  EXPECT_EQ(KbaJPGMarkerRemoveW(list.c_str(), 1, nullptr, nullptr), 0);
  EXPECT_EQ(KbaJPGMarkerRemoveW(nullptr, 1, nullptr, nullptr), 0);
  EXPECT_EQ(KbaJPGMarkerBackupW(nullptr, backup.wstring().c_str()), 0);
  EXPECT_EQ(ReadFileBytes(photo), good);
}

}  // namespace
