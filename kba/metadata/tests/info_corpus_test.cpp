// SPDX-License-Identifier: GPL-3.0-or-later
// Items read from real files (the camera files of the corpora, photos the reference tool
// tagged) agree with the reference tool's reading of the same files.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/kba_error.h"
#include "kba/kim.h"
#include "kba/kim_info.h"
#include "kba/kim_info_files.h"
#include "kba/kim_loading.h"
#include "kba/kim_settings.h"
#include "kba/metadata/info_items.h"
#include "kba/metadata/primary_sources.h"
#include "kba/metadata/tests/iptc_xmp_test_support.h"
#include "kba/metadata/tests/metadata_test_support.h"
#include "kba/runtime/last_error.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"
#include "tests/support/test_support.h"

namespace {

// Compares the item layer with exiftool in both directions: items read from tagged files, and tags
// that exiftool finds after items were written. ExiftoolTags gives a map from "group:tag" to text;
// the Expect helpers look up a tag there and read the matching item, by its number, from the
// loaded image. Which record is read first is a setting of the library and not of an image, so
// this fixture sets 1 before a test and 4 after it. Tests that write flush the image and delete
// its handle before exiftool reads the file.
class CorpusItems : public StartedLibrary {
 protected:
  void SetUp() override {
    StartedLibrary::SetUp();
    KELVO_NEED_CORPORA();
    KimInfoSetPrimarySourceRead(1);
  }
  // Sets 4 whatever the test left behind, since a test may switch the source itself while it runs.
  void TearDown() override {
    KimInfoSetPrimarySourceRead(4);
    StartedLibrary::TearDown();
  }
};

// Takes only the lower-case extension ".jpg". A directory iterator has no fixed order, so the sort
// keeps the order of files, and of failure messages, the same between runs.
std::vector<std::filesystem::path> CameraJpegs() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(kelvo::test::CorporaDir() / "exiftool-images"))
    if (entry.path().extension() == ".jpg") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

using metadata_test::LoadMetadata;

using metadata_test::ReadItem;

// Gives no value when the tag is missing, does not start with a number, or is not finite. The last
// check is needed because %lf also accepts "inf" and "nan", which could not be compared with a
// tolerance.
std::optional<double> Number(const std::map<std::string, std::string>& tags, const std::string& tag) {
  const auto found = tags.find(tag);
  if (found == tags.end()) return std::nullopt;
  double value = 0;
  if (std::sscanf(found->second.c_str(), "%lf", &value) != 1 || !std::isfinite(value)) return std::nullopt;
  return value;
}

double Degrees(const GPSCoordinate& c) {
  const auto part = [](uint32_t n, uint32_t d) { return d ? static_cast<double>(n) / d : 0.0; };
  return part(c.degrees_numerator, c.degrees_denominator) + part(c.minutes_numerator, c.minutes_denominator) / 60 +
         part(c.seconds_numerator, c.seconds_denominator) / 3600;
}

// Writes the time the way EXIF does, with colons in the date as well, so that it can be compared
// with exiftool's text as it stands.
std::string DateText(FILETIME time) {
  SYSTEMTIME parts;
  InfoTimeToParts(time, parts);
  char text[64];
  std::snprintf(text, sizeof text, "%04u:%02u:%02u %02u:%02u:%02u", parts.wYear, parts.wMonth, parts.wDay, parts.wHour,
                parts.wMinute, parts.wSecond);
  return text;
}

// The Expect helpers return void, so a failed ASSERT leaves only the helper and the caller goes on
// with the next item of the same file.
void ExpectText(HIMAGE image, uint32_t id, const std::map<std::string, std::string>& tags, const std::string& tag,
                const std::string& file) {
  const auto found = tags.find(tag);
  const std::optional<InfoValue> value = ReadItem(image, id);
  std::string expected = found == tags.end() ? std::string() : found->second;
  // Drops the trailing spaces of a padded text. When there is nothing but spaces, or no text at
  // all, the search gives npos, and npos + 1 wraps to 0, so the whole string is erased.
  expected.erase(expected.find_last_not_of(' ') + 1);
  // A missing or blank tag sets no expectation: the item may then be absent or hold a value from
  // elsewhere.
  if (expected.empty()) return;
  ASSERT_TRUE(value) << file << " " << tag;
  EXPECT_EQ(kp::WideToUtf8(value->text), expected) << file << " " << tag;
}

void ExpectNumber(HIMAGE image, uint32_t id, const std::map<std::string, std::string>& tags, const std::string& tag,
                  const std::string& file) {
  const std::optional<double> expected = Number(tags, tag);
  const std::optional<InfoValue> value = ReadItem(image, id);
  if (!expected) return;
  ASSERT_TRUE(value) << file << " " << tag;
  // A value that has no number becomes NAN, which is near nothing, so the comparison fails instead
  // of reading an empty optional.
  const double read = value->Number().value_or(NAN);
  // The tolerance is one part in ten thousand with a floor of 1e-6. A focal length of 50 may be
  // off by 0.005; for an exposure of 0.004 the relative part would be 4e-7, so the floor applies.
  EXPECT_NEAR(read, *expected, std::max(1e-4 * std::fabs(*expected), 1e-6)) << file << " " << tag;
}

// Checks both ways: a date that can be formed must be read as item 12, and a text that cannot be
// turned into a time must leave the item absent.
void ExpectDate(HIMAGE image, const std::map<std::string, std::string>& tags, const std::string& file) {
  const auto found = tags.find("ExifIFD:DateTimeOriginal");
  if (found == tags.end()) return;
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  // All six fields have to scan and then form a time that InfoTimeFromParts accepts. Blank or
  // partly filled dates fail on the count, out-of-range parts on the conversion.
  const bool valid = std::sscanf(found->second.c_str(), "%4d:%2d:%2d %2d:%2d:%2d", &year, &month, &day, &hour, &minute,
                                 &second) == 6 &&
                     InfoTimeFromParts(year, month, day, hour, minute, second).has_value();
  const std::optional<InfoValue> value = ReadItem(image, 12);
  ASSERT_EQ(value.has_value(), valid) << file << " " << found->second;
  if (valid) {
    // "YYYY:MM:DD HH:MM:SS" has 19 characters; the cut drops whatever a camera wrote after the
    // seconds.
    EXPECT_EQ(DateText(value->inline_value.time), found->second.substr(0, 19)) << file;
  }
}

// Compares the size of the angle and its direction separately, because the GPS tags of EXIF hold
// an unsigned angle and a reference letter.
void ExpectGps(HIMAGE image, uint32_t id, const std::map<std::string, std::string>& tags, const std::string& tag,
               const std::string& file) {
  const std::optional<double> expected = Number(tags, "GPS:" + tag);
  if (!expected) return;
  const std::optional<InfoValue> value = ReadItem(image, id);
  ASSERT_TRUE(value) << file << " " << tag;
  EXPECT_NEAR(Degrees(value->gps), *expected, 1e-6) << file << " " << tag;
  const auto reference = tags.find("GPS:" + tag + "Ref");
  // A file may have the angle without its reference, and then only the angle is checked.
  if (reference != tags.end() && !reference->second.empty()) {
    EXPECT_EQ(static_cast<char>(value->gps.reference), reference->second[0]) << file << " " << tag;
  }
}

TEST_F(CorpusItems, CameraValuesAgreeWithTheReferenceTool) {
  int files_with_exif = 0;
  for (const std::filesystem::path& path : CameraJpegs()) {
    const std::string file = path.filename().string();
    const HIMAGE image = LoadMetadata(path);
    // A file that does not load is passed over here; the count at the end keeps the test from
    // succeeding when too many are.
    if (!image) continue;
    const std::map<std::string, std::string> tags = iptc_xmp_test::ExiftoolTags(path, {"-EXIF:all"});
    // Only files with a camera make count, since others may give the helpers nothing to compare.
    files_with_exif += tags.count("IFD0:Make") ? 1 : 0;
    ExpectText(image, 35, tags, "IFD0:Make", file);
    ExpectText(image, 36, tags, "IFD0:Model", file);
    ExpectNumber(image, 28, tags, "IFD0:Orientation", file);
    ExpectNumber(image, 21, tags, "ExifIFD:ISO", file);
    ExpectNumber(image, 16, tags, "ExifIFD:ExposureTime", file);
    ExpectNumber(image, 17, tags, "ExifIFD:FNumber", file);
    ExpectNumber(image, 19, tags, "ExifIFD:FocalLength", file);
    ExpectNumber(image, 20, tags, "ExifIFD:FocalLengthIn35mmFormat", file);
    ExpectNumber(image, 23, tags, "ExifIFD:ExposureCompensation", file);
    ExpectDate(image, tags, file);
    ExpectGps(image, 83, tags, "GPSLatitude", file);
    ExpectGps(image, 82, tags, "GPSLongitude", file);
    KIMDeleteImage(image);
  }
  // Each helper returns quietly when its tag is missing, so without this floor the test could pass
  // having compared next to nothing.
  EXPECT_GT(files_with_exif, 20);
}

// The texts of an item as the tool lists them (members joined by its separator).
std::string ItemText(HIMAGE image, uint32_t id) {
  // ItemText gives an absent item a text of its own, so that a comparison fails with a readable
  // message and tests can also ask for absence.
  const std::optional<InfoValue> value = ReadItem(image, id);
  if (!value) return "<absent>";
  if (value->type != kInfoTypeTextList) {
    // A text item joins several members with "; "; the tool's list separator stands for it.
    std::string text = kp::WideToUtf8(InfoConvert(*value, kInfoTypeText)->text);
    // Each round replaces the first "; " left in the text. The loop ends only because the
    // separator put in its place does not itself contain "; ".
    for (size_t at; (at = text.find("; ")) != std::string::npos;) text.replace(at, 2, iptc_xmp_test::kListSeparator);
    return text;
  }
  std::string joined;
  for (const std::wstring& member : value->list)
    joined += (joined.empty() ? "" : iptc_xmp_test::kListSeparator) + kp::WideToUtf8(member);
  return joined;
}

TEST_F(CorpusItems, TextsOfEachRecordAgreeWithTheReferenceTool) {
  // Ties an item to the tag of one record. The same item can appear once for each record, as 4
  // does with IPTC:ObjectName under source 2 and XMP-dc:Title under source 4.
  struct Mapping {
    int source;
    uint32_t id;
    const char* tag;
  };
  const Mapping mappings[] = {
      {2, 4, "IPTC:ObjectName"}, {2, 5, "IPTC:By-line"},        {2, 6, "IPTC:Caption-Abstract"},
      {2, 9, "IPTC:Keywords"},   {2, 42, "IPTC:City"},          {2, 44, "IPTC:Country-PrimaryLocationName"},
      {4, 4, "XMP-dc:Title"},    {4, 6, "XMP-dc:Description"},  {4, 9, "XMP-dc:Subject"},
      {4, 8, "XMP-dc:Rights"},   {4, 42, "XMP-photoshop:City"}, {4, 91, "XMP-xmp:Rating"},
      {4, 107, "XMP-xmp:Label"},
  };
  int compared = 0;
  for (const std::filesystem::path& path : CameraJpegs()) {
    const std::string file = path.filename().string();
    const HIMAGE image = LoadMetadata(path);
    if (!image) continue;
    const std::map<std::string, std::string> tags = iptc_xmp_test::ExiftoolTags(path, {"-IPTC:all", "-XMP:all"});
    for (const Mapping& mapping : mappings) {
      const auto found = tags.find(mapping.tag);
      // Tags that are missing or hold only spaces are left out and do not count as compared.
      if (found == tags.end() || found->second.find_first_not_of(' ') == std::string::npos) continue;
      // Switched between reads of one loaded image: the source takes effect when an item is read,
      // so the file need not be loaded again for the other record.
      KimInfoSetPrimarySourceRead(mapping.source);
      EXPECT_EQ(ItemText(image, mapping.id), found->second) << file << " " << mapping.tag;
      ++compared;
    }
    KIMDeleteImage(image);
  }
  // Guards against a run in which almost no file had any of the mapped tags.
  EXPECT_GT(compared, 20);
}

// Photos made by ImageMagick that exiftool tags with IPTC alone, in each container that
// carries an IPTC record: the record's texts in the legacy encoding and, with 1:90, in UTF-8.
class IptcTaggedItems : public StartedLibrary {
 protected:
  // Makes a photo from ImageMagick's built-in "rose:" picture, the container following from the
  // extension of the name, and tags it with exiftool. The checks are EXPECT because a gtest ASSERT
  // cannot be used in a function that returns a value.
  std::filesystem::path Tagged(const std::string& name, const std::vector<std::string>& charset) {
    const std::filesystem::path file = folder_ / name;
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"rose:", file.string()}).exit_code, 0) << name;
    // The arguments are UTF-8 whatever encoding the record gets. Naming Keywords twice adds two
    // members, which is what makes the list case worth testing.
    std::vector<std::string> args = {"-q", "-overwrite_original", "-IPTC:Keywords=sea", "-IPTC:Keywords=M\xC3\xB6we",
                                     "-IPTC:Caption-Abstract=Boats in the harbour", "-IPTC:By-line=Ann",
                                     "-IPTC:ObjectName=Harbour", "-IPTC:City=K\xC3\xADl", "-IPTC:Writer-Editor=Bo",
                                     "-IPTC:Country-PrimaryLocationName=Deutschland",
                                     "-IPTC:SupplementalCategories=boats"};
    // The character set comes before the file name with the other assignments; an empty list
    // leaves the record without a 1:90 entry.
    args.insert(args.end(), charset.begin(), charset.end());
    args.push_back(file.string());
    const kelvo::test::RunResult tagged = kelvo::test::RunProgram("/usr/bin/exiftool", args);
    EXPECT_EQ(tagged.exit_code, 0) << name << " " << tagged.err;
    return file;
  }
  // Loaded as the archive and the catalogue load a file for its metadata.
  static HIMAGE Load(const std::filesystem::path& file) {
    return KimLoadImageFromFileW(kp::Utf8ToWide(file.string()).c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr,
                                 nullptr);
  }

  // gtest builds a new fixture object for each test, so each test gets a folder of its own.
  std::filesystem::path folder_ = kelvo::test::MakeTempDir("iptc_tagged");
};

TEST_F(IptcTaggedItems, TextsAndKeywordsAgreeWithTheReferenceTool) {
  const std::pair<uint32_t, const char*> items[] = {
      {4, "IPTC:ObjectName"},  {5, "IPTC:By-line"},       {6, "IPTC:Caption-Abstract"},
      {9, "IPTC:Keywords"},    {41, "IPTC:Writer-Editor"}, {42, "IPTC:City"},
      {44, "IPTC:Country-PrimaryLocationName"}, {39, "IPTC:SupplementalCategories"},
  };
  const std::vector<std::string> utf8 = {"-IPTC:CodedCharacterSet=UTF8"};
  // Both encodings are tried in JPEG, while TIFF has only the UTF-8 case and PSD only the legacy
  // one.
  for (const auto& [name, charset] : {std::pair{"legacy.jpg", std::vector<std::string>{}}, std::pair{"utf8.jpg", utf8},
                                      std::pair{"photo.tif", utf8}, std::pair{"photo.psd", std::vector<std::string>{}}}) {
    const std::filesystem::path file = Tagged(name, charset);
    const std::map<std::string, std::string> tags = iptc_xmp_test::ExiftoolTags(file, {"-IPTC:all"});
    // The list holds either no argument or one, so its size is also the number of character set
    // tags expected. This proves that the file really has the encoding the case is about.
    ASSERT_EQ(tags.count("IPTC:CodedCharacterSet"), charset.size()) << name;
    const HIMAGE image = Load(file);
    ASSERT_NE(image, 0u) << name;
    for (const auto& [id, tag] : items) {
      // Makes sure that exiftool sees the tag before at() is used, which would throw for a missing
      // one.
      ASSERT_TRUE(tags.count(tag)) << name << " " << tag;
      EXPECT_EQ(ItemText(image, id), tags.at(tag)) << name << " " << tag;
    }
    KIMDeleteImage(image);
  }
}

// With keywords from IPTC switched off, the IPTC keywords are left unread and the texts stay.
TEST_F(IptcTaggedItems, TheOptionKeepsKeywordsFromIptcUnread) {
  const std::filesystem::path file = Tagged("photo.jpg", {});
  // Switched off before the load, so that neither loading nor reading may pick the keywords up.
  KimSetReadKeywordsFromIPTC(0);
  const HIMAGE image = Load(file);
  ASSERT_NE(image, 0u);
  EXPECT_EQ(ItemText(image, 9), "<absent>");
  // The caption comes from the same IPTC record and shows that the option holds back the keywords
  // alone.
  EXPECT_EQ(ItemText(image, 6), "Boats in the harbour");
  // Switching the option on again makes the keywords appear in the image already loaded, so the
  // choice is made when the item is read. It also puts the setting back for later tests.
  KimSetReadKeywordsFromIPTC(1);
  EXPECT_EQ(ItemText(image, 9), "sea" + std::string(iptc_xmp_test::kListSeparator) + "M\xC3\xB6we");
  KIMDeleteImage(image);
}

// Adds writing to the corpus fixture, since its test changes copies of corpus files that already
// carry metadata.
class WrittenItems : public CorpusItems {
 protected:
  // A value travels in one of two ways: texts, lists and coordinates through the buffer, with its
  // size in bytes, and small values inside the details with a null buffer.
  void Set(HIMAGE image, uint32_t id, uint8_t type, const void* buffer, uint32_t size,
           decltype(InfoItemDetails::value) value = {}) {
    InfoItemDetails details = {};
    details.id = id;
    details.type = type;
    details.size = size;
    details.value = value;
    ASSERT_TRUE(KimInfoSetDataValue(image, buffer, &details)) << id;
  }
  void SetText(HIMAGE image, uint32_t id, const std::wstring& text) {
    // The size is in bytes and includes the terminating zero. With a four-byte wchar_t, "Blue"
    // takes (4 + 1) * 4 = 20 bytes.
    Set(image, id, kInfoTypeText, text.c_str(), static_cast<uint32_t>((text.size() + 1) * sizeof(wchar_t)));
  }
};

TEST_F(WrittenItems, TheReferenceToolReadsTheWrittenValues) {
  for (const char* name : {"ExifTool.jpg", "Canon.jpg"}) {
    // The flush rewrites the file, so the test works on a copy and leaves the corpus as it was.
    const std::filesystem::path file = kelvo::test::MakeTempDir("written") / name;
    std::filesystem::copy_file(kelvo::test::CorporaDir() / "exiftool-images" / name, file);
    // copy_file takes the permissions along, so a copy of a read-only corpus file could not be
    // written without this.
    std::filesystem::permissions(file, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    const std::wstring path = kp::Utf8ToWide(file.string());
    const HIMAGE image = LoadMetadata(file);
    ASSERT_NE(image, 0u) << name;
    SetText(image, 4, L"Caf\u00E9 at dusk");
    SetText(image, 107, L"Blue");
    // Each member ends with a zero and the list with one more, which the literal adds by itself.
    // sizeof therefore covers 4 + 1 + 4 + 1 + 1 = 11 characters.
    const wchar_t keywords[] = L"caf\u00E9\0dusk\0";
    Set(image, 9, kInfoTypeTextList, keywords, sizeof keywords);
    decltype(InfoItemDetails::value) value = {};
    value.time = *InfoTimeFromParts(2022, 5, 6, 7, 8, 9);
    Set(image, 12, kInfoTypeFileTime, nullptr, 8, value);
    // Cleared before each new kind of value, so that nothing of the last one is left in the bytes
    // that the next one does not fill.
    value = {};
    value.integer = 4;
    Set(image, 91, kInfoTypeInteger, nullptr, 4, value);
    value = {};
    value.rational = {1, 250};
    Set(image, 16, kInfoTypeRational, nullptr, 8, value);
    // The numerator field is unsigned, so -125 is stored as 4294967171 and the signed type tells
    // the library to read it back as -125. The value is -12.5, which the file holds as altitude
    // 12.5 with reference 1, as expected below.
    value.rational = {static_cast<uint32_t>(-125), 10};
    Set(image, 84, kInfoTypeSRational, nullptr, 8, value);
    // 33 degrees, 51 minutes and 3540/100 = 35.4 seconds south. The seconds use a denominator
    // other than 1 to show that the fraction is kept.
    const GPSCoordinate latitude = {33, 1, 51, 1, 3540, 100, 'S'};
    Set(image, 83, kInfoTypeGPS, &latitude, sizeof latitude);
    ASSERT_TRUE(KimInfoFlushW(image, path.c_str())) << name << " error " << KbaGetLastError();
    KIMDeleteImage(image);

    std::map<std::string, std::string> tags = iptc_xmp_test::ExiftoolTags(file, {"-EXIF:all", "-XMP:all", "-IPTC:all"});
    const std::string sep = iptc_xmp_test::kListSeparator;
    // One write can land in several records with different limits: the title keeps its accent in
    // XMP, while the ASCII text in IFD0 gets a question mark for it. The exposure of 1/250 reads
    // as 0.004.
    const std::pair<const char*, std::string> expected[] = {
        {"XMP-dc:Title", "Caf\xC3\xA9 at dusk"},
        {"IFD0:ImageDescription", "Caf? at dusk"},
        {"XMP-xmp:Label", "Blue"},
        {"XMP-dc:Subject", "caf\xC3\xA9" + sep + "dusk"},
        {"ExifIFD:DateTimeOriginal", "2022:05:06 07:08:09"},
        {"XMP-xmp:Rating", "4"},
        {"IFD0:Rating", "4"},
        {"ExifIFD:ExposureTime", "0.004"},
        {"GPS:GPSLatitudeRef", "S"},
        {"GPS:GPSAltitudeRef", "1"},
        {"GPS:GPSAltitude", "12.5"},
    };
    // Indexing the map gives an empty text for a missing tag, so it shows as a failed comparison;
    // this is why the map is not const.
    for (const auto& [tag, text] : expected) EXPECT_EQ(tags[tag], text) << name << " " << tag;
    EXPECT_NEAR(std::stod(tags["GPS:GPSLatitude"]), 33 + 51 / 60.0 + 35.4 / 3600, 1e-7) << name;
    // The IPTC texts are compared only for a file that has the title in an IPTC record after the
    // write.
    if (tags.count("IPTC:ObjectName")) {
      EXPECT_EQ(tags["IPTC:ObjectName"], "Caf\xC3\xA9 at dusk") << name;
      EXPECT_EQ(tags["IPTC:Keywords"], "caf\xC3\xA9" + sep + "dusk") << name;
    }
  }
}

// Every writable item with a record place, the value written through the item
// layer, the reference tool's numeric text of it, and the tags (with their
// groups) that hold it.
struct PlacedItem {
  uint32_t id;
  InfoValue value;
  std::string text;
  // The prefix before the colon decides the record in RecordOf. The reading test takes the first
  // tag of each record, so order matters if one record has two.
  std::vector<std::string> tags;
};

// Puts the item number into the text, as "v42" for item 42, so that a value that ends up in the
// wrong tag can be recognised.
InfoValue TextValue(uint32_t id) { return InfoValue::Text(L"v" + std::to_wstring(id)); }

// Builds the table anew on each call. Item 51 goes through number() although its value is a text,
// because text() would give it "v51" where a plain "5" is wanted.
std::vector<PlacedItem> PlacedItems() {
  // All date items share this one time. Items 13 and 183 both end up in XMP-xmp:CreateDate, and
  // with different times the one written last would break the check of the other.
  const FILETIME time = *InfoTimeFromParts(2021, 3, 4, 5, 6, 7);
  const std::string date = "2021:03:04 05:06:07";
  const auto text = [](uint32_t id, std::vector<std::string> tags) {
    return PlacedItem{id, TextValue(id), "v" + std::to_string(id), std::move(tags)};
  };
  const auto number = [](uint32_t id, InfoValue value, std::string shown, std::vector<std::string> tags) {
    return PlacedItem{id, std::move(value), std::move(shown), std::move(tags)};
  };
  const auto integer = [&](uint32_t id, int32_t value, std::vector<std::string> tags) {
    return number(id, InfoValue::Integer(value), std::to_string(value), std::move(tags));
  };
  return {
      text(4, {"IFD0:ImageDescription", "IPTC:ObjectName", "XMP-dc:Title"}),
      text(5, {"IFD0:Artist", "IPTC:By-line", "XMP-dc:Creator"}),
      text(6, {"IPTC:Caption-Abstract", "XMP-dc:Description"}),
      text(8, {"IFD0:Copyright", "IPTC:CopyrightNotice", "XMP-dc:Rights"}),
      {9,
       InfoValue::List({L"k1", L"k2"}),
       std::string("k1") + iptc_xmp_test::kListSeparator + "k2",
       {"IPTC:Keywords", "XMP-dc:Subject"}},
      text(10, {"IFD0:DocumentName"}),
      text(11, {"IFD0:PageName"}),
      number(12, InfoValue::Time(time), date, {"ExifIFD:DateTimeOriginal", "XMP-exif:DateTimeOriginal"}),
      // The XMP toolkit keeps exif:DateTimeDigitized as its alias
      // xmp:CreateDate.
      number(13, InfoValue::Time(time), date, {"ExifIFD:CreateDate", "XMP-xmp:CreateDate"}),
      integer(15, 25, {"ExifIFD:Flash"}),
      number(16, InfoValue::Rational(1, 250), "0.004", {"ExifIFD:ExposureTime", "XMP-exif:ExposureTime"}),
      number(17, InfoValue::Float(4.5f), "4.5", {"ExifIFD:FNumber", "XMP-exif:FNumber"}),
      // The aperture values are APEX values, which the tool shows as the
      // F-number 2^(APEX / 2).
      number(18, InfoValue::Float(2), "2", {"ExifIFD:MaxApertureValue", "XMP-exif:MaxApertureValue"}),
      number(19, InfoValue::Float(50), "50", {"ExifIFD:FocalLength", "XMP-exif:FocalLength"}),
      number(20, InfoValue::Float(35), "35", {"ExifIFD:FocalLengthIn35mmFormat", "XMP-exif:FocalLengthIn35mmFormat"}),
      integer(21, 400, {"ExifIFD:ISO", "XMP-exif:ISO"}),
      number(22, InfoValue::Float(1.5f), "1.5", {"ExifIFD:DigitalZoomRatio", "XMP-exif:DigitalZoomRatio"}),
      number(23, InfoValue::SRational(-1, 2), "-0.5",
             {"ExifIFD:ExposureCompensation", "XMP-exif:ExposureCompensation"}),
      integer(24, 5, {"ExifIFD:MeteringMode", "XMP-exif:MeteringMode"}),
      integer(25, 2, {"ExifIFD:ExposureMode", "XMP-exif:ExposureMode"}),
      integer(26, 1, {"ExifIFD:WhiteBalance", "XMP-exif:WhiteBalance"}),
      integer(27, 4, {"ExifIFD:ExposureProgram", "XMP-exif:ExposureProgram"}),
      integer(28, 6, {"IFD0:Orientation", "XMP-tiff:Orientation"}),
      integer(29, 3, {"ExifIFD:Sharpness", "XMP-exif:Sharpness"}),
      integer(30, 7, {"ExifIFD:Contrast", "XMP-exif:Contrast"}),
      integer(31, 8, {"ExifIFD:Saturation", "XMP-exif:Saturation"}),
      integer(32, 9, {"ExifIFD:GainControl", "XMP-exif:GainControl"}),
      integer(33, 10, {"ExifIFD:SceneCaptureType", "XMP-exif:SceneCaptureType"}),
      integer(34, 11, {"ExifIFD:LightSource", "XMP-exif:LightSource"}),
      text(35, {"IFD0:Make", "XMP-tiff:Make"}),
      text(36, {"IFD0:Model", "XMP-tiff:Model"}),
      text(37, {"IFD0:Software", "XMP-xmp:CreatorTool"}),
      text(38, {"IPTC:Category", "XMP-photoshop:Category"}),
      {39,
       InfoValue::List({L"s1", L"s2"}),
       std::string("s1") + iptc_xmp_test::kListSeparator + "s2",
       {"IPTC:SupplementalCategories", "XMP-photoshop:SupplementalCategories"}},
      text(40, {"ExifIFD:ImageUniqueID", "XMP-exif:ImageUniqueID"}),
      text(41, {"IPTC:Writer-Editor", "XMP-photoshop:CaptionWriter"}),
      text(42, {"IPTC:City", "XMP-photoshop:City"}),
      text(43, {"IPTC:Province-State", "XMP-photoshop:State"}),
      text(44, {"IPTC:Country-PrimaryLocationName", "XMP-photoshop:Country"}),
      text(45, {"IPTC:Country-PrimaryLocationCode", "XMP-iptcCore:CountryCode"}),
      text(46, {"IPTC:Credit", "XMP-photoshop:Credit"}),
      text(47, {"IPTC:Source", "XMP-photoshop:Source"}),
      text(48, {"IPTC:Headline", "XMP-photoshop:Headline"}),
      text(49, {"IPTC:SpecialInstructions", "XMP-photoshop:Instructions"}),
      text(50, {"IPTC:OriginalTransmissionReference", "XMP-photoshop:TransmissionReference"}),
      number(51, InfoValue::Text(L"5"), "5", {"IPTC:Urgency", "XMP-photoshop:Urgency"}),
      text(52, {"ExifIFD:RelatedSoundFile", "XMP-exif:RelatedSoundFile"}),
      integer(56, 3, {"IFD0:ResolutionUnit", "XMP-tiff:ResolutionUnit"}),
      text(57, {"IFD0:HostComputer"}),
      integer(58, 65535, {"ExifIFD:ColorSpace", "XMP-exif:ColorSpace"}),
      text(59, {"ExifIFD:LensMake", "XMP-exifEX:LensMake"}),
      number(60, InfoValue::Float(3.5f), "3.5", {"ExifIFD:SubjectDistance", "XMP-exif:SubjectDistance"}),
      number(62, InfoValue::Float(1.5f), "1.5", {"ExifIFD:CompressedBitsPerPixel", "XMP-exif:CompressedBitsPerPixel"}),
      number(63, InfoValue::Float(12.5f), "12.5", {"ExifIFD:FlashEnergy", "XMP-exif:FlashEnergy"}),
      integer(65, 2, {"ExifIFD:SensingMethod", "XMP-exif:SensingMethod"}),
      text(67, {"ExifIFD:UserComment", "XMP-exif:UserComment"}),
      integer(68, 1, {"ExifIFD:CustomRendered", "XMP-exif:CustomRendered"}),
      number(69, InfoValue::SRational(-1, 4), "-0.25", {"ExifIFD:BrightnessValue", "XMP-exif:BrightnessValue"}),
      number(70, InfoValue::Float(4), "4", {"ExifIFD:ApertureValue", "XMP-exif:ApertureValue"}),
      integer(73, 3, {"ExifIFD:SubjectDistanceRange", "XMP-exif:SubjectDistanceRange"}),
      text(74, {"IPTC:EditStatus"}),
      text(75, {"IPTC:FixtureIdentifier"}),
      text(77, {"XMP-aux:Firmware"}),
      text(78, {"ExifIFD:OwnerName", "XMP-exifEX:OwnerName"}),
      text(79, {"ExifIFD:SerialNumber", "XMP-exifEX:SerialNumber"}),
      text(81, {"ExifIFD:LensModel", "XMP-exifEX:LensModel"}),
      number(82, InfoValue::Gps({20, 1, 15, 1, 0, 1, 'E'}), "20.25", {"GPS:GPSLongitude", "XMP-exif:GPSLongitude"}),
      number(83, InfoValue::Gps({10, 1, 30, 1, 0, 1, 'N'}), "10.5", {"GPS:GPSLatitude", "XMP-exif:GPSLatitude"}),
      number(84, InfoValue::SRational(125, 10), "12.5", {"GPS:GPSAltitude", "XMP-exif:GPSAltitude"}),
      text(87, {"IPTC:By-lineTitle", "XMP-photoshop:AuthorsPosition"}),
      integer(91, 4, {"IFD0:Rating", "XMP-xmp:Rating"}),
      integer(93, 75, {"IFD0:RatingPercent"}),
      number(182, InfoValue::Time(time), date, {"IPTC:DateCreated", "XMP-photoshop:DateCreated"}),
      number(183, InfoValue::Time(time), date, {"XMP-xmp:CreateDate"}),
      text(184, {"XMP-iptcCore:IntellectualGenre"}),
      number(104, InfoValue::SRational(-1, 2), "-0.5", {"XMP-aux:FlashCompensation"}),
      text(105, {"IPTC:Sub-location", "XMP-iptcCore:Location"}),
      text(185, {"XMP-aux:SerialNumber"}),
      text(107, {"XMP-xmp:Label"}),
  };
}

// The item's value as the reference tool shows it with numbers unformatted.
std::string ToolText(const InfoValue& value) {
  // Only for times, coordinates and numbers: the default branch uses the result of Number()
  // without a check, so the caller has to deal with texts and lists first.
  switch (value.type) {
    case kInfoTypeFileTime:
      return DateText(value.inline_value.time);
    case kInfoTypeGPS: {
      char text[32];
      // 20 degrees and 15 minutes give "20.25"; the direction is not part of the text.
      std::snprintf(text, sizeof text, "%g", Degrees(value.gps));
      return text;
    }
    default: {
      char text[32];
      // %g drops trailing zeros and keeps six significant digits, enough for the table's values:
      // 1/250 gives "0.004" and 65535 stays "65535".
      std::snprintf(text, sizeof text, "%g", *value.Number());
      return text;
    }
  }
}

// The tool's reading of a value against the expected text: numbers compare as
// numbers, and the IPTC date (a day without its time) as the day of the
// expected date.
void ExpectToolText(const std::string& shown, std::string expected, const std::string& where) {
  // Keeps the ten characters of the day, "2021:03:04".
  if (where.find("IPTC:DateCreated") != std::string::npos) expected.resize(10);
  char* end = nullptr;
  const double number = std::strtod(expected.c_str(), &end);
  // The expected text counts as a number only if strtod used all of it. "0.004" does, while
  // "2021:03:04" stops at the first colon and "v42" at once. An empty text would also end at its
  // zero, hence the last condition.
  if (end && *end == '\0' && !expected.empty()) {
    EXPECT_NEAR(std::strtod(shown.c_str(), nullptr), number, 1e-6) << where << " shows " << shown;
    return;
  }
  // Compares only as much as is expected, so the tool may show more after it, such as a time zone
  // behind the seconds.
  EXPECT_EQ(shown.substr(0, expected.size()), expected) << where;
}

// Supplies the two halves of the round trip: a photo tagged by exiftool, and a write of any item
// value through the item layer.
class ItemPlaces : public StartedLibrary {
 protected:
  // A small JPEG that carries an EXIF block, an IPTC record and an XMP packet,
  // so that a write reaches every record that maps the item.
  std::filesystem::path Photo(const std::string& name, const std::vector<std::string>& tags) {
    const std::filesystem::path file = folder_ / name;
    EXPECT_EQ(kelvo::test::RunProgram("/usr/bin/convert", {"rose:", file.string()}).exit_code, 0);
    // With -n exiftool takes the values as raw numbers, so that 6 can be given for an orientation
    // instead of its description.
    std::vector<std::string> args = {"-q", "-n", "-overwrite_original"};
    args.insert(args.end(), tags.begin(), tags.end());
    args.push_back(file.string());
    const kelvo::test::RunResult tagged = kelvo::test::RunProgram("/usr/bin/exiftool", args);
    EXPECT_EQ(tagged.exit_code, 0) << tagged.err;
    return file;
  }
  // Passes a value the way its type asks for: buffered types are copied into a byte buffer whose
  // length becomes the size, the others go inline in the details with a null buffer.
  static void Write(HIMAGE image, uint32_t id, const InfoValue& value) {
    InfoItemDetails details = {};
    details.id = id;
    details.type = value.type;
    std::vector<BYTE> buffer(value.BufferSize());
    if (InfoIsBuffered(value.type)) {
      ASSERT_TRUE(value.CopyTo(buffer.data(), static_cast<uint32_t>(buffer.size()))) << id;
      details.size = static_cast<uint32_t>(buffer.size());
    } else {
      details.value = value.inline_value;
      details.size = InfoInlineSize(value.type);
    }
    ASSERT_TRUE(KimInfoSetDataValue(image, InfoIsBuffered(value.type) ? buffer.data() : nullptr, &details)) << id;
  }

  std::filesystem::path folder_ = kelvo::test::MakeTempDir("item_places");
};

TEST_F(ItemPlaces, EachWritableItemReachesItsTags) {
  // One starting tag per record makes sure that EXIF, IPTC and XMP all exist before the items are
  // written.
  const std::filesystem::path file =
      Photo("written.jpg", {"-IFD0:Make=start", "-IPTC:City=start", "-XMP-dc:Title=start"});
  const HIMAGE image = LoadMetadata(file);
  ASSERT_NE(image, 0u);
  // All items go into the same image and are saved by one flush, so the test also shows that no
  // item overwrites the tag of another.
  for (const PlacedItem& item : PlacedItems()) Write(image, item.id, item.value);
  ASSERT_TRUE(KimInfoFlushW(image, kp::Utf8ToWide(file.string()).c_str())) << "error " << KbaGetLastError();
  KIMDeleteImage(image);
  const std::map<std::string, std::string> tags =
      iptc_xmp_test::ExiftoolTags(file, {"-EXIF:all", "-IPTC:all", "-XMP:all"});
  for (const PlacedItem& item : PlacedItems()) {
    for (const std::string& tag : item.tags) {
      const auto found = tags.find(tag);
      // EXPECT with a check after it, not ASSERT, so that one run reports every tag that is
      // missing.
      EXPECT_NE(found, tags.end()) << "item " << item.id << " " << tag;
      if (found != tags.end()) ExpectToolText(found->second, item.text, "item " + std::to_string(item.id) + " " + tag);
    }
  }
}

// The record of a tag by its group: EXIF (its directories), IPTC or XMP.
int RecordOf(const std::string& tag) {
  // rfind with position 0 can match only at the start, so it tests for a prefix. What is neither
  // IPTC nor XMP, such as IFD0, ExifIFD and GPS, counts as EXIF.
  if (tag.rfind("IPTC:", 0) == 0) return kInfoSourceIptc;
  return tag.rfind("XMP-", 0) == 0 ? kInfoSourceXmp : kInfoSourceExif;
}

TEST_F(ItemPlaces, TagsTheReferenceToolWritesReadAsTheirItems) {
  // One photo per record, each tag of the record given the item's value, read
  // with that record first.
  for (const int source : {kInfoSourceExif, kInfoSourceIptc, kInfoSourceXmp}) {
    std::vector<std::string> writes;
    std::vector<const PlacedItem*> placed;
    // Kept in a local variable because placed holds pointers into it; the vector has to stay
    // unchanged until the items were read back.
    const std::vector<PlacedItem> items = PlacedItems();
    for (const PlacedItem& item : items) {
      const auto tag = std::find_if(item.tags.begin(), item.tags.end(),
                                    [&](const std::string& name) { return RecordOf(name) == source; });
      // An item without a place in this record is neither written nor expected, as item 10 is in
      // the IPTC and XMP rounds.
      if (tag == item.tags.end()) continue;
      placed.push_back(&item);
      if (item.value.type == kInfoTypeTextList) {
        // One assignment for each member; exiftool gathers repeated ones into a list.
        for (const std::wstring& member : item.value.list) writes.push_back("-" + *tag + "=" + kp::WideToUtf8(member));
      } else if (*tag == "IPTC:DateCreated") {
        // IPTC keeps the day and the time in two tags, so "2021:03:04 05:06:07" is split into its
        // first ten characters and what follows the space.
        writes.push_back("-IPTC:DateCreated=" + item.text.substr(0, 10));
        writes.push_back("-IPTC:TimeCreated=" + item.text.substr(11));
      } else {
        writes.push_back("-" + *tag + "=" + item.text);
      }
    }
    const std::filesystem::path file = Photo("tagged" + std::to_string(source) + ".jpg", writes);
    // Makes the record under test the first to be read, so that a value from the image's other
    // data does not answer for it.
    KimInfoSetPrimarySourceRead(source);
    const HIMAGE image = LoadMetadata(file);
    ASSERT_NE(image, 0u) << source;
    for (const PlacedItem* item : placed) {
      const std::string where = "record " + std::to_string(source) + " item " + std::to_string(item->id);
      const std::optional<InfoValue> value = ReadItem(image, item->id);
      EXPECT_TRUE(value) << where;
      // Goes on after a missing item, so that every one of them is reported.
      if (!value) continue;
      // The type that was read decides the comparison: texts and lists must match exactly, other
      // values are first put into the tool's notation.
      if (value->type == kInfoTypeText || value->type == kInfoTypeTextList)
        EXPECT_EQ(ItemText(image, item->id), item->text) << where;
      else
        ExpectToolText(ToolText(*value), item->text, where);
    }
    KIMDeleteImage(image);
  }
  // This fixture has no TearDown that resets the read source, so the test does it before it ends.
  KimInfoSetPrimarySourceRead(kInfoSourceXmp);
}

}  // namespace
