// SPDX-License-Identifier: GPL-3.0-or-later
// Backing up, restoring and removing JPEG metadata segments, checked byte for byte and with
// the reference tool.
#include "kba/kim_jpeg_markers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "kba/kim_icm.h"
#include "kba/kim_image_ref.h"
#include "kba/kim_info_files.h"
#include "kba/kim_loading.h"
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

uint32_t Le(const std::string& bytes, size_t at, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

std::string LeBytes(uint32_t value, int size) {
  std::string bytes;
  for (int i = 0; i < size; ++i) bytes += static_cast<char>(value >> (8 * i));
  return bytes;
}

// The container with entries of at most four bytes of data added to its first directory, as
// other programs write descriptive entries there: the directory grows by 12 bytes for each,
// and every offset of the data behind it moves with it.
std::string WithEntries(const std::string& file, const std::vector<std::string>& added) {
  const uint32_t directory = Le(file, 4, 4);
  const uint32_t count = Le(file, directory, 2);
  const size_t end = directory + 2 + 12 * size_t{count} + 4;
  const uint32_t shift = static_cast<uint32_t>(12 * added.size());
  std::vector<std::string> entries(added);
  for (uint32_t i = 0; i < count; ++i) {
    std::string entry = file.substr(directory + 2 + 12 * i, 12);
    const uint32_t tag = Le(entry, 0, 2);
    const uint32_t type = Le(entry, 2, 2);
    const uint32_t bytes = Le(entry, 4, 4) * (type == 3 ? 2 : type == 4 || type == 11 ? 4 : type == 5 ? 8 : 1);
    const uint32_t value = Le(entry, 8, 4);
    if ((bytes > 4 || tag == 0xBCC0 || tag == 0xBCC2) && value >= end) entry.replace(8, 4, LeBytes(value + shift, 4));
    entries.push_back(entry);
  }
  std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) { return Le(a, 0, 2) < Le(b, 0, 2); });
  std::string out = file.substr(0, directory) + LeBytes(static_cast<uint32_t>(entries.size()), 2);
  for (const std::string& entry : entries) out += entry;
  const uint32_t next = Le(file, end - 4, 4);
  return out + LeBytes(next ? next + shift : 0, 4) + file.substr(end);
}

// An inline entry: tag, type, count and up to four bytes of value.
std::string Entry(uint16_t tag, uint16_t type, uint32_t count, const std::string& value) {
  return LeBytes(tag, 2) + LeBytes(type, 2) + LeBytes(count, 4) + (value + std::string(4, '\0')).substr(0, 4);
}

// An HD Photo and a JPEG XR file with EXIF (Make, Model, the EXIF directory, descriptive entries
// in the first directory), an XMP packet with EXIF and other properties, and a profile lose all
// EXIF that exiftool finds: what stays in its EXIF group is the container's own description of
// the image, as in a file written without metadata. Every other group stays as it was, and
// JxrDecApp decodes the same pixels.
TEST_F(JpegMarkers, ExifRemovalOfHdPhotoAndJpegXrFiles) {
  ASSERT_EQ(kelvo::test::RunProgram("/bin/sh", {"-c", "convert -size 40x30 -seed 7 plasma: -depth 8 s.tif && "
                                                      "convert s.tif e.jpg && JxrEncApp -i s.tif -o plain.jxr >/dev/null && "
                                                      "JxrEncApp -i s.tif -o plain.wdp >/dev/null"},
                                    {}, folder_)
                .exit_code,
            0);
  ASSERT_EQ(Exiftool({"-Make=Cam", "-Model=M1", "-ExposureTime=1/50", "-ISO=200", "-XMP-dc:Title=Kept",
                      "-XMP-exif:FNumber=2.8", "-XMP-tiff:Make=Cam", "-XMP-aux:Lens=Zoom",
                      (folder_ / "e.jpg").string()}),
            0);
  const KimImageRef source(KimLoadImageFromFileW((folder_ / "e.jpg").wstring().c_str(), 0, 0,
                                                 KIMLOAD_PIXELS | KIMLOAD_METADATA, nullptr, nullptr, nullptr));
  ASSERT_TRUE(source);
  int profile_size = 0;
  std::unique_ptr<BYTE[]> profile(KimICMGetProfileAdobeRGB(profile_size));
  ASSERT_TRUE(profile);
  for (const char* name : {"plain.jxr", "plain.wdp"}) {
    SCOPED_TRACE(name);
    const fs::path plain = folder_ / name;
    const fs::path photo = folder_ / (std::string("tagged") + plain.extension().string());
    const std::wstring photo_path = photo.wstring();
    WriteFileBytes(photo, WithEntries(ReadFileBytes(plain), {Entry(0x013C, 2, 4, std::string("PC1\0", 4)),
                                                             Entry(0x4746, 3, 1, std::string("\x03\0", 2))}));
    ASSERT_NE(KimInfoFlushW(source.Get(), photo_path.c_str()), 0);
    ASSERT_EQ(KimICMAddProfileToImage(photo_path.c_str(), profile.get(), profile_size, 0), 1);
    const auto before = ExiftoolTags(photo, {"-all"});
    for (const char* tag : {"IFD0:Make", "IFD0:HostComputer", "IFD0:Rating", "ExifIFD:ExposureTime",
                            "XMP-exif:FNumber", "XMP-tiff:Make", "XMP-aux:Lens", "XMP-dc:Title",
                            "ICC_Profile:ProfileDescription"}) {
      ASSERT_EQ(before.count(tag), 1u) << tag;
    }
    // The EXIF block of a big-endian JPEG file reads right in the little-endian container.
    EXPECT_EQ(before.at("ExifIFD:ExposureTime"), "0.02");
    const auto pixels = [&](const fs::path& file, const char* out) {
      const auto run = kelvo::test::RunProgram("/usr/bin/JxrDecApp", {"-i", file.string(), "-o", (folder_ / out).string()});
      EXPECT_EQ(run.exit_code, 0) << run.err;
      return ReadFileBytes(folder_ / out);
    };
    const std::string decoded_before = pixels(photo, "before.tif");

    ASSERT_EQ(KbaExifRemoveW(photo_path.c_str()), 1);
    const auto after = ExiftoolTags(photo, {"-all"});
    std::vector<std::string> exif_left, container;
    for (const auto& [tag, value] : ExiftoolTags(photo, {"-EXIF:all"})) exif_left.push_back(tag);
    for (const auto& [tag, value] : ExiftoolTags(plain, {"-EXIF:all"})) container.push_back(tag);
    EXPECT_EQ(exif_left, container);
    for (const auto& [tag, values] : ChangedTags(before, after)) {
      const std::string group = tag.substr(0, tag.find(':'));
      // Derived values, file facts, where the image data now starts and the name of the XMP
      // packet's writer.
      if (group == "Composite" || group == "System" || group == "File" || tag == "IFD0:ImageOffset" ||
          tag == "XMP-x:XMPToolkit") {
        continue;
      }
      EXPECT_TRUE(group == "IFD0" || group == "ExifIFD" || group == "XMP-exif" || group == "XMP-tiff" ||
                  group == "XMP-aux")
          << tag;
      EXPECT_EQ(values.second, "") << tag;
    }
    EXPECT_EQ(after.at("XMP-dc:Title"), "Kept");
    EXPECT_EQ(pixels(photo, "after.tif"), decoded_before);
    // The hidden backup is gone once the file is replaced.
    for (const auto& entry : fs::directory_iterator(folder_)) EXPECT_NE(entry.path().extension(), ".kbk") << entry.path();
  }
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
