// SPDX-License-Identifier: GPL-3.0-or-later
// Display names of metadata items and display texts of their values.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>

#include "kba/kim_info.h"
#include "kba/metadata/info_items.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"

namespace {

using InfoTexts = StartedLibrary;

// The buffer starts zeroed, so an id without a name gives an empty string.
std::wstring Name(uint32_t id) {
  std::array<wchar_t, 128> buffer = {};
  KimInfoGetIDAsStringW(id, buffer.data(), static_cast<int>(buffer.size()));
  return buffer.data();
}

// The display text of a value read through a descriptor of the item.
std::wstring Text(uint32_t id, uint8_t type, decltype(InfoItemDetails::value) value, uint16_t flags = 0,
                  const void* buffer = nullptr, uint32_t size = 0) {
  // The descriptor is built by hand instead of being read from an image, so a test can pair an
  // item with a chosen value and flags. Inline kinds leave the buffer null; lists and GPS
  // positions pass theirs with its size in bytes.
  InfoItemDetails details = {};
  details.id = id;
  details.type = type;
  details.size = size;
  details.flags = flags;
  details.value = value;  // the display format comes from the item table
  std::array<wchar_t, 256> text = {};
  KimInfoGetDetailsAsStringW(&details, buffer, text.data(), static_cast<int>(text.size()), L',');
  return text.data();
}

// Signed items use this too, with a negative numerator cast to uint32_t so that its bits are kept.
decltype(InfoItemDetails::value) Rational(uint32_t numerator, uint32_t denominator) {
  decltype(InfoItemDetails::value) v = {};
  v.rational = {numerator, denominator};
  return v;
}

decltype(InfoItemDetails::value) Real(float value) {
  decltype(InfoItemDetails::value) v = {};
  v.real = value;
  return v;
}

decltype(InfoItemDetails::value) Integer(int32_t value) {
  decltype(InfoItemDetails::value) v = {};
  v.integer = value;
  return v;
}

// The table pins the exact wording of selected names, and the loop after it checks that the
// remaining items have some name at all.
TEST_F(InfoTexts, ItemsHaveDisplayNames) {
  const std::pair<uint32_t, const wchar_t*> names[] = {{2, L"Camera Data"},
                                                       {3, L"Text Data"},
                                                       {4, L"Title"},
                                                       {16, L"Exposure Time"},
                                                       {18, L"Maximum Aperture"},
                                                       {22, L"Digital Zoom Ratio"},
                                                       {24, L"Metering Mode"},
                                                       {25, L"Exposure Mode"},
                                                       {26, L"White Balance"},
                                                       {27, L"Exposure Program"},
                                                       {32, L"Gain Control"},
                                                       {33, L"Scene Capture Type"},
                                                       {34, L"Light Source"},
                                                       {37, L"Software"},
                                                       {38, L"Category"},
                                                       {39, L"Supplemental Categories"},
                                                       {53, L"Compression"},
                                                       {54, L"Colour Model"},
                                                       {58, L"Colour Space"},
                                                       {60, L"Subject Distance"},
                                                       {61, L"Flash Details"},
                                                       {63, L"Flash Energy"},
                                                       {71, L"Scene Type"},
                                                       {72, L"EXIF Version"},
                                                       {73, L"Subject Distance Range"},
                                                       {76, L"Quality"},
                                                       {77, L"Firmware"},
                                                       {78, L"Camera Owner"},
                                                       {79, L"Camera Serial Number"},
                                                       {80, L"Focus Mode"},
                                                       {83, L"GPS Latitude"},
                                                       {85, L"Medium Name"},
                                                       {86, L"Medium Serial Number"},
                                                       {87, L"Author's Position"},
                                                       {88, L"Photo Enhancement"},
                                                       {90, L"Colour Profile"},
                                                       {107, L"Label"}};
  for (const auto& [id, name] : names) EXPECT_EQ(Name(id), name) << id;
  for (uint32_t id = kInfoFirstItem; id <= kInfoLastItem; ++id) {
    // The custom fields are left out, so an empty name is accepted for them.
    if (id < kInfoFirstCustomField || id > kInfoLastCustomField) {
      EXPECT_FALSE(Name(id).empty()) << id;
    }
  }
}

TEST_F(InfoTexts, NameLengthsCountTheTerminator) {
  // Without a buffer the call returns the room needed: five letters of "Title" and the terminator.
  EXPECT_EQ(KimInfoGetIDAsStringW(4, nullptr, 0), 6);
  std::array<wchar_t, 3> small = {};
  // With too little room the name is cut but still terminated, and the result counts what was
  // written, 2 + 1, not the 6 that the full name needs.
  EXPECT_EQ(KimInfoGetIDAsStringW(4, small.data(), 3), 3);
  EXPECT_EQ(std::wstring(small.data()), L"Ti");
  EXPECT_EQ(KimInfoGetIDAsStringW(0, nullptr, 0), 0);
  // An unknown id returns 0 and also empties the buffer, which still held "Ti" from the call
  // above.
  EXPECT_EQ(KimInfoGetIDAsStringW(500, small.data(), 3), 0);
  EXPECT_EQ(small[0], L'\0');
}

TEST_F(InfoTexts, ValuesAreShownByTheirKind) {
  struct Case {
    uint32_t id;
    uint8_t type;
    decltype(InfoItemDetails::value) value;
    uint16_t flags;
    const wchar_t* text;
  };
  // Exposure times below a second are shown as a reduced fraction, 10/2500 as 1/250, and longer
  // ones as a decimal, 5/2 as 2.5. A whole aperture drops its decimals, and the whole-number flag
  // rounds 18.6 to 19. Exposure bias has one decimal and a sign even when positive: -2/3 gives
  // -0.7. For flash values the lowest bit decides: 0x19 has it set and fired, 0x10 has not.
  const Case cases[] = {
      {16, kInfoTypeRational, Rational(1, 250), 0, L"1/250 s"},
      {16, kInfoTypeRational, Rational(10, 2500), kInfoFlagNoUnit, L"1/250"},
      {16, kInfoTypeRational, Rational(5, 2), 0, L"2.5 s"},
      {17, kInfoTypeFloat, Real(2.8f), 0, L"f/2.8"},
      {17, kInfoTypeFloat, Real(8.0f), 0, L"f/8"},
      {17, kInfoTypeFloat, Real(5.6f), kInfoFlagNoUnit, L"5.6"},
      {19, kInfoTypeFloat, Real(50.0f), 0, L"50 mm"},
      {19, kInfoTypeFloat, Real(18.6f), kInfoFlagWholeNumber, L"19 mm"},
      {23, kInfoTypeSRational, Rational(static_cast<uint32_t>(-2), 3), 0, L"-0.7 EV"},
      {23, kInfoTypeSRational, Rational(1, 3), 0, L"+0.3 EV"},
      {21, kInfoTypeInteger, Integer(400), 0, L"400"},
      {28, kInfoTypeInteger, Integer(6), 0, L"Rotated 90\u00B0 clockwise"},
      {15, kInfoTypeInteger, Integer(0x19), 0, L"Flash fired"},
      {61, kInfoTypeInteger, Integer(0x10), 0, L"Flash did not fire"},
      {24, kInfoTypeInteger, Integer(3), 0, L"Spot"},
      {25, kInfoTypeInteger, Integer(2), 0, L"Auto bracket"},
      {26, kInfoTypeInteger, Integer(1), 0, L"Manual"},
      {27, kInfoTypeInteger, Integer(3), 0, L"Aperture priority"},
      {33, kInfoTypeInteger, Integer(3), 0, L"Night scene"},
      {58, kInfoTypeInteger, Integer(1), 0, L"sRGB"},
      {92, kInfoTypeInteger, Integer(1), 0, L"Yes"},
      {92, kInfoTypeInteger, Integer(0), kInfoFlagShortText, L"N"},
      {84, kInfoTypeSRational, Rational(static_cast<uint32_t>(-125), 10), 0, L"-12.5 m"},
  };
  // Several rows share an id, so the expected text is printed as well to tell which one failed.
  for (const Case& c : cases) EXPECT_EQ(Text(c.id, c.type, c.value, c.flags), c.text) << c.id << " " << c.text;
}

TEST_F(InfoTexts, ListsAreJoinedWithTheSeparator) {
  // Three terminated strings and a closing empty one, 14 characters in all. The end of the list
  // must not add a separator after "sand".
  const wchar_t keywords[] = L"sea\0sky\0sand\0";
  EXPECT_EQ(Text(9, kInfoTypeTextList, {}, 0, keywords, sizeof keywords), L"sea,sky,sand");
  InfoItemDetails details = {};
  details.id = 9;
  details.type = kInfoTypeTextList;
  details.size = sizeof keywords;
  std::array<wchar_t, 64> text = {};
  // The Ex form takes a whole string as separator. The result counts the terminator: 3 + 2 + 3 + 2
  // + 4 letters and separators, plus 1, is 15.
  EXPECT_EQ(KimInfoGetDetailsAsStringExW(&details, keywords, text.data(), 64, L"; "), 15);
  EXPECT_EQ(std::wstring(text.data()), L"sea; sky; sand");
  // A null buffer gives the same count, so a caller can measure first and allocate exactly that.
  EXPECT_EQ(KimInfoGetDetailsAsStringExW(&details, keywords, nullptr, 0, L"; "), 15);
  // No list size is passed here, so the closing empty string is what ends the list. With two
  // three-character separators the count is 10 + 6 + 1 = 17.
  EXPECT_EQ(KimInfoGetWcharsAsWchar(keywords, text.data(), 64, L" / "), 17);
  EXPECT_EQ(std::wstring(text.data()), L"sea / sky / sand");
}

TEST_F(InfoTexts, GpsAndDatesHaveTexts) {
  // The seconds are the fraction 2412/100, shown as 24.12; the hemisphere letter comes last.
  const GPSCoordinate latitude = {48, 1, 51, 1, 2412, 100, 'N'};
  EXPECT_EQ(Text(83, kInfoTypeGPS, {}, 0, &latitude, sizeof latitude), L"48\u00B0 51' 24.12\" N");
  decltype(InfoItemDetails::value) taken = {};
  // A leap day, valid because 2020 is a leap year; the result is dereferenced unchecked and needs
  // a real date.
  taken.time = *InfoTimeFromParts(2020, 2, 29, 13, 45, 0);
  const std::wstring date = Text(12, kInfoTypeFileTime, taken);
  // Only the year and the minutes are looked for, since they appear whatever the order of the date
  // parts and whether 13:45 is shown on a 12 or 24 hour clock.
  EXPECT_NE(date.find(L"2020"), std::wstring::npos) << kp::WideToUtf8(date);
  EXPECT_NE(date.find(L"45"), std::wstring::npos) << kp::WideToUtf8(date);
}

TEST_F(InfoTexts, AbsentValuesHaveNoText) {
  InfoItemDetails details = {};
  details.id = 4;
  // The flag outranks the rest of the descriptor: type and buffer are those of a readable text,
  // yet nothing may be shown.
  details.flags = kInfoFlagNotAvailable;
  details.type = kInfoTypeText;
  // Starts with a letter, so the check below proves that the call cleared the buffer rather than
  // finding it empty.
  std::array<wchar_t, 8> text = {L'x'};
  EXPECT_EQ(KimInfoGetDetailsAsStringW(&details, L"x", text.data(), 8, L','), 0);
  EXPECT_EQ(text[0], L'\0');
  // A null descriptor is answered with 0 like an absent value.
  EXPECT_EQ(KimInfoGetDetailsAsStringW(nullptr, nullptr, text.data(), 8, L','), 0);
  details = {};
  details.id = 108;
  // A block is raw data without a display form, so the result is 0 even though these two bytes
  // happen to be letters.
  details.type = kInfoTypeBlock;
  details.size = 2;
  EXPECT_EQ(KimInfoGetDetailsAsStringW(&details, "PK", text.data(), 8, L','), 0);
}

}  // namespace
