// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim_loading.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/tests/iptc_xmp_test_support.h"
#include "kba/metadata/tests/metadata_test_support.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"

namespace {

namespace fs = std::filesystem;
using iptc_xmp_test::ChangedTags;
using iptc_xmp_test::ExiftoolTags;
using iptc_xmp_test::kListSeparator;

// Checks that the texts and dates of an IPTC record, held in PhotoInfo, read and write the way
// exiftool sees them. Records come from hand-built blocks (Block, then Parsed), from Photoshop
// segments in the corpora, or from images loaded through the library. The outcome is judged either
// as raw bytes through Bare, or by writing the record into a JPEG and reading that file back with
// ExiftoolTags. ExpectAgreement makes the field-by-field comparison for the tests that read
// existing files. The tests that compare bytes alone need neither the corpora nor the tool.
const std::string kPhotoshop("Photoshop 3.0\0", 14);
// The charset option makes exiftool take IPTC texts as Latin where the record has no character set
// marker. Tests leave this list out when the marker alone must tell the tool the encoding.
const std::vector<std::string> kLatinIptc = {"-charset", "iptc=Latin", "-IPTC:all"};

// The text datasets of the record and the reference tool's names for them.
const std::vector<std::pair<BYTE, std::string>> kTextTags = {
    {kIptcObjectName, "ObjectName"},
    {kIptcUrgency, "Urgency"},
    {kIptcCategory, "Category"},
    {kIptcSupplementalCategory, "SupplementalCategories"},
    {kIptcKeywords, "Keywords"},
    {kIptcSpecialInstructions, "SpecialInstructions"},
    {kIptcByline, "By-line"},
    {kIptcBylineTitle, "By-lineTitle"},
    {kIptcCity, "City"},
    {kIptcSublocation, "Sub-location"},
    {kIptcProvinceState, "Province-State"},
    {kIptcCountryCode, "Country-PrimaryLocationCode"},
    {kIptcCountry, "Country-PrimaryLocationName"},
    {kIptcTransmissionReference, "OriginalTransmissionReference"},
    {kIptcHeadline, "Headline"},
    {kIptcCredit, "Credit"},
    {kIptcSource, "Source"},
    {kIptcCopyright, "CopyrightNotice"},
    {kIptcCaption, "Caption-Abstract"},
    {kIptcCaptionWriter, "Writer-Editor"},
};

// The pointer borrows the string's buffer, so the string has to outlive the call that reads it.
const BYTE* Data(const std::string& text) { return reinterpret_cast<const BYTE*>(text.data()); }

// The texts as the reference tool's line output shows them: trailing blanks cut, lists joined.
std::string Joined(const std::vector<std::wstring>& texts) {
  std::string joined;
  for (const std::wstring& text : texts) {
    // Comparing addresses finds the first element without an index. It works because the loop
    // variable refers into the vector itself.
    if (&text != &texts.front()) joined += kListSeparator;
    // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the text
    // becomes empty. For "ab  " it gives 1, and the first 2 characters stay.
    joined += kp::WideToUtf8(text.substr(0, text.find_last_not_of(L' ') + 1));
  }
  return joined;
}

// Converts without any zone shift. EXPECT is used because ASSERT cannot return from a function
// with a result; after a failed conversion the caller goes on with the zeroed parts.
SYSTEMTIME Parts(const FILETIME& time) {
  SYSTEMTIME parts{};
  EXPECT_TRUE(FileTimeToSystemTime(&time, &parts));
  return parts;
}

// Pads to two digits as the tool's dates do: 7 gives "07", 12 gives "12".
std::string Two(int value) { return (value < 10 ? "0" : "") + std::to_string(value); }

// An IPTC-IIM block of datasets (record, dataset, data).
std::string Block(const std::vector<std::tuple<int, int, std::string>>& datasets) {
  std::string block;
  for (const auto& [record, dataset, data] : datasets) {
    // Marker byte, record, dataset, then the length in two bytes, high byte first: {2, 25, "old
    // one"} becomes 1C 02 19 00 07 and the seven letters. The top bit of the length flags the
    // extended form, so data must stay below 0x8000 bytes here; longer datasets are spelled out by
    // hand.
    block += {'\x1C', static_cast<char>(record), static_cast<char>(dataset), static_cast<char>(data.size() >> 8),
              static_cast<char>(data.size())};
    block += data;
  }
  return block;
}

std::unique_ptr<PhotoInfo> Parsed(const std::string& block) {
  return IPTCParseBlock(Data(block), static_cast<uint32_t>(block.size()));
}

// With true, Serialize gives the datasets alone, without the Photoshop prefix and resource
// headers, so the result can be compared directly with what Block builds.
std::string Bare(const PhotoInfo& info) {
  std::vector<BYTE> bytes;
  EXPECT_TRUE(info.Serialize(bytes, true));
  return std::string(bytes.begin(), bytes.end());
}

class IptcFields : public ::testing::Test {
 protected:
  // A copy of a corpus JPEG whose Photoshop segment carries the record instead of its own.
  fs::path WriteJpeg(const PhotoInfo& info, const std::string& name) {
    const std::string carrier = kelvo::test::ReadFileBytes(kelvo::test::CorporaDir() / "exiftool-images" / "IPTC.jpg");
    const std::vector<metadata_test::Segment> segments = metadata_test::JpegSegments(carrier);
    // The marker byte alone does not settle the choice; the segment must also begin with the
    // Photoshop prefix, including its closing NUL.
    const metadata_test::Segment* app13 = metadata_test::FindSegment(segments, 0xED, kPhotoshop);
    std::vector<BYTE> segment;
    EXPECT_TRUE(app13 && info.BuildJpegSegment(segment));
    const fs::path path = folder_ / name;
    // The other segments stay those of the carrier, so two files made this way differ only through
    // their records.
    kelvo::test::WriteFileBytes(path, metadata_test::ReplaceSegment(carrier, *app13, segment));
    return path;
  }

  // gtest builds a new fixture object for each test, so this initialiser runs once per test.
  fs::path folder_ = kelvo::test::MakeTempDir("iptc_fields");
};

// Compares the texts and dates of a record with the reference tool's reading of the file.
void ExpectAgreement(const PhotoInfo& info, const fs::path& path) {
  const std::map<std::string, std::string> tags = ExiftoolTags(path, kLatinIptc);
  const std::string name = path.filename().string();
  for (const auto& [dataset, tag] : kTextTags) {
    const auto found = tags.find("IPTC:" + tag);
    const std::vector<std::wstring> texts = info.GetTexts(dataset);
    // Presence is compared in both directions: a text that only the record finds fails, and so
    // does one that only the tool finds.
    EXPECT_EQ(!texts.empty(), found != tags.end()) << name << " " << tag;
    if (found != tags.end()) {
      EXPECT_EQ(Joined(texts), found->second) << name << " " << tag;
    }
  }
  for (const auto& [date, time, date_tag, time_tag] :
       {std::tuple{kIptcDateCreated, kIptcTimeCreated, "DateCreated", "TimeCreated"},
        std::tuple{kIptcDigitalCreationDate, kIptcDigitalCreationTime, "DigitalCreationDate", "DigitalCreationTime"}}) {
    FILETIME stamp{};
    const bool has_date = info.GetDateTime(date, time, stamp);
    const auto found = tags.find(std::string("IPTC:") + date_tag);
    EXPECT_EQ(has_date, found != tags.end()) << name << " " << date_tag;
    // Stops here when either side lacks the date, because the lines below need both the stamp and
    // the tool's value. If both lack it, the pair has already passed.
    if (!has_date || found == tags.end()) continue;
    const SYSTEMTIME parts = Parts(stamp);
    EXPECT_EQ(std::to_string(parts.wYear) + ":" + Two(parts.wMonth) + ":" + Two(parts.wDay), found->second) << name;
    const auto clock = tags.find(std::string("IPTC:") + time_tag);
    if (clock != tags.end()) {
      // The first 8 characters are the clock without its zone: "10:11:12+01:00" is compared as
      // "10:11:12". The stamp is therefore expected to hold the wall-clock time, not UTC.
      EXPECT_EQ(Two(parts.wHour) + ":" + Two(parts.wMinute) + ":" + Two(parts.wSecond), clock->second.substr(0, 8)) << name;
    }
  }
}

TEST_F(IptcFields, CorporaTextsAndDatesAgreeWithTheReferenceTool) {
  KELVO_NEED_CORPORA();
  int files = 0;
  for (const auto& [name, file, app13] : metadata_test::CorporaSegments(0xED, kPhotoshop)) {
    std::unique_ptr<PhotoInfo> info = KimIPTCFromPhotoshopSegment(Data(app13.data), static_cast<uint32_t>(app13.data.size()));
    // A Photoshop segment may hold other resources and no IPTC record; such files are passed over
    // and not counted.
    if (!info) continue;
    const fs::path path = folder_ / name;
    kelvo::test::WriteFileBytes(path, file);
    ExpectAgreement(*info, path);
    ++files;
  }
  // Without a minimum, the test would pass even if the loop had compared nothing.
  EXPECT_GE(files, 4);
}

// Needs the started library because its test loads whole images; the IptcFields tests hand bytes
// straight to the parsing functions.
class IptcLoading : public StartedLibrary {};

// A loaded image, deleted at the end of its scope.
struct LoadedImage {
  HIMAGE handle;
  // Runs on a failed ASSERT too, since that returns from the test body. A zero handle, from a
  // failed load, is skipped.
  ~LoadedImage() {
    if (handle) KIMDeleteImage(handle);
  }
};

TEST_F(IptcLoading, RecordsOfLoadedJpegFilesAgreeWithTheReferenceTool) {
  KELVO_NEED_CORPORA();
  for (const char* name : {"IPTC.jpg", "MWG.jpg", "GPS.jpg", "ExifTool.jpg"}) {
    const fs::path path = kelvo::test::CorporaDir() / "exiftool-images" / name;
    const LoadedImage image{KimLoadImageFromFileW(path.wstring().c_str(), 0, 0, KIMLOAD_METADATA, nullptr, nullptr, nullptr)};
    ASSERT_NE(image.handle, 0u) << name;
    // Declared after the image, so it is destroyed first: the lock is given up before the image is
    // deleted at the end of each round.
    KimImageLock object(image.handle, kKimLockRead);
    ASSERT_TRUE(object && object->iptc_data) << name;
    ExpectAgreement(*object->iptc_data, path);
  }
}

TEST_F(IptcFields, WritingOneTextChangesOnlyThatTagForTheReferenceTool) {
  KELVO_NEED_CORPORA();
  int files = 0;
  for (const auto& [name, file, app13] : metadata_test::CorporaSegments(0xED, kPhotoshop)) {
    std::unique_ptr<PhotoInfo> info = KimIPTCFromPhotoshopSegment(Data(app13.data), static_cast<uint32_t>(app13.data.size()));
    if (!info) continue;
    // Both accented letters exist in Windows-1252, so a legacy record can keep its encoding. A
    // text beyond that set would also add the character set tag, and the count of one changed tag
    // below would fail.
    ASSERT_TRUE(info->SetText(kIptcCaption, L"A new caption, s\u00FC\u00DF"));
    std::vector<BYTE> segment;
    ASSERT_TRUE(info->BuildJpegSegment(segment)) << name;
    const auto [before, after] = metadata_test::WriteBeforeAndAfter(folder_, name, file, app13, segment);
    const auto changed = ChangedTags(ExiftoolTags(before, kLatinIptc), ExiftoolTags(after, kLatinIptc));
    ASSERT_EQ(changed.size(), 1u) << name << ": " << changed.begin()->first;
    EXPECT_EQ(changed.begin()->first, "IPTC:Caption-Abstract");
    // ChangedTags pairs the old value with the new one; second.second is the value after the edit.
    EXPECT_EQ(changed.begin()->second.second, "A new caption, s\u00FC\u00DF");
    ++files;
  }
  EXPECT_GE(files, 4);
}

TEST_F(IptcFields, LegacyTextsReadAsWindows1252AndStayLegacyWhileTheyFit) {
  KELVO_NEED_CORPORA();
  // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this city
  // tells the two encodings apart.
  std::unique_ptr<PhotoInfo> info = Parsed(Block({{2, 0, std::string("\0\x02", 2)}, {2, 90, "Z\xFCrich \x80"}}));
  ASSERT_TRUE(info);
  std::wstring city;
  ASSERT_TRUE(info->GetText(kIptcCity, city));
  EXPECT_EQ(city, L"Z\u00FCrich \u20AC");
  EXPECT_FALSE(info->IsUtf8());

  ASSERT_TRUE(info->SetText(kIptcCaption, L"Caf\u00E9 \u2122"));
  EXPECT_FALSE(info->IsUtf8());
  EXPECT_NE(Bare(*info).find("Caf\xE9 \x99"), std::string::npos) << "written in the legacy encoding";
  const std::map<std::string, std::string> legacy = ExiftoolTags(WriteJpeg(*info, "legacy.jpg"), kLatinIptc);
  EXPECT_EQ(legacy.at("IPTC:City"), "Z\u00FCrich \u20AC");
  EXPECT_EQ(legacy.at("IPTC:Caption-Abstract"), "Caf\u00E9 \u2122");

  // A text beyond the legacy encoding turns the record into UTF-8 with its marker.
  ASSERT_TRUE(info->SetText(kIptcHeadline, L"\u0391\u03B8\u03AE\u03BD\u03B1"));
  EXPECT_TRUE(info->IsUtf8());
  // The marker, dataset 1:90, has to come before the record 2 texts whose encoding it announces.
  EXPECT_EQ(info->datasets.front().record, 1);
  EXPECT_EQ(info->datasets.front().dataset, 90);
  // Read without the Latin option: the marker inside the file must be enough for the tool to
  // decode the texts.
  const std::map<std::string, std::string> unicode = ExiftoolTags(WriteJpeg(*info, "unicode.jpg"), {"-IPTC:all"});
  EXPECT_EQ(unicode.at("IPTC:CodedCharacterSet"), ".%G") << "ESC % G, the escape shown as a dot";
  // The city and the caption were stored in the legacy encoding, so the switch has to convert them
  // too, not just the new headline.
  EXPECT_EQ(unicode.at("IPTC:City"), "Z\u00FCrich \u20AC");
  EXPECT_EQ(unicode.at("IPTC:Caption-Abstract"), "Caf\u00E9 \u2122");
  EXPECT_EQ(unicode.at("IPTC:Headline"), "\u0391\u03B8\u03AE\u03BD\u03B1");
}

TEST_F(IptcFields, ReencodingAsUnicodeConvertsTextsAndKeepsBinaryDatasets) {
  KELVO_NEED_CORPORA();
  const std::string version("\0\x04", 2);
  // The explicit length keeps the closing NUL. The bytes from 0x80 up would grow if they were
  // wrongly converted as text.
  const std::string preview("\xFF\xD8\x80\xFC\x00", 5);
  std::unique_ptr<PhotoInfo> info = Parsed(Block({{1, 0, version}, {2, 0, version}, {2, 25, "s\xFC\xDF"},
                                                  {2, 25, "\x93quoted\x94"}, {2, 202, preview}, {3, 10, std::string("\0\x02", 2)}}));
  ASSERT_TRUE(info);
  const std::map<std::string, std::string> before = ExiftoolTags(WriteJpeg(*info, "before.jpg"), kLatinIptc);
  ASSERT_TRUE(info->ReencodeAsUtf8());
  EXPECT_TRUE(info->IsUtf8());
  EXPECT_EQ(info->GetTexts(kIptcKeywords), (std::vector<std::wstring>{L"s\u00FC\u00DF", L"\u201Cquoted\u201D"}));
  const std::string bare = Bare(*info);
  EXPECT_NE(bare.find(Block({{2, 202, preview}, {3, 10, std::string("\0\x02", 2)}})), std::string::npos) << "binary and other records as they were";
  // The marker goes behind 1:00 and ahead of 2:00, which keeps the datasets in ascending order.
  EXPECT_NE(bare.find(Block({{1, 0, version}, {1, 90, "\x1B%G"}, {2, 0, version}})), std::string::npos);
  // The first file is read as Latin and the second by its marker. One changed tag, the marker
  // itself, means that the texts came through the conversion with equal values.
  const auto changed = ChangedTags(before, ExiftoolTags(WriteJpeg(*info, "after.jpg"), {"-IPTC:all"}));
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed.begin()->first, "IPTC:CodedCharacterSet");
  // A second call must succeed without converting again; otherwise the two bytes of each accented
  // letter would be taken for two characters.
  ASSERT_TRUE(info->ReencodeAsUtf8());
  EXPECT_EQ(Bare(*info), bare) << "a Unicode record stays as it is";
}

TEST_F(IptcFields, DatasetsTheRecordDoesNotModelStayByteForByteInPlace) {
  // 40000 bytes exceed the 32767 that a two-byte length can state, which forces the extended form.
  const std::string long_binary(40000, '\x07');
  const std::string head = Block({{1, 0, std::string("\0\x04", 2)}, {1, 90, "\x1B%G"}, {2, 0, std::string("\0\x04", 2)}});
  const std::string middle = Block({{2, 26, "loc"}, {2, 231, "history"}});
  std::string block = head + Block({{2, 25, "old one"}}) + middle + Block({{2, 25, "old two"}, {3, 60, "\x01\x02\x03"}});
  // In the extended form the length field is 80 04: the top bit set, then the number of length
  // bytes that follow. Those four, 00 00 9C 40, give 40000.
  block += std::string("\x1C\x08\x0A\x80\x04\x00\x00\x9C\x40", 9) + long_binary;
  std::unique_ptr<PhotoInfo> info = Parsed(block);
  ASSERT_TRUE(info);
  // The old keywords stand on both sides of the middle block. The new ones go in together where
  // the first old one stood, and the later one disappears. The Greek letter is stored as CE B2
  // because the head already carries the UTF-8 marker.
  ASSERT_TRUE(info->SetTexts(kIptcKeywords, {L"alpha", L"\u03B2"}));
  const std::string expected = head + Block({{2, 25, "alpha"}, {2, 25, "\xCE\xB2"}}) + middle +
                               Block({{3, 60, "\x01\x02\x03"}}) + std::string("\x1C\x08\x0A\x80\x04\x00\x00\x9C\x40", 9) +
                               long_binary;
  EXPECT_EQ(Bare(*info), expected);

  // Removes all datasets with this number at once, while the neighbours keep their bytes and
  // order.
  info->Remove(kIptcKeywords);
  EXPECT_TRUE(info->GetTexts(kIptcKeywords).empty());
  EXPECT_EQ(Bare(*info), head + middle + Block({{3, 60, "\x01\x02\x03"}}) +
                             std::string("\x1C\x08\x0A\x80\x04\x00\x00\x9C\x40", 9) + long_binary);
}

TEST_F(IptcFields, ANewRecordGetsTheUnicodeMarkerAndTheRecordVersion) {
  PhotoInfo info;
  ASSERT_TRUE(info.SetText(kIptcObjectName, L"Title \u2603"));
  ASSERT_TRUE(info.SetText(kIptcByline, L"Someone"));
  // The first text set on an empty record brings in the marker and the version dataset; the second
  // adds only itself.
  EXPECT_EQ(Bare(info), Block({{1, 90, "\x1B%G"}, {2, 0, std::string("\0\x04", 2)}, {2, 5, "Title \xE2\x98\x83"},
                               {2, 80, "Someone"}}));
  std::wstring title;
  ASSERT_TRUE(info.GetText(kIptcObjectName, title));
  EXPECT_EQ(title, L"Title \u2603");
  // An absent dataset is reported by false, so callers need no special text value for it.
  EXPECT_FALSE(info.GetText(kIptcCity, title));
  info.FreeStrings();
  EXPECT_TRUE(info.datasets.empty());
  EXPECT_TRUE(info.other_resources.empty());
}

TEST_F(IptcFields, RemovingEveryDatasetKeepsTheOtherPhotoshopResources) {
  // The header is the signature, a two-byte id, an empty name padded to two bytes and a four-byte
  // length, here 0x10 for 16 data bytes. The explicit 12 is needed because of the NULs.
  const std::string resolution = std::string("8BIM\x03\xED\0\0\0\0\0\x10", 12) + std::string(16, '\x01');
  // The length 0x0A covers the dataset: 5 header bytes and the 5 letters of "title".
  const std::string iptc = std::string("8BIM\x04\x04\0\0\0\0\0\x0A", 12) + Block({{2, 5, "title"}});
  const std::string segment = kPhotoshop + resolution + iptc;
  std::unique_ptr<PhotoInfo> info = KimIPTCFromPhotoshopSegment(Data(segment), static_cast<uint32_t>(segment.size()));
  ASSERT_TRUE(info);
  info->Remove(kIptcObjectName);
  std::vector<BYTE> built;
  ASSERT_TRUE(info->BuildJpegSegment(built));
  // Once its last dataset is gone, the IPTC resource is left out altogether instead of being
  // written with length 0.
  EXPECT_EQ(std::string(built.begin(), built.end()), kPhotoshop + resolution);
  info->FreeStrings();
  EXPECT_FALSE(info->BuildJpegSegment(built)) << "nothing left to write";
}

TEST_F(IptcFields, DatesReadAsWallClockTimesAndWriteBackWithTheirZone) {
  KELVO_NEED_CORPORA();
  // The date decides the result: seven digits or month 13 fail. A missing or short time still
  // succeeds and gives midnight.
  const struct {
    std::string date;
    std::string time;
    bool ok;
    SYSTEMTIME expected;
  } cases[] = {
      {"20040226", "101112+0100", true, {2004, 2, 0, 26, 10, 11, 12, 0}},
      {"19920101", "", true, {1992, 1, 0, 1, 0, 0, 0, 0}},
      {"20040226", "1011", true, {2004, 2, 0, 26, 0, 0, 0, 0}},  // a time cut short counts as none
      {"2004022", "101112", false, {}},
      {"20041326", "101112", false, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::tuple<int, int, std::string>> datasets = {{2, 55, c.date}};
    // An empty time means no 2:60 dataset at all, not one of length 0.
    if (!c.time.empty()) datasets.emplace_back(2, 60, c.time);
    std::unique_ptr<PhotoInfo> info = Parsed(Block(datasets));
    FILETIME time{};
    ASSERT_EQ(info->GetDateTime(kIptcDateCreated, kIptcTimeCreated, time), c.ok) << c.date << " " << c.time;
    if (!c.ok) continue;
    const SYSTEMTIME parts = Parts(time);
    // The weekday is left out of the comparison: the conversion fills it in, while the table holds
    // 0. The zone is not applied, so 101112+0100 stays 10:11:12.
    EXPECT_EQ(std::tie(parts.wYear, parts.wMonth, parts.wDay, parts.wHour, parts.wMinute, parts.wSecond),
              std::tie(c.expected.wYear, c.expected.wMonth, c.expected.wDay, c.expected.wHour, c.expected.wMinute,
                       c.expected.wSecond));
  }

  // The old time carries -0500, and writing a new time keeps it: 13:14:15 is stored with -05:00,
  // unshifted. The digital creation time has no earlier value, so it gets +00:00.
  std::unique_ptr<PhotoInfo> info = Parsed(Block({{2, 55, "20040226"}, {2, 60, "101112-0500"}}));
  const SYSTEMTIME wanted{2021, 7, 0, 4, 13, 14, 15, 0};
  FILETIME time{};
  ASSERT_TRUE(SystemTimeToFileTime(&wanted, &time));
  ASSERT_TRUE(info->SetDateTime(kIptcDateCreated, kIptcTimeCreated, time));
  ASSERT_TRUE(info->SetDateTime(kIptcDigitalCreationDate, kIptcDigitalCreationTime, time));
  const std::map<std::string, std::string> tags = ExiftoolTags(WriteJpeg(*info, "dates.jpg"), kLatinIptc);
  EXPECT_EQ(tags.at("IPTC:DateCreated"), "2021:07:04");
  EXPECT_EQ(tags.at("IPTC:TimeCreated"), "13:14:15-05:00");
  EXPECT_EQ(tags.at("IPTC:DigitalCreationDate"), "2021:07:04");
  EXPECT_EQ(tags.at("IPTC:DigitalCreationTime"), "13:14:15+00:00");
  // The highest FILETIME lies beyond the range that can be turned into a calendar date, so it must
  // be refused.
  EXPECT_FALSE(info->SetDateTime(kIptcDateCreated, kIptcTimeCreated, FILETIME{0xFFFFFFFF, 0xFFFFFFFF}));
}

}  // namespace
