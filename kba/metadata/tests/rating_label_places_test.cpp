// SPDX-License-Identifier: GPL-3.0-or-later
// The rating and the colour label written into real files land in XMP, where other programs
// read them (a new packet where the file had none, the side file of a camera RAW file), while
// the EXIF data keeps the rating where the file has EXIF data; the reference tool finds every
// other tag and the decoded pixels as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "kba/kba_error.h"
#include "kba/kim.h"
#include "kba/kim_info.h"
#include "kba/kim_info_files.h"
#include "kba/kim_loading.h"
#include "kba/kim_settings.h"
#include "kba/metadata/tests/iptc_xmp_test_support.h"
#include "kba/runtime/last_error.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using Tags = std::map<std::string, std::string>;
using kelvo::test::RunProgram;

constexpr char kExiftool[] = "/usr/bin/exiftool";
constexpr char kLabel[] = "Sea green";
constexpr int kRating = 4;

// The tags that a rewrite may change besides the rating and the label: the file's own facts
// (size, times), the tool's, the name of the toolkit that wrote the XMP packet, and where the
// thumbnail lies in the EXIF block that grew by the rating.
bool IsBookkeeping(const std::string& tag) {
  return tag.rfind("System:", 0) == 0 || tag.rfind("ExifTool:", 0) == 0 || tag == "XMP-x:XMPToolkit" ||
         tag == "IFD1:ThumbnailOffset";
}

Tags AllTags(const fs::path& file) { return iptc_xmp_test::ExiftoolTags(file, {}); }
Tags XmpTags(const fs::path& file) { return iptc_xmp_test::ExiftoolTags(file, {"-XMP:all"}); }

void RunTool(const std::string& program, const std::vector<std::string>& args) {
  const kelvo::test::RunResult result = RunProgram(program, args);
  ASSERT_EQ(result.exit_code, 0) << program << ": " << result.err;
}

// The signature of the decoded pixels as the reference imaging tool computes it.
std::string PixelSignature(const fs::path& file) {
  const kelvo::test::RunResult result = RunProgram("/usr/bin/identify", {"-format", "%#", file.string()});
  EXPECT_EQ(result.exit_code, 0) << result.err;
  return result.out;
}

class RatingLabelPlaces : public StartedLibrary {
 protected:
  // Loads the file's metadata as the folder items do, sets the rating and the label and writes
  // them back into the file; the flush's answer.
  static bool WriteRatingAndLabel(const fs::path& file) {
    const std::wstring path = kp::Utf8ToWide(file.string());
    const HIMAGE image = KimLoadImageFromFileW(path.c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr);
    if (!image) {
      ADD_FAILURE() << "cannot load " << file;
      return false;
    }
    InfoItemDetails rating{};
    rating.id = 91;
    rating.type = kInfoTypeInteger;
    rating.size = 4;
    rating.value.integer = kRating;
    EXPECT_TRUE(KimInfoSetDataValue(image, nullptr, &rating));
    const std::wstring label = kp::Utf8ToWide(kLabel);
    InfoItemDetails text{};
    text.id = 107;
    text.type = kInfoTypeText;
    text.size = static_cast<uint32_t>((label.size() + 1) * sizeof(wchar_t));
    EXPECT_TRUE(KimInfoSetDataValue(image, label.c_str(), &text));
    const bool flushed = KimInfoFlushW(image, path.c_str()) != 0;
    KIMDeleteImage(image);
    return flushed;
  }

  // The rating as the metadata layer reads the file again.
  static int ReadRating(const fs::path& file) {
    const std::wstring path = kp::Utf8ToWide(file.string());
    const HIMAGE image = KimLoadImageFromFileW(path.c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr);
    InfoItemDetails rating{};
    rating.id = 91;
    const int value = image && KimInfoGetDataValue(image, nullptr, &rating) ? rating.value.integer : -1;
    if (image) KIMDeleteImage(image);
    return value;
  }

  // Every change between the readings is the rating or the label; `exif_rating` says whether
  // the EXIF data holds the rating now.
  static void ExpectOnlyRatingAndLabelChanged(const Tags& before, const Tags& after, bool exif_rating) {
    std::set<std::string> changed;
    for (const auto& [tag, values] : iptc_xmp_test::ChangedTags(before, after))
      if (!IsBookkeeping(tag)) changed.insert(tag);
    std::set<std::string> expected = {"XMP-xmp:Rating", "XMP-xmp:Label"};
    if (exif_rating) expected.insert("IFD0:Rating");
    EXPECT_EQ(changed, expected);
    EXPECT_EQ(after.count("XMP-xmp:Rating") ? after.at("XMP-xmp:Rating") : "", std::to_string(kRating));
    EXPECT_EQ(after.count("XMP-xmp:Label") ? after.at("XMP-xmp:Label") : "", kLabel);
    if (exif_rating) {
      EXPECT_EQ(after.count("IFD0:Rating") ? after.at("IFD0:Rating") : "", std::to_string(kRating));
    }
  }

  const fs::path dir_ = kelvo::test::MakeTempDir("rating_places");
};

TEST_F(RatingLabelPlaces, JpegTiffAndPngFilesGetTheirXmpPlace) {
  struct Case {
    const char* name;
    std::vector<std::string> tagging;  // what the reference tool writes into the new file first
    bool exif;                         // whether the file has EXIF data
  };
  const Case cases[] = {
      {"bare.jpg", {}, false},
      {"exif.jpg", {"-EXIF:Make=TestCam", "-EXIF:DateTimeOriginal=2021:04:05 06:07:08"}, true},
      {"xmp.jpg", {"-XMP-dc:Title=Harbour", "-XMP-photoshop:City=Porto"}, false},
      {"rated.jpg", {"-EXIF:Make=TestCam", "-XMP-dc:Title=Harbour", "-XMP:Rating=2", "-EXIF:Rating=2",
                     "-XMP:Label=Red", "-IPTC:Keywords=quay"}, true},
      {"bare.tif", {}, true},  // a TIFF file's first directory is its EXIF data
      {"tagged.tif", {"-EXIF:Make=TestCam", "-EXIF:Artist=Ann", "-XMP-dc:Title=Harbour"}, true},
      {"bare.png", {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir_ / c.name;
    RunTool("/usr/bin/convert", {"-size", "96x64", "gradient:navy-orange", "-strip", file.string()});
    if (!c.tagging.empty()) {
      std::vector<std::string> args = {"-q", "-overwrite_original"};
      args.insert(args.end(), c.tagging.begin(), c.tagging.end());
      args.push_back(file.string());
      RunTool(kExiftool, args);
    }
    const Tags before = AllTags(file);
    const std::string pixels = PixelSignature(file);
    EXPECT_TRUE(WriteRatingAndLabel(file)) << "error " << KbaGetLastError();
    ExpectOnlyRatingAndLabelChanged(before, AllTags(file), c.exif);
    EXPECT_EQ(PixelSignature(file), pixels);
    EXPECT_EQ(ReadRating(file), kRating);
  }
}

TEST_F(RatingLabelPlaces, CameraFilesKeepEveryOtherTag) {
  KELVO_NEED_CORPORA();
  // Maker notes, IPTC and XMP of several programs (an XMP packet continued in further segments,
  // files without EXIF data), and a TIFF file with its EXIF directories.
  for (const char* name :
       {"Canon.jpg", "Nikon.jpg", "Olympus.jpg", "MWG.jpg", "ExtendedXMP.jpg", "IPTC.jpg", "ExifTool.tif"}) {
    SCOPED_TRACE(name);
    const fs::path file = dir_ / name;
    fs::copy_file(kelvo::test::CorporaDir() / "exiftool-images" / name, file);
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    const Tags before = AllTags(file);
    const std::string pixels = PixelSignature(file);
    EXPECT_TRUE(WriteRatingAndLabel(file)) << "error " << KbaGetLastError();
    const bool exif = std::any_of(before.begin(), before.end(),
                                  [](const auto& tag) { return tag.first.rfind("IFD0:", 0) == 0; });
    ExpectOnlyRatingAndLabelChanged(before, AllTags(file), exif);
    EXPECT_EQ(PixelSignature(file), pixels);
  }
}

TEST_F(RatingLabelPlaces, CameraRawFilesKeepTheirBytesAndGetASideFile) {
  KELVO_NEED_CORPORA();
  // A side file written by another program, whose properties stay.
  const std::string side_file =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='http://www.w3.org/1999/02/22-rdf-syntax-ns#'>"
      "<rdf:Description rdf:about='' xmlns:dc='http://purl.org/dc/elements/1.1/' "
      "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmp:Rating='1'><dc:title><rdf:Alt>"
      "<rdf:li xml:lang='x-default'>Harbour</rdf:li></rdf:Alt></dc:title></rdf:Description></rdf:RDF></x:xmpmeta>";
  struct Case {
    const char* name;
    bool side_file;   // whether the RAW file has a side file already
    bool own_packet;  // whether the RAW file holds an XMP packet of its own (written by exiftool)
  };
  for (const Case& c : {Case{"bare.nef", false, false}, Case{"sided.nef", true, false},
                        Case{"packeted.nef", false, true}}) {
    SCOPED_TRACE(c.name);
    const fs::path raw = dir_ / c.name;
    fs::copy_file(kelvo::test::CorporaDir() / "exiftool-images" / "Nikon.nef", raw);
    fs::permissions(raw, fs::perms::owner_write, fs::perm_options::add);
    if (c.own_packet) {
      ASSERT_EQ(kelvo::test::RunProgram("/usr/bin/exiftool",
                                        {"-q", "-m", "-overwrite_original", "-XMP-dc:Title=Harbour", raw.string()})
                    .exit_code,
                0);
    }
    const fs::path side = fs::path(raw).replace_extension(".xmp");
    if (c.side_file) kelvo::test::WriteFileBytes(side, side_file);
    const std::string bytes = kelvo::test::ReadFileBytes(raw);
    // Without a side file, the packet of the RAW file itself is the one that changes.
    const Tags before = XmpTags(c.side_file ? side : raw);
    EXPECT_TRUE(WriteRatingAndLabel(raw)) << "error " << KbaGetLastError();
    EXPECT_TRUE(kelvo::test::ReadFileBytes(raw) == bytes) << "the RAW file was rewritten";
    ASSERT_TRUE(fs::exists(side));
    const Tags after = XmpTags(side);
    ExpectOnlyRatingAndLabelChanged(before, after, false);
    if (c.side_file || c.own_packet) {
      EXPECT_EQ(after.count("XMP-dc:Title") ? after.at("XMP-dc:Title") : "", "Harbour")
          << "the properties the photo had stay in its side file";
    }
    EXPECT_EQ(ReadRating(raw), kRating);
  }

  // While side files are not read, the RAW file is not written at all.
  const fs::path raw = dir_ / "unread.nef";
  fs::copy_file(kelvo::test::CorporaDir() / "exiftool-images" / "Nikon.nef", raw);
  fs::permissions(raw, fs::perms::owner_write, fs::perm_options::add);
  const std::string bytes = kelvo::test::ReadFileBytes(raw);
  KimSetReadFromAdobeXMP(0);
  EXPECT_FALSE(WriteRatingAndLabel(raw));
  EXPECT_EQ(KbaGetLastError(), kKbaUnsupported);
  KimSetReadFromAdobeXMP(1);
  EXPECT_TRUE(kelvo::test::ReadFileBytes(raw) == bytes) << "the RAW file was rewritten";
  EXPECT_FALSE(fs::exists(dir_ / "unread.xmp"));
}

}  // namespace
