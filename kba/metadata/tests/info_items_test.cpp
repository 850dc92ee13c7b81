// SPDX-License-Identifier: GPL-3.0-or-later
// Metadata items of an image: the item table, values set and read back through every record
// kind, removal, the read order of the sources, and the services built on items.
#include "kba/metadata/info_items.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "kba/formats/codec_contract.h"
#include "kba/kim.h"
#include "kba/kim/image_object.h"
#include "kba/kim_info.h"
#include "kba/kim_settings.h"
#include "kba/metadata/exif_data.h"
#include "kba/metadata/info_container.h"
#include "kba/metadata/iptc_record.h"
#include "kba/metadata/xmp_packet.h"
#include "platform/win/clock.h"
#include "tests/support/started_library.h"

namespace {

// Gives each test its own blank image in a started library. The helpers fill an InfoItemDetails
// and go through KimInfoSetDataValue and KimInfoGetDataValue, while Object() lets a test plant
// EXIF, IPTC or XMP records directly and look at what a write left in them.
class InfoItems : public StartedLibrary {
 protected:
  void SetUp() override {
    // The base starts the library before the image is created, and TearDown runs the other way
    // round: the image goes first, the library last.
    StartedLibrary::SetUp();
    image_ = KIMCreateImage(16, 8, 24);
    ASSERT_NE(image_, 0u);
  }
  void TearDown() override {
    KIMDeleteImage(image_);
    // The read order is set without naming an image, so it outlives the one deleted above. A test
    // that switched to 1 (EXIF) or 2 (IPTC) would otherwise change what the next test reads; 4
    // puts XMP first.
    KimInfoSetPrimarySourceRead(4);
    StartedLibrary::TearDown();
  }

  // The handle is the address of the image object. Look it up again after image_ is replaced,
  // because a kept reference would point at the deleted image. Tests give up ownership of the
  // records they assign through it.
  tagKimImage& Object() { return *reinterpret_cast<tagKimImage*>(image_); }

  // Sets an inline value.
  bool SetInline(uint32_t id, uint8_t type, const decltype(InfoItemDetails::value)& value) {
    // The value travels inside the descriptor, so the buffer argument is null and the size follows
    // from the type alone.
    InfoItemDetails details = {};
    details.id = id;
    details.type = type;
    details.size = InfoInlineSize(type);
    details.value = value;
    return KimInfoSetDataValue(image_, nullptr, &details) != 0;
  }

  // For texts, lists, blocks and GPS positions, whose value lies in a caller's buffer. The size is
  // in bytes, not characters.
  bool SetBuffered(uint32_t id, uint8_t type, const void* value, uint32_t size) {
    InfoItemDetails details = {};
    details.id = id;
    details.type = type;
    details.size = size;
    return KimInfoSetDataValue(image_, value, &details) != 0;
  }

  // The size counts the terminator: "Harbour" is 7 characters, so 8 * sizeof(wchar_t) bytes are
  // passed.
  bool SetText(uint32_t id, const std::wstring& text) {
    return SetBuffered(id, kInfoTypeText, text.c_str(), static_cast<uint32_t>((text.size() + 1) * sizeof(wchar_t)));
  }

  // A descriptor that carries nothing but the id, with type and size zero and no buffer, asks for
  // removal.
  bool Remove(uint32_t id) {
    InfoItemDetails details = {};
    details.id = id;
    return KimInfoSetDataValue(image_, nullptr, &details) != 0;
  }

  // Without a buffer this yields an inline value in full, but only the type, flags and size of a
  // buffered one. A failed read becomes nullopt, so the flags it left behind are lost; tests that
  // need them make the call themselves.
  std::optional<InfoItemDetails> Get(uint32_t id) {
    InfoItemDetails details = {};
    details.id = id;
    if (!KimInfoGetDataValue(image_, nullptr, &details)) return std::nullopt;
    return details;
  }

  // The size passed in is the buffer's capacity in bytes. The marker text keeps a failed read
  // apart from an item that holds an empty text.
  std::wstring GetText(uint32_t id) {
    std::array<wchar_t, 256> buffer = {};
    InfoItemDetails details = {};
    details.id = id;
    details.size = sizeof buffer;
    if (!KimInfoGetDataValue(image_, buffer.data(), &details)) return L"<absent>";
    return buffer.data();
  }

  HIMAGE image_ = 0;
};

decltype(InfoItemDetails::value) Integer(int32_t value) {
  decltype(InfoItemDetails::value) v = {};
  v.integer = value;
  return v;
}

// Serves signed rationals too: the caller casts a negative numerator to uint32_t, which keeps its
// bit pattern, so -2 is passed as 0xFFFFFFFE.
decltype(InfoItemDetails::value) Rational(uint32_t numerator, uint32_t denominator) {
  decltype(InfoItemDetails::value) v = {};
  v.rational = {numerator, denominator};
  return v;
}

// The result is dereferenced unchecked, so pass only dates that exist.
FILETIME Time(int year, int month, int day, int hour, int minute, int second) {
  return *InfoTimeFromParts(year, month, day, hour, minute, second);
}

TEST(InfoItemTable, DescribesEachItemByItsStorage) {
  struct Case {
    uint32_t id;
    int type;
    int flags;
    int size;
  };
  // Each row is id, type, flags and inline size in bytes. Kinds that travel in a buffer have size
  // 0, the read-only items among the rows carry flag 1, and a rational takes 8 bytes for its two
  // 32-bit halves.
  const Case cases[] = {
      {4, kInfoTypeText, 0, 0},       {9, kInfoTypeTextList, 0, 0},   {12, kInfoTypeFileTime, 0, 8},
      {14, kInfoTypeFileTime, 1, 8},  {16, kInfoTypeRational, 0, 8},  {17, kInfoTypeFloat, 0, 4},
      {21, kInfoTypeInteger, 0, 4},   {23, kInfoTypeSRational, 0, 8}, {82, kInfoTypeGPS, 0, 0},
      {84, kInfoTypeSRational, 0, 8}, {85, kInfoTypeText, 1, 0},     {86, kInfoTypeInteger, 1, 4},
      {99, kInfoTypeInteger, 1, 4},   {108, kInfoTypeBlock, 0, 0},
      {109, kInfoTypeText, 0, 0},     {172, kInfoTypeText, 0, 0},     {178, kInfoTypeInteger, 3, 4},
      // The camera's autofocus records and its orientation value, read-only; the creation
      // dates, the genre and the serial number at their own ids.
      {97, kInfoTypeBlock, 1, 0},     {98, kInfoTypeBlock, 1, 0},     {103, kInfoTypeInteger, 1, 4},
      {106, kInfoTypeBlock, 1, 0},    {182, kInfoTypeFileTime, 0, 8}, {183, kInfoTypeFileTime, 0, 8},
      {184, kInfoTypeText, 0, 0},     {185, kInfoTypeText, 0, 0},
  };
  for (const Case& c : cases) {
    // No row expects -1, so an output the call leaves unwritten fails the comparison. The format
    // is fetched but not compared.
    int type = -1, format = -1, flags = -1, size = -1;
    ASSERT_TRUE(GetInfoFormatSpecification(c.id, &type, &format, &flags, &size)) << c.id;
    EXPECT_EQ(type, c.type) << c.id;
    EXPECT_EQ(flags, c.flags) << c.id;
    EXPECT_EQ(size, c.size) << c.id;
  }
  // Covers the id below the range, the first one above it and one far outside. The null outputs
  // also show that a caller may ask merely whether an id exists.
  for (uint32_t unknown : {0u, kInfoLastItem + 1, 1000u})
    EXPECT_FALSE(GetInfoFormatSpecification(unknown, nullptr, nullptr, nullptr, nullptr));
}

TEST(InfoItemTable, HoldsEveryItemIdOfTheRange) {
  // The range has no gaps, so code may walk it from first to last without skipping ids.
  for (uint32_t id = kInfoFirstItem; id <= kInfoLastItem; ++id)
    EXPECT_TRUE(GetInfoFormatSpecification(id, nullptr, nullptr, nullptr, nullptr)) << id;
}

// Each value goes through whatever record stores the item and must return with the same type and
// the same bytes, even where the record keeps it in another form.
TEST_F(InfoItems, InlineValuesComeBackAsSet) {
  struct Case {
    uint32_t id;
    uint8_t type;
    decltype(InfoItemDetails::value) value;
  };
  decltype(InfoItemDetails::value) taken = {};
  taken.time = Time(2021, 7, 14, 18, 30, 5);
  decltype(InfoItemDetails::value) aperture = {};
  aperture.real = 2.8f;
  const Case cases[] = {
      {12, kInfoTypeFileTime, taken},
      {21, kInfoTypeInteger, Integer(400)},
      {16, kInfoTypeRational, Rational(1, 250)},
      {17, kInfoTypeFloat, aperture},
      {23, kInfoTypeSRational, Rational(static_cast<uint32_t>(-2), 3)},
      {91, kInfoTypeInteger, Integer(4)},
      {84, kInfoTypeSRational, Rational(static_cast<uint32_t>(-125), 10)},
      {28, kInfoTypeInteger, Integer(6)},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(SetInline(c.id, c.type, c.value)) << c.id;
    const std::optional<InfoItemDetails> read = Get(c.id);
    ASSERT_TRUE(read) << c.id;
    EXPECT_EQ(read->type, c.type) << c.id;
    // The low byte must be the present flag alone; a buffered flag here would tell callers to
    // fetch the value through a buffer. Higher bits are left unchecked.
    EXPECT_EQ(read->flags & 0xFF, kInfoFlagPresent) << c.id;
    // Compares only the bytes the type uses. For the float this asks for the identical bit pattern
    // of 2.8f, not just a close number.
    EXPECT_EQ(std::memcmp(&read->value, &c.value, InfoInlineSize(c.type)), 0) << c.id;
  }
}

TEST_F(InfoItems, ValuesOfOtherTypesAreConverted) {
  // Item 19 is a float, so the rational 50/1 is divided out and comes back as 50.0.
  ASSERT_TRUE(SetInline(19, kInfoTypeRational, Rational(50, 1)));
  EXPECT_FLOAT_EQ(Get(19)->value.real, 50.0f);
  // Item 51 holds text. The first write leaves "3" behind, so reading "5" proves that the integer
  // was turned into text and replaced the old value.
  ASSERT_TRUE(SetText(51, L"3"));
  ASSERT_TRUE(SetInline(51, kInfoTypeInteger, Integer(5)));
  EXPECT_EQ(GetText(51), L"5");
}

TEST_F(InfoItems, TextsListsAndBlocksTravelInTheBuffer) {
  ASSERT_TRUE(SetText(4, L"Sunset \u00FCber Z\u00FCrich"));
  EXPECT_EQ(GetText(4), L"Sunset \u00FCber Z\u00FCrich");

  // A list is a run of zero-terminated strings closed by an empty one. The last written \0 ends
  // "sand" and the literal's own terminator closes the list, which makes 4 + 4 + 5 + 1 = 14
  // characters.
  const wchar_t keywords[] = L"sea\0sky\0sand\0";
  ASSERT_TRUE(SetBuffered(9, kInfoTypeTextList, keywords, sizeof keywords));
  InfoItemDetails details = {};
  details.id = 9;
  // The usual two-step read: a call without a buffer reports the size in bytes, and the same
  // descriptor then passes that size back as the capacity.
  ASSERT_TRUE(KimInfoGetDataValue(image_, nullptr, &details));
  EXPECT_EQ(details.size, sizeof keywords);
  EXPECT_EQ(details.flags & 0xFF, kInfoFlagPresent | kInfoFlagBuffered);
  std::vector<wchar_t> list(details.size / sizeof(wchar_t));
  ASSERT_TRUE(KimInfoGetDataValue(image_, list.data(), &details));
  EXPECT_EQ(std::wmemcmp(list.data(), keywords, list.size()), 0);

  // The zero in the middle and the bytes above 0x7F would be cut or altered if the block were
  // handled as text.
  const std::vector<BYTE> archive = {'P', 'K', 3, 4, 0, 0xFF, 0x80, 7};
  ASSERT_TRUE(SetBuffered(108, kInfoTypeBlock, archive.data(), static_cast<uint32_t>(archive.size())));
  std::vector<BYTE> read(archive.size());
  // The descriptor still describes the keyword list, so it is cleared before it is used for
  // another item.
  details = {};
  details.id = 108;
  details.size = static_cast<uint32_t>(read.size());
  ASSERT_TRUE(KimInfoGetDataValue(image_, read.data(), &details));
  EXPECT_EQ(details.type, kInfoTypeBlock);
  EXPECT_EQ(read, archive);
}

TEST_F(InfoItems, TextIsCutToTheBuffer) {
  ASSERT_TRUE(SetText(5, L"Photographer"));
  // Six characters hold five letters and the terminator. The call still succeeds, and the size it
  // reports is that of the whole text, 12 letters plus terminator, so a caller can notice the cut
  // and retry with more room.
  std::array<wchar_t, 6> small = {};
  InfoItemDetails details = {};
  details.id = 5;
  details.size = sizeof small;
  ASSERT_TRUE(KimInfoGetDataValue(image_, small.data(), &details));
  EXPECT_EQ(std::wstring(small.data()), L"Photo");
  EXPECT_EQ(details.size, 13 * sizeof(wchar_t));
}

TEST_F(InfoItems, GpsPositionsKeepTheirRationalsAndReference) {
  // Three fractions and a hemisphere letter: 48/1 degrees, 51/1 minutes and 2412/100 = 24.12
  // seconds north, which is 48.8567 in decimal degrees.
  const GPSCoordinate latitude = {48, 1, 51, 1, 2412, 100, 'N'};
  const GPSCoordinate longitude = {2, 1, 17, 1, 4026, 100, 'W'};
  ASSERT_TRUE(SetBuffered(83, kInfoTypeGPS, &latitude, sizeof latitude));
  ASSERT_TRUE(SetBuffered(82, kInfoTypeGPS, &longitude, sizeof longitude));
  for (const auto& [id, expected] : {std::pair{83u, latitude}, std::pair{82u, longitude}}) {
    // Reads the position once with EXIF first and once with XMP first, so both stored forms are
    // checked.
    for (int source : {1, 4}) {
      KimInfoSetPrimarySourceRead(source);
      GPSCoordinate read = {};
      InfoItemDetails details = {};
      details.id = id;
      details.size = sizeof read;
      ASSERT_TRUE(KimInfoGetDataValue(image_, &read, &details)) << id;
      // Compares the angle rather than the fractions, since a record may keep the same position
      // with other numerators and denominators.
      const auto degrees = [](const GPSCoordinate& c) {
        return c.degrees_numerator / double(c.degrees_denominator) +
               c.minutes_numerator / 60.0 / c.minutes_denominator +
               c.seconds_numerator / 3600.0 / c.seconds_denominator;
      };
      EXPECT_NEAR(degrees(read), degrees(expected), 1e-7) << id << " source " << source;
      EXPECT_EQ(read.reference, expected.reference) << id;
    }
  }
  // The EXIF block holds them exactly.
  KimInfoSetPrimarySourceRead(1);
  GPSCoordinate exact = {};
  InfoItemDetails details = {};
  details.id = 83;
  details.size = sizeof exact;
  ASSERT_TRUE(KimInfoGetDataValue(image_, &exact, &details));
  // Every numerator and denominator must survive as given; 2412/100 reduced to 603/25 would be the
  // same angle but fail here.
  EXPECT_EQ(std::memcmp(&exact, &latitude, sizeof exact), 0);
}

TEST_F(InfoItems, ValuesReachEveryRecordThatMapsThem) {
  // With all three records present, one write has to land in each of them; the checks below look
  // into the records themselves rather than reading the item back.
  Object().exif_data = new CExifData();
  Object().iptc_data = new PhotoInfo();
  Object().xmp_data = new KimXMPData();
  ASSERT_TRUE(KimInfoInitDataAccessContainer(image_));
  ASSERT_TRUE(SetText(4, L"Harbour"));
  const ExifEntry* description = Object().exif_data->FindMainTag(270);
  ASSERT_NE(description, nullptr);
  // The EXIF data includes the terminator, so 8 bytes are compared. The explicit length keeps
  // std::string from stopping at the zero.
  EXPECT_EQ(std::string(description->data.begin(), description->data.end()), std::string("Harbour\0", 8));
  std::wstring title;
  ASSERT_TRUE(Object().iptc_data->GetText(kIptcObjectName, title));
  EXPECT_EQ(title, L"Harbour");
  std::string xmp_title;
  ASSERT_TRUE(Object().xmp_data->GetLangAlt("http://purl.org/dc/elements/1.1/", "title", xmp_title));
  EXPECT_EQ(xmp_title, "Harbour");
}

TEST_F(InfoItems, AnItemWithoutARecordMakesOne) {
  // The image starts without records, so those found later were made by the writes.
  ASSERT_EQ(Object().xmp_data, nullptr);
  ASSERT_TRUE(SetText(107, L"Red"));
  ASSERT_NE(Object().xmp_data, nullptr);
  EXPECT_TRUE(KimHasInfo(image_));
  EXPECT_EQ(GetText(107), L"Red");
  ASSERT_TRUE(SetInline(66, kInfoTypeInteger, Integer(3)));  // no XMP place: EXIF is made
  ASSERT_NE(Object().exif_data, nullptr);
  // Tag 41728 is FileSource in the EXIF directory.
  EXPECT_NE(Object().exif_data->FindExifTag(41728), nullptr);
  // Integer() only places the bits: 0x42280000 has exponent 5 and fraction 1.3125, and 1.3125 * 32
  // = 42. Tag 41989, the 35 mm equivalent focal length, is a SHORT, so the float must be stored as
  // a whole number.
  ASSERT_TRUE(SetInline(20, kInfoTypeFloat, Integer(0x42280000)));  // 42.0f, kept as SHORT
  EXPECT_EQ(Object().exif_data->FindExifTag(41989)->type, kExifTypeShort);
  EXPECT_EQ(Object().exif_data->FindExifTag(41989)->Number(0), 42u);
}

TEST_F(InfoItems, TextsTheExifBlockCannotKeepAlsoGoToXmp) {
  Object().exif_data = new CExifData();
  // Plain ASCII fits the EXIF text, so no second record is made for it.
  ASSERT_TRUE(SetText(5, L"Ann"));
  EXPECT_EQ(Object().xmp_data, nullptr);
  // The accented letter does not fit, so the write creates an XMP record to hold the full text
  // while EXIF keeps a question mark in its place.
  ASSERT_TRUE(SetText(5, L"Ren\u00E9e"));
  ASSERT_NE(Object().xmp_data, nullptr);
  KimInfoSetPrimarySourceRead(1);
  EXPECT_EQ(GetText(5), L"Ren?e");
  KimInfoSetPrimarySourceRead(4);
  EXPECT_EQ(GetText(5), L"Ren\u00E9e");
}

TEST_F(InfoItems, RemovedItemsAreGoneFromEveryRecord) {
  Object().exif_data = new CExifData();
  Object().iptc_data = new PhotoInfo();
  Object().xmp_data = new KimXMPData();
  // The three items differ in storage: a text, an integer and a GPS position that needs a second
  // EXIF entry for its hemisphere.
  ASSERT_TRUE(SetText(8, L"(c) Someone"));
  ASSERT_TRUE(SetInline(91, kInfoTypeInteger, Integer(3)));
  const GPSCoordinate latitude = {10, 1, 0, 1, 0, 1, 'S'};
  ASSERT_TRUE(SetBuffered(83, kInfoTypeGPS, &latitude, sizeof latitude));
  for (uint32_t id : {8u, 91u, 83u}) {
    ASSERT_TRUE(Remove(id)) << id;
    // Each record takes its turn as the first source, so a copy left in any of them would show up.
    for (int source : {1, 2, 4}) {
      KimInfoSetPrimarySourceRead(source);
      // Get() would drop the descriptor on failure, and the flags of the failed read are checked
      // here.
      InfoItemDetails details = {};
      details.id = id;
      EXPECT_FALSE(KimInfoGetDataValue(image_, nullptr, &details)) << id;
      EXPECT_EQ(details.flags & 0xFF, kInfoFlagNotAvailable) << id;
    }
  }
  // Sub() is dereferenced, so the GPS directory itself is expected to outlast the removal of its
  // entries.
  EXPECT_EQ(Object().exif_data->main().Sub(kExifTagGPSIFD)->Find(1), nullptr);  // the reference went too
}

TEST_F(InfoItems, ThePrimarySourceIsReadFirst) {
  auto exif = std::make_unique<CExifData>();
  const char exif_model[] = "Exif Model";
  // Tag 272 is the camera model. sizeof on the array counts the terminator, which the ASCII entry
  // includes.
  exif->SetEntry(ExifEntry(272, kExifTypeAscii, sizeof exif_model, exif_model));
  auto xmp = std::make_unique<KimXMPData>();
  xmp->SetText("http://ns.adobe.com/tiff/1.0/", "Model", "Xmp Model");
  // release() hands the records to the image; the smart pointers must not free them when the test
  // ends.
  Object().exif_data = exif.release();
  Object().xmp_data = xmp.release();
  ASSERT_TRUE(KimInfoInitDataAccessContainer(image_));
  KimInfoSetPrimarySourceRead(4);
  EXPECT_EQ(GetText(36), L"Xmp Model");
  KimInfoSetPrimarySourceRead(1);
  EXPECT_EQ(GetText(36), L"Exif Model");
  // A blank value does not hide the next source.
  const char blank[] = "     ";
  // EXIF is still the first source here. Its entry now holds five spaces, which counts as no
  // value, and the read moves on to XMP.
  Object().exif_data->SetEntry(ExifEntry(272, kExifTypeAscii, sizeof blank, blank));
  EXPECT_EQ(GetText(36), L"Xmp Model");
}

TEST_F(InfoItems, ExifTextsAreUtf8WhenValidElseLatin1) {
  auto exif = std::make_unique<CExifData>();
  // C3 A9 is the UTF-8 form of U+00E9. In the next text E9 stands alone, which is no complete
  // UTF-8 sequence, so that text is taken byte by byte as Latin-1. Both must read the same.
  const char utf8[] = "Jos\xC3\xA9";
  const char latin1[] = "Jos\xE9";
  exif->SetEntry(ExifEntry(315, kExifTypeAscii, sizeof utf8, utf8));
  exif->SetEntry(ExifEntry(33432, kExifTypeAscii, sizeof latin1, latin1));
  Object().exif_data = exif.release();
  EXPECT_EQ(GetText(5), L"Jos\u00E9");
  EXPECT_EQ(GetText(8), L"Jos\u00E9");
}

TEST_F(InfoItems, ImageItemsComeFromTheImage) {
  // No record has been written; 16, 8 and 24 are the width, height and bit depth passed to
  // KIMCreateImage in SetUp.
  EXPECT_EQ(Get(99)->value.integer, 16);
  EXPECT_EQ(Get(100)->value.integer, 8);
  EXPECT_EQ(Get(101)->value.integer, 24);
  EXPECT_FALSE(SetInline(99, kInfoTypeInteger, Integer(5)));  // read-only
  EXPECT_FALSE(Get(177));                                     // answered by the catalogue
}

TEST_F(InfoItems, TheLoaderOrientationIsKeptApart) {
  ASSERT_TRUE(SetInline(96, kInfoTypeInteger, Integer(8)));
  EXPECT_EQ(Get(96)->value.integer, 8);
  // Item 28 is the orientation read from the metadata. It stays absent, so a value set through 96
  // is not written where 28 would find it.
  EXPECT_FALSE(Get(28));
  ASSERT_TRUE(Remove(96));
  EXPECT_FALSE(Get(96));
}

TEST_F(InfoItems, CompareOrdersByPresenceIdAndValue) {
  InfoItemDetails a = {}, b = {};
  // Null descriptors are allowed: two of them are equal, and a missing one sorts before a present
  // one.
  EXPECT_EQ(KimInfoCompareDetails(nullptr, nullptr, 0, nullptr, nullptr, 0), 0);
  EXPECT_LT(KimInfoCompareDetails(nullptr, nullptr, 0, &b, nullptr, 0), 0);
  EXPECT_GT(KimInfoCompareDetails(&a, nullptr, 0, nullptr, nullptr, 0), 0);
  a.id = 91;
  a.type = kInfoTypeInteger;
  a.value.integer = 2;
  // b is still all zero, so id 91 is compared with id 0 and the result is negative.
  EXPECT_LT(KimInfoCompareDetails(&a, nullptr, 0, &b, nullptr, 0), 0);  // the higher id first
  // With id and type now equal, the value decides: 2 sorts before 5.
  b = a;
  b.value.integer = 5;
  EXPECT_LT(KimInfoCompareDetails(&a, nullptr, 0, &b, nullptr, 0), 0);
  EXPECT_EQ(KimInfoCompareDetails(&a, nullptr, 0, &a, nullptr, 0), 0);

  InfoItemDetails text = {};
  text.id = 4;
  text.type = kInfoTypeText;
  text.size = 64;
  // Runs of digits are compared as numbers, so 9 comes before 10. A plain character comparison
  // would put "Photo 10" first, because '1' is less than '9'.
  EXPECT_LT(KimInfoCompareDetails(&text, L"Photo 9", 0, &text, L"Photo 10", 0), 0);  // logical order

  InfoItemDetails early = {}, late = {};
  early.id = late.id = 12;
  early.type = late.type = kInfoTypeFileTime;
  early.value.time = Time(2000, 1, 1, 0, 0, 0);
  // One second apart is 10,000,000 FILETIME ticks of 100 ns, and the later time sorts after the
  // earlier.
  late.value.time = Time(2000, 1, 1, 0, 0, 1);
  EXPECT_GT(KimInfoCompareDetails(&late, nullptr, 0, &early, nullptr, 0), 0);
}

TEST_F(InfoItems, DetectSummarisesTheMetadata) {
  ASSERT_TRUE(SetText(6, L"A day out"));
  ASSERT_TRUE(SetInline(21, kInfoTypeInteger, Integer(200)));
  ASSERT_TRUE(SetInline(91, kInfoTypeInteger, Integer(5)));
  ASSERT_TRUE(SetText(107, L"Green"));
  const GPSCoordinate position = {1, 1, 2, 1, 3, 1, 'N'};
  ASSERT_TRUE(SetBuffered(83, kInfoTypeGPS, &position, sizeof position));
  // Starting from -1 tells an output that was set to 0 from one that was never written. Outputs of
  // no interest are passed as null.
  int text = -1, camera = -1, audio = -1, item89 = -1, item92 = -1, rating = -1, gps = -1;
  // Room for three letters and the terminator, so "Green" comes back as "Gre".
  std::array<wchar_t, 4> label = {};
  EXPECT_EQ(KimDetectImageExtensionsNDAW(image_, &text, &camera, &audio, nullptr, &item89, &item92, &rating, nullptr,
                                         &gps, label.data(), static_cast<int>(label.size())),
            1);
  EXPECT_EQ(text, 1);
  EXPECT_EQ(camera, 1);
  EXPECT_EQ(audio, 0);
  EXPECT_EQ(item89, 0);
  EXPECT_EQ(item92, 0);
  EXPECT_EQ(rating, 5);
  EXPECT_EQ(gps, 0);  // the longitude is missing
  EXPECT_EQ(std::wstring(label.data()), L"Gre");
}

TEST_F(InfoItems, ExifIsCompletedFromTheOtherRecords) {
  // An empty EXIF block is already in place; the values to fill in come from XMP alone.
  Object().exif_data = new CExifData();
  auto xmp = std::make_unique<KimXMPData>();
  xmp->SetRational("http://ns.adobe.com/exif/1.0/", "ExposureTime", 1, 60);
  xmp->SetRational("http://ns.adobe.com/exif/1.0/", "FNumber", 56, 10);
  // XMP keeps the speeds as an ordered list of strings, so "320" has to be parsed into a number
  // for EXIF tag 34855.
  xmp->SetList("http://ns.adobe.com/exif/1.0/", "ISOSpeedRatings", {"320"}, KimXMPArray::kSeq);
  Object().xmp_data = xmp.release();
  KimExifCompleteFromInfo(image_);
  const ExifEntry* exposure = Object().exif_data->FindExifTag(33434);
  ASSERT_NE(exposure, nullptr);
  EXPECT_EQ(exposure->Number(0), 1u);
  EXPECT_EQ(exposure->Number(1), 60u);
  const ExifEntry* aperture = Object().exif_data->FindExifTag(33437);
  ASSERT_NE(aperture, nullptr);
  // Compares the quotient, so 56/10 and 28/5 are equally good.
  EXPECT_DOUBLE_EQ(aperture->Number(0) / double(aperture->Number(1)), 5.6);
  const ExifEntry* iso = Object().exif_data->FindExifTag(34855);
  ASSERT_NE(iso, nullptr);
  EXPECT_EQ(iso->Number(0), 320u);
  // Completion adds only what another record holds; an item found nowhere must not become an empty
  // or zero entry.
  EXPECT_EQ(Object().exif_data->FindExifTag(37380), nullptr);  // no exposure bias anywhere
}

TEST_F(InfoItems, CaptureValuesAreRewrittenIntoEveryRecord) {
  auto exif = std::make_unique<CExifData>();
  const char make[] = "Maker";
  // A rational is passed as numerator and denominator, 35/1, and counts as one value in the entry
  // below.
  const uint32_t focal[2] = {35, 1};
  exif->SetEntry(ExifEntry(271, kExifTypeAscii, sizeof make, make));
  exif->SetEntry(ExifEntry(37386, kExifTypeRational, 1, focal));
  Object().exif_data = exif.release();
  Object().xmp_data = new KimXMPData();
  KbaInfoRewriteCaptureValues(image_);
  std::string xmp_make;
  ASSERT_TRUE(Object().xmp_data->GetText("http://ns.adobe.com/tiff/1.0/", "Make", xmp_make));
  EXPECT_EQ(xmp_make, "Maker");
  int64_t numerator = 0, denominator = 0;
  ASSERT_TRUE(Object().xmp_data->GetRational("http://ns.adobe.com/exif/1.0/", "FocalLength", numerator, denominator));
  // Multiplying across accepts any fraction equal to 35, such as 350/10.
  EXPECT_EQ(numerator, 35 * denominator);
}

TEST_F(InfoItems, ThreadsReadOneImageAtOnce) {
  ASSERT_TRUE(SetText(4, L"Shared"));
  const wchar_t keywords[] = L"a\0b\0";
  ASSERT_TRUE(SetBuffered(9, kInfoTypeTextList, keywords, sizeof keywords));
  // The threads only count failures, and the single check runs on the test's own thread once they
  // are done.
  std::atomic<int> mismatches = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        std::array<wchar_t, 32> text = {};
        InfoItemDetails details = {};
        // Each round does a buffered text read and a size query on a list, so both paths of the
        // read run at the same time on one image.
        details.id = 4;
        details.size = sizeof text;
        if (!KimInfoGetDataValue(image_, text.data(), &details) || std::wstring(text.data()) != L"Shared") ++mismatches;
        details = {};
        details.id = 9;
        if (!KimInfoGetDataValue(image_, nullptr, &details) || details.size != sizeof keywords) ++mismatches;
      }
    });
  }
  // The threads use locals of this test by reference and the fixture's image, so all must end
  // before the count is read and TearDown deletes the image.
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(mismatches, 0);
}

TEST_F(InfoItems, LegacyIptcTextsCanBeTurnedIntoUnicode) {
  auto iptc = std::make_unique<PhotoInfo>();
  // Dataset 2:0 is the record version and 2:90 the city. No dataset announces UTF-8, so the byte
  // 0xFC is read in the legacy code page as U+00FC.
  iptc->datasets.push_back(IPTCDataSet{2, 0, {0, 4}});
  iptc->datasets.push_back(IPTCDataSet{2, 90, {'Z', 0xFC, 'r', 'i', 'c', 'h'}});
  Object().iptc_data = iptc.release();
  KimInfoSetPrimarySourceRead(2);
  EXPECT_EQ(GetText(42), L"Z\u00FCrich");
  EXPECT_EQ(Get(173)->value.integer, 0);
  // Item 173 reads 0 for a legacy record, and writing 1 converts it.
  ASSERT_TRUE(SetInline(173, kInfoTypeInteger, Integer(1)));
  EXPECT_EQ(Get(173)->value.integer, 1);
  EXPECT_TRUE(Object().iptc_data->IsUtf8());
  // The text must be re-encoded along with the marker: 0xFC becomes C3 BC. Left as it was, the
  // single byte would not be valid UTF-8.
  EXPECT_EQ(GetText(42), L"Z\u00FCrich");
}

// The options keep texts out of EXIF or IPTC (and keywords out of EXIF); other values and
// the other records are written as before.
TEST_F(InfoItems, OptionsKeepTextsOutOfExifOrIptc) {
  struct Case {
    const char* name;
    int texts_to_exif, texts_to_iptc, keywords_to_exif;
    bool exif_title, iptc_title, exif_keywords;
  };
  const Case cases[] = {
      {"all on", 1, 1, 1, true, true, true},
      {"texts kept out of EXIF", 0, 1, 1, false, true, true},
      {"texts kept out of IPTC", 1, 0, 1, true, false, true},
      {"keywords kept out of EXIF", 1, 1, 0, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new image for each case, so titles and keywords of the previous case cannot satisfy the
    // checks.
    KIMDeleteImage(image_);
    image_ = KIMCreateImage(16, 8, 24);
    Object().exif_data = new CExifData();
    Object().iptc_data = new PhotoInfo();
    Object().xmp_data = new KimXMPData();
    // These options name no image and stay in force until set again, which is why they are put
    // back to 1 after the loop.
    KimSetWriteTextToEXIF(c.texts_to_exif);
    KimSetWriteTextToIPTC(c.texts_to_iptc);
    KimSetWriteKeywordsToEXIF(c.keywords_to_exif);
    ASSERT_TRUE(SetText(4, L"Harbour"));
    ASSERT_TRUE(SetBuffered(9, kInfoTypeTextList, L"sea\0boat\0", sizeof L"sea\0boat\0"));
    ASSERT_TRUE(SetInline(91, kInfoTypeInteger, Integer(3)));  // not a text: EXIF takes it
    EXPECT_EQ(Object().exif_data->FindMainTag(270) != nullptr, c.exif_title);
    // Tag 0x9C9E is the keywords tag that Windows uses. Keeping texts out of EXIF leaves it alone;
    // it has an option of its own.
    EXPECT_EQ(Object().exif_data->FindMainTag(0x9C9E) != nullptr, c.exif_keywords);
    std::wstring title;
    EXPECT_EQ(Object().iptc_data->GetText(kIptcObjectName, title), c.iptc_title);
    std::string xmp_title;
    // XMP gets the title in every case, so the item stays readable whichever options are off.
    EXPECT_TRUE(Object().xmp_data->GetLangAlt("http://purl.org/dc/elements/1.1/", "title", xmp_title));
    EXPECT_EQ(GetText(4), L"Harbour");
  }
  KimSetWriteTextToEXIF(1);
  KimSetWriteTextToIPTC(1);
  KimSetWriteKeywordsToEXIF(1);

  // An image whose only records would be EXIF gets the text in XMP instead.
  KIMDeleteImage(image_);
  image_ = KIMCreateImage(16, 8, 24);
  Object().exif_data = new CExifData();
  KimSetWriteTextToEXIF(0);
  ASSERT_TRUE(SetText(4, L"Quay"));
  EXPECT_EQ(Object().exif_data->FindMainTag(270), nullptr);
  ASSERT_NE(Object().xmp_data, nullptr);
  EXPECT_EQ(GetText(4), L"Quay");
  KimSetWriteTextToEXIF(1);

  // Keywords that only IPTC holds are not read while reading them from IPTC is off.
  KIMDeleteImage(image_);
  image_ = KIMCreateImage(16, 8, 24);
  Object().iptc_data = new PhotoInfo();
  // Written into the record directly, so the read option is the only thing that decides whether
  // the item is found.
  ASSERT_TRUE(Object().iptc_data->SetTexts(kIptcKeywords, {L"sea"}));
  KimSetReadKeywordsFromIPTC(0);
  EXPECT_FALSE(Get(9).has_value());
  KimSetReadKeywordsFromIPTC(1);
  EXPECT_TRUE(Get(9).has_value());
}

// IPTC texts without the UTF-8 marker are read and written in the code page the option names.
TEST_F(InfoItems, LegacyIptcTextsFollowThePrimaryEncoding) {
  auto iptc = std::make_unique<PhotoInfo>();
  iptc->datasets.push_back(IPTCDataSet{2, 0, {0, 4}});
  iptc->datasets.push_back(IPTCDataSet{2, 90, {0xCC, 0xEE, 0xF1, 0xEA, 0xE2, 0xE0}});  // Moscow in Windows-1251
  Object().iptc_data = iptc.release();
  KimInfoSetPrimarySourceRead(2);
  // Each byte becomes the character of the same number, 0xCC to U+00CC and so on, because
  // Windows-1252 matches Latin-1 from 0xA0 up.
  EXPECT_EQ(GetText(42), L"\u00CC\u00EE\u00F1\u00EA\u00E2\u00E0");  // read as Windows-1252
  // Changes only how the bytes are interpreted: the same record now reads as Cyrillic.
  KimInfoSetPrimaryIPTCEncoding(1251);
  EXPECT_EQ(GetText(42), L"\u041C\u043E\u0441\u043A\u0432\u0430");
  // A text the code page holds stays legacy; one it does not turns the record into UTF-8.
  ASSERT_TRUE(SetText(42, L"\u041A\u0438\u0435\u0432"));
  EXPECT_FALSE(Object().iptc_data->IsUtf8());
  // The city dataset was added last, so back() finds it. Windows-1251 has U+041A at 0xCA, one byte
  // for each letter.
  EXPECT_EQ(Object().iptc_data->datasets.back().data, (std::vector<BYTE>{0xCA, 0xE8, 0xE5, 0xE2}));
  // U+00C5 does not exist in Windows-1251, so the write has to switch the record to UTF-8 instead
  // of losing the letter.
  ASSERT_TRUE(SetText(42, L"\u00C5rhus"));
  EXPECT_TRUE(Object().iptc_data->IsUtf8());
  EXPECT_EQ(GetText(42), L"\u00C5rhus");
  // The code page is not tied to the image, so it is put back for the tests that follow.
  KimInfoSetPrimaryIPTCEncoding(0);
}

TEST(InfoAutoRotate, SwapsTheSizeForTurnedOrientations) {
  KimSetAutoRotateImage(1);
  for (uint16_t orientation = 1; orientation <= 8; ++orientation) {
    // Declared before the context, which keeps only a pointer to it.
    CExifData exif;
    exif.SetEntry(ExifEntry(274, kExifTypeShort, 1, &orientation));
    tagKimLoadContext context = {};
    context.width = 40;
    context.height = 30;
    context.xResolution = 72;
    context.yResolution = 96;
    context.exif = &exif;
    KimAutoRotateByExif(&context);
    // EXIF orientations 5 to 8 include a quarter turn and swap the axes: 40 x 30 becomes 30 wide,
    // and the 72 and 96 dpi trade places with it. Values 1 to 4 only mirror or turn by 180
    // degrees.
    const bool turned = orientation >= 5;
    EXPECT_EQ(context.width, turned ? 30 : 40) << orientation;
    EXPECT_EQ(context.xResolution, turned ? 96 : 72) << orientation;
  }
  // With the option off, even orientation 6, a quarter turn, must leave the width at 40.
  KimSetAutoRotateImage(0);
  const uint16_t turned = 6;
  CExifData exif;
  exif.SetEntry(ExifEntry(274, kExifTypeShort, 1, &turned));
  tagKimLoadContext context = {};
  context.width = 40;
  context.exif = &exif;
  KimAutoRotateByExif(&context);
  EXPECT_EQ(context.width, 40);
  KimSetAutoRotateImage(1);
}

}  // namespace
