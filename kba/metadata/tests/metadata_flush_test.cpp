// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/metadata/metadata_flush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/kba_error.h"
#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "tests/support/started_library.h"
#include "kba/kim_info_files.h"
#include "kba/kim_formats.h"
#include "kba/kim_loading.h"
#include "kba/kim_settings.h"
#include "kba/kim_streams.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/image_resources.h"
#include "kba/metadata/info_container.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/tests/metadata_test_support.h"
#include "kba/metadata/xmp_packet.h"
#include "kba/runtime/last_error.h"
#include "platform/win/file_ops.h"
#include "platform/win/files.h"
#include "platform/win/text.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

constexpr char kArtist[] = "Kelvo flush test";

// The camera files of the reference tool's corpus with the extension, in name order.
std::vector<fs::path> CameraFiles(const std::string& extension) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kelvo::test::CorporaDir() / "exiftool-images"))
    if (entry.path().extension() == extension) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<fs::path> CopyInto(const fs::path& folder, const std::vector<fs::path>& files) {
  std::vector<fs::path> copies;
  for (const fs::path& file : files) {
    copies.push_back(folder / file.filename());
    WriteFileBytes(copies.back(), ReadFileBytes(file));
  }
  return copies;
}

// Every tag that the reference tool reads from each file, one "-group:name=value" line each,
// without the tool's own lines, those of the file system (name, dates, size) and the offsets at
// which blocks after the EXIF segment (its thumbnail, further images) now stand.
std::map<std::string, std::multiset<std::string>> ToolTags(const std::vector<fs::path>& files) {
  std::vector<std::string> args = {"-args", "-G1", "-a", "-n"};
  for (const fs::path& file : files) args.push_back(file.string());
  const kelvo::test::RunResult result = RunProgram("/usr/bin/exiftool", args);
  EXPECT_EQ(result.exit_code, 0) << result.err;
  std::map<std::string, std::multiset<std::string>> tags;
  std::string current = files.size() == 1 ? files[0].string() : "";
  std::istringstream text(result.out);
  for (std::string line; std::getline(text, line);) {
    if (line.rfind("======== ", 0) == 0) {
      current = line.substr(9);
      continue;
    }
    if (line.rfind("-", 0) != 0 || line.rfind("-ExifTool:", 0) == 0 || line.rfind("-System:", 0) == 0) continue;
    if (line.find(":ThumbnailOffset=") != std::string::npos || line.find(":MPImageStart=") != std::string::npos)
      continue;
    tags[current].insert(line);
  }
  return tags;
}

// The lines of one reading that the other lacks.
std::vector<std::string> Missing(const std::multiset<std::string>& from, const std::multiset<std::string>& in) {
  std::vector<std::string> missing;
  std::set_difference(from.begin(), from.end(), in.begin(), in.end(), std::back_inserter(missing));
  return missing;
}

// The bytes of a JPEG file from its scan to its end.
std::string ScanData(const std::string& file) {
  const std::vector<metadata_test::Segment> segments = metadata_test::JpegSegments(file);
  return file.substr(segments.empty() ? 2 : segments.back().end);
}

class LoadedImage {
 public:
  explicit LoadedImage(const fs::path& path)
      : image_(KimLoadImageFromFileW(kp::Utf8ToWide(path.string()).c_str(), 0, 0,
                                     KIMLOAD_METADATA | KIMLOAD_FORMAT_INFO, nullptr, nullptr, nullptr)) {}
  ~LoadedImage() { KIMDeleteImage(image_); }
  LoadedImage(const LoadedImage&) = delete;
  LoadedImage& operator=(const LoadedImage&) = delete;

  HIMAGE get() const { return image_; }

  // The image's EXIF block, made when it has none.
  CExifData& Exif() {
    KimImageLock object(image_, kKimLockWrite);
    if (!object->exif_data) object->exif_data = std::make_unique<CExifData>().release();
    return *object->exif_data;
  }

  void SetXmp(const std::string& packet) {
    KimImageLock object(image_, kKimLockWrite);
    Drop(object->xmp_data);
    object->xmp_data = KimXMPData::Create(reinterpret_cast<const BYTE*>(packet.data()),
                                          static_cast<int32_t>(packet.size()))
                           .release();
  }

  // Removes the image's EXIF, IPTC and XMP records.
  void DropRecords() {
    KimImageLock object(image_, kKimLockWrite);
    InfoDataAccessContainerFree(object->metadata_container);
    object->metadata_container = nullptr;
    Drop(object->exif_data);
    Drop(object->iptc_data);
    Drop(object->xmp_data);
  }

  PhotoInfo& Iptc() {
    KimImageLock object(image_, kKimLockWrite);
    if (!object->iptc_data) object->iptc_data = std::make_unique<PhotoInfo>().release();
    return *object->iptc_data;
  }

 private:
  template <typename Record>
  static void Drop(Record*& record) {
    std::unique_ptr<Record> owned(record);
    record = nullptr;
  }

  HIMAGE image_;
};

void SetArtist(CExifData& exif, const std::string& artist) {
  ASSERT_TRUE(exif.SetEntry(ExifEntry(315, kExifTypeAscii, static_cast<uint32_t>(artist.size() + 1), artist.c_str())));
}

int Flush(const LoadedImage& image, const fs::path& path) {
  return KimInfoFlushW(image.get(), kp::Utf8ToWide(path.string()).c_str());
}

std::string XmpPacket(const std::string& title) {
  return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?><x:xmpmeta xmlns:x='adobe:ns:meta/'>"
         "<rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
         "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/'><dc:title><rdf:Alt>"
         "<rdf:li xml:lang='x-default'>" +
         title + "</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end='w'?>";
}

class MetadataFlush : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KELVO_NEED_CORPORA();
  }
};

// Writing one EXIF value into each camera file changes that tag alone in the reference tool's
// reading: every other EXIF, IPTC, XMP and maker-note tag reads the same, and the image data
// stays byte for byte.
TEST_F(MetadataFlush, CameraJpegsChangeOnlyTheWrittenTag) {
  const std::vector<fs::path> files = CopyInto(kelvo::test::MakeTempDir("jpeg"), CameraFiles(".jpg"));
  ASSERT_GT(files.size(), 30u);
  const auto before = ToolTags(files);
  std::map<std::string, std::string> scans;
  for (const fs::path& file : files) {
    scans[file.string()] = ScanData(ReadFileBytes(file));
    LoadedImage image(file);
    ASSERT_TRUE(image.get()) << file;
    SetArtist(image.Exif(), kArtist);
    ASSERT_EQ(Flush(image, file), 1) << file << " error " << KbaGetLastError();
  }
  const auto after = ToolTags(files);
  for (const fs::path& file : files) {
    const std::string name = file.string();
    EXPECT_EQ(ScanData(ReadFileBytes(file)), scans[name]) << name;
    const std::multiset<std::string>& old_tags = before.at(name);
    const std::multiset<std::string>& new_tags = after.at(name);
    for (const std::string& line : Missing(new_tags, old_tags))
      EXPECT_TRUE(line.find("Artist") != std::string::npos || line.find("ExifByteOrder") != std::string::npos)
          << name << " gained: " << line;
    for (const std::string& line : Missing(old_tags, new_tags))
      EXPECT_NE(line.find("Artist"), std::string::npos) << name << " lost: " << line;
    EXPECT_TRUE(new_tags.contains("-IFD0:Artist=" + std::string(kArtist))) << name;
  }
}

// TIFF files keep every byte but the header's first-directory offset; the reference tool reads
// the new value and every other tag as before.
TEST_F(MetadataFlush, TiffFilesKeepTheirBytesAndChangeOnlyTheWrittenTag) {
  const std::vector<fs::path> files = CopyInto(kelvo::test::MakeTempDir("tiff"), CameraFiles(".tif"));
  ASSERT_GE(files.size(), 2u);
  const auto before = ToolTags(files);
  for (const fs::path& file : files) {
    const std::string original = ReadFileBytes(file);
    LoadedImage image(file);
    ASSERT_TRUE(image.get()) << file;
    SetArtist(image.Exif(), kArtist);
    ASSERT_EQ(Flush(image, file), 1) << file << " error " << KbaGetLastError();
    const std::string written = ReadFileBytes(file);
    ASSERT_GT(written.size(), original.size());
    EXPECT_EQ(written.substr(0, 4), original.substr(0, 4));
    EXPECT_TRUE(std::equal(original.begin() + 8, original.end(), written.begin() + 8)) << file;
  }
  const auto after = ToolTags(files);
  for (const fs::path& file : files) {
    const std::multiset<std::string>& old_tags = before.at(file.string());
    const std::multiset<std::string>& new_tags = after.at(file.string());
    for (const std::string& line : Missing(new_tags, old_tags))
      EXPECT_NE(line.find("Artist"), std::string::npos) << file << " gained: " << line;
    for (const std::string& line : Missing(old_tags, new_tags))
      EXPECT_NE(line.find("Artist"), std::string::npos) << file << " lost: " << line;
  }
}

// The XMP packet and the IPTC record reach a JPEG file, a TIFF file and (the packet) a PNG file.
TEST_F(MetadataFlush, XmpAndIptcRecordsReachEachFormat) {
  const fs::path folder = kelvo::test::MakeTempDir("records");
  const std::vector<fs::path> files = CopyInto(
      folder, {kelvo::test::CorporaDir() / "exiftool-images" / "ExifTool.jpg",
               kelvo::test::CorporaDir() / "exiftool-images" / "ExifTool.tif",
               kelvo::test::CorporaDir() / "exiftool-images" / "PNG.png"});
  for (const fs::path& file : files) {
    LoadedImage image(file);
    ASSERT_TRUE(image.get()) << file;
    image.SetXmp(XmpPacket("Written title"));
    if (file.extension() != ".png") image.Iptc().datasets.push_back({2, 100, {'C', 'A', 'N'}});
    ASSERT_EQ(Flush(image, file), 1) << file << " error " << KbaGetLastError();
    const std::multiset<std::string> tags = ToolTags({file}).begin()->second;
    EXPECT_TRUE(tags.contains("-XMP-dc:Title=Written title")) << file;
    if (file.extension() != ".png") {
      EXPECT_TRUE(tags.contains("-IPTC:Country-PrimaryLocationCode=CAN")) << file;
    }
  }
}

// The image resources of a TIFF file's tag 34377 as libtiff's dump tool reads them, by id in
// stored order, each with its whole bytes.
std::vector<std::pair<uint16_t, std::string>> PhotoshopResources(const fs::path& file) {
  const kelvo::test::RunResult dump = RunProgram("/usr/bin/tiffdump", {"-m", "1000000", file.string()});
  EXPECT_EQ(dump.exit_code, 0) << dump.err;
  std::string bytes;
  const size_t line = dump.out.find("\n34377 (0x8649)");
  if (line == std::string::npos) return {};
  std::istringstream values(dump.out.substr(dump.out.find('<', line) + 1));
  for (std::string value; values >> value && value[0] != '>';) {
    if (value.back() == '>') value.pop_back();
    bytes.push_back(static_cast<char>(std::stoi(value, nullptr, 0)));
  }
  const auto* data = reinterpret_cast<const BYTE*>(bytes.data());
  std::vector<std::pair<uint16_t, std::string>> resources;
  for (auto found = ImageResourceAt(data, bytes.size(), 0); found; found = ImageResourceAt(data, bytes.size(), found->end))
    resources.emplace_back(found->id, bytes.substr(found->start, found->end - found->start));
  return resources;
}

// Some writers keep the whole IPTC record only among the Photoshop resources of tag 34377
// (with a stub in the IPTC tag): it is read from there, and a flush keeps both copies current
// while every other resource stays byte for byte.
TEST_F(StartedLibrary, TiffIptcAmongThePhotoshopResourcesIsReadAndKeptCurrent) {
  const fs::path folder = kelvo::test::MakeTempDir("photoshop");
  const fs::path jpeg = folder / "made.jpg";
  const fs::path file = folder / "made.tif";
  ASSERT_EQ(RunProgram("/usr/bin/convert", {"-size", "16x16", "xc:red", jpeg.string()}).exit_code, 0);
  ASSERT_EQ(RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-IPTC:Keywords=alpha",
                                             "-IPTC:By-line=Ann", jpeg.string()})
                .exit_code,
            0);
  ASSERT_EQ(RunProgram("/usr/bin/convert", {jpeg.string(), file.string()}).exit_code, 0);
  ASSERT_EQ(RunProgram("/usr/bin/exiftool", {"-q", "-overwrite_original", "-Photoshop:URL=http://example.invalid/",
                                             file.string()})
                .exit_code,
            0);
  const auto before = PhotoshopResources(file);
  ASSERT_EQ(before.size(), 2u);

  LoadedImage image(file);
  ASSERT_TRUE(image.get());
  EXPECT_EQ(image.Iptc().GetTexts(kIptcKeywords), std::vector<std::wstring>{L"alpha"});
  ASSERT_TRUE(image.Iptc().SetText(kIptcByline, L"Bea"));
  ASSERT_EQ(Flush(image, file), 1) << KbaGetLastError();

  const std::multiset<std::string> tags = ToolTags({file}).begin()->second;
  for (const char* line : {"-IPTC:By-line=Bea", "-IPTC2:By-line=Bea", "-IPTC:Keywords=alpha", "-IPTC2:Keywords=alpha",
                           "-Photoshop:URL=http://example.invalid/"})
    EXPECT_TRUE(tags.contains(line)) << line;
  const auto after = PhotoshopResources(file);
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(after[i].first, before[i].first);
    if (before[i].first != 0x0404) {
      EXPECT_EQ(after[i].second, before[i].second) << before[i].first;
    }
  }

  // A record emptied of its datasets leaves the other resources alone.
  image.Iptc().datasets.clear();
  ASSERT_EQ(Flush(image, file), 1) << KbaGetLastError();
  const auto emptied = PhotoshopResources(file);
  ASSERT_EQ(emptied.size(), 1u);
  EXPECT_EQ(emptied[0].second, before[1].first == 0x0404 ? before[0].second : before[1].second);
}

// A flush that cannot finish leaves the file as it was and no temporary file beside it.
TEST_F(MetadataFlush, FailuresLeaveTheFileAsItWas) {
  const fs::path folder = kelvo::test::MakeTempDir("failures");
  const fs::path source = kelvo::test::CorporaDir() / "exiftool-images" / "Canon.jpg";
  const fs::path file = CopyInto(folder, {source})[0];
  const std::string original = ReadFileBytes(file);
  LoadedImage image(file);
  ASSERT_TRUE(image.get());

  // A value too long for the EXIF segment.
  SetArtist(image.Exif(), std::string(70000, 'x'));
  EXPECT_EQ(Flush(image, file), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaFailed);
  SetArtist(image.Exif(), kArtist);

  // A file cut short inside its segments.
  WriteFileBytes(file, original.substr(0, 300));
  EXPECT_EQ(Flush(image, file), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaReadError);
  EXPECT_EQ(ReadFileBytes(file), original.substr(0, 300));
  WriteFileBytes(file, original);

  // A read-only file.
  const std::wstring wide = kp::Utf8ToWide(file.string());
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(Flush(image, file), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaCannotOpen);
  ASSERT_TRUE(SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL));
  EXPECT_EQ(ReadFileBytes(file), original);

  // A file that went away, and a file of a format without metadata rewriting.
  EXPECT_EQ(Flush(image, folder / "gone.jpg"), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaCannotOpen);
  EXPECT_FALSE(fs::exists(folder / "gone.jpg"));
  WriteFileBytes(folder / "text.jpg", "not an image at all");
  EXPECT_EQ(Flush(image, folder / "text.jpg"), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaUnsupported);

  EXPECT_EQ(KimInfoFlushW(0, wide.c_str()), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);
  EXPECT_EQ(KimInfoFlushW(image.get(), nullptr), 0);
  EXPECT_EQ(KbaGetLastError(), kKbaBadArgument);

  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"Canon.jpg", "text.jpg"}));
  EXPECT_EQ(ReadFileBytes(file), original);
}

// A metadata edit made without a format (no image loaded) writes a camera RAW file's XMP packet
// into its side file and leaves the RAW file byte for byte, though its bytes begin as a TIFF
// file's; with side files not read, the write is refused and the RAW file still kept.
// Whatever format the image that brings the packet has (none, as a metadata edit's, or a
// JPEG picture's), the camera RAW file keeps its bytes and the packet goes to its side file;
// the RAW file's write time then moves, as a rewritten file's does, and a refused write leaves
// it as it was.
TEST_F(MetadataFlush, CameraRawFilesKeepTheirBytesAndGetTheirSideFileWhateverTheImagesFormat) {
  const int read_from_xmp = KimGetReadFromAdobeXMP();
  const fs::path folder = kelvo::test::MakeTempDir("raw");
  for (const UINT image_format : {0u, static_cast<UINT>(kKimFormatJPEG)}) {
    for (const char* name : {"Nikon.nef", "CanonRaw.cr2", "Panasonic.rw2", "FujiFilm.raf"}) {
      SCOPED_TRACE(std::string(name) + (image_format ? " from a JPEG image" : " from an image without a format"));
      const fs::path corpus = kelvo::test::CorporaDir() / "exiftool-images" / name;
      const fs::path raw = CopyInto(folder, {corpus})[0];
      const fs::path side = fs::path(raw).replace_extension(".xmp");
      fs::remove(side);
      const fs::file_time_type earlier = fs::last_write_time(raw) - std::chrono::hours(24);
      fs::last_write_time(raw, earlier);
      const HIMAGE image = KIMCreateEmptyImage();
      {
        KimImageLock object(image, kKimLockWrite);
        object->format.format_id = image_format;
        const std::string packet = XmpPacket(name);
        object->xmp_data =
            KimXMPData::Create(reinterpret_cast<const BYTE*>(packet.data()), static_cast<int32_t>(packet.size()))
                .release();
      }
      const std::wstring wide = kp::Utf8ToWide(raw.string());
      KimSetReadFromAdobeXMP(0);
      EXPECT_EQ(KimInfoFlushW(image, wide.c_str()), 0);
      EXPECT_EQ(KbaGetLastError(), kKbaUnsupported);
      EXPECT_FALSE(fs::exists(side));
      EXPECT_EQ(fs::last_write_time(raw), earlier);
      KimSetReadFromAdobeXMP(1);
      EXPECT_EQ(KimInfoFlushW(image, wide.c_str()), 1) << KbaGetLastError();
      KIMDeleteImage(image);
      EXPECT_GT(fs::last_write_time(raw), earlier + std::chrono::hours(23));

      EXPECT_EQ(RunProgram("/usr/bin/cmp", {raw.string(), corpus.string()}).exit_code, 0);
      const kelvo::test::RunResult title = RunProgram("/usr/bin/exiftool", {"-s3", "-XMP-dc:Title", side.string()});
      EXPECT_EQ(title.out, std::string(name) + "\n") << title.err;
    }
  }
  KimSetReadFromAdobeXMP(read_from_xmp);
}

// Records the image lacks, and records that hold what the file holds, leave the file as it was.
TEST_F(MetadataFlush, FilesThatHoldTheRecordsStayByteForByte) {
  const fs::path folder = kelvo::test::MakeTempDir("keep");
  for (const char* name : {"ExifTool.jpg", "ExifTool.tif", "PNG.png", "GPS.jpg"}) {
    for (const bool drop : {false, true}) {
      const fs::path file = CopyInto(folder, {kelvo::test::CorporaDir() / "exiftool-images" / name})[0];
      const std::string original = ReadFileBytes(file);
      LoadedImage image(file);
      ASSERT_TRUE(image.get()) << name;
      if (drop) image.DropRecords();
      ASSERT_EQ(Flush(image, file), 1) << name << " error " << KbaGetLastError();
      EXPECT_EQ(ReadFileBytes(file), original) << name << (drop ? " without records" : " with its records");
    }
  }
}

// The stream copy writes the metadata into a copy for the formats that can take it.
TEST_F(MetadataFlush, StreamCopyWritesTheRecordsIntoTheCopy) {
  const fs::path folder = kelvo::test::MakeTempDir("copy");
  const fs::path file = CopyInto(folder, {kelvo::test::CorporaDir() / "exiftool-images" / "Nikon.jpg"})[0];
  LoadedImage image(file);
  ASSERT_TRUE(image.get());
  SetArtist(image.Exif(), kArtist);
  const fs::path copy = folder / "copy.jpg";
  {
    tagSTREAMCB input{};
    tagSTREAMCB output{};
    ASSERT_TRUE(KimOpenFileStream(kp::Utf8ToWide(file.string()).c_str(), L"rb", 0, &input, 1));
    ASSERT_TRUE(KimOpenFileStream(kp::Utf8ToWide(copy.string()).c_str(), L"wb", 0, &output, 1));
    EXPECT_EQ(KimStreamCopyWithInfo(&input, &output, image.get(), kKimFormatJPEG, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(KimStreamCopyWithInfo(&input, &output, image.get(), kKimFormatBMP, nullptr, nullptr, nullptr), -1);
    // A JPEG file is no HD Photo or JPEG XR container.
    ASSERT_EQ(input.seek(&input, 0, 0), 0);
    EXPECT_EQ(KimStreamCopyWithInfo(&input, &output, image.get(), kKimFormatJXR, nullptr, nullptr, nullptr), kKbaFailed);
    EXPECT_EQ(KimStreamCopyWithInfo(nullptr, &output, image.get(), kKimFormatJPEG, nullptr, nullptr, nullptr), -3);
    EXPECT_EQ(KimStreamCopyWithInfo(&input, &output, 0, kKimFormatJPEG, nullptr, nullptr, nullptr), -3);
    KimCloseFileStream(&input, 1);
    KimCloseFileStream(&output, 1);
  }
  EXPECT_TRUE(ToolTags({copy}).begin()->second.contains("-IFD0:Artist=" + std::string(kArtist)));
  EXPECT_EQ(ScanData(ReadFileBytes(copy)), ScanData(ReadFileBytes(file)));
}

}  // namespace
