// SPDX-License-Identifier: GPL-3.0-or-later
#include "kba/catalog/catalogue_query_language.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "kba/catalog/catalogue_query.h"
#include "platform/com/unknown.h"
#include "platform/win/clock.h"
#include "platform/win/text.h"
#include "tests/support/started_library.h"

namespace {

// Checks the text form of catalogue queries from both sides: texts are parsed and printed back,
// and single conditions are read or changed through the query's getters and setters. Parsed makes
// a new query for each text and hands it back whatever Parse answered, so a test can also look at
// what a partly understood text left behind. Printed turns a query back into text, which is the
// form most checks compare, while Time builds the expected bounds of a capture time range.
kp::ComPtr<IKluIndexQuery> Parsed(const std::wstring& text, HRESULT expected) {
  kp::ComPtr<IKluIndexQuery> query;
  EXPECT_EQ(KluCreateIndexQuery(query.Put()), S_OK);
  EXPECT_EQ(query->Parse(text.c_str()), expected) << kp::WideToUtf8(text);
  return query;
}

std::wstring Printed(IKluIndexQuery* query) {
  std::wstring text;
  query->GetQueryText(&text);
  return text;
}

int64_t Time(int year, int month, int day, int hour, int minute, int second, int milliseconds) {
  // The day of the week stays zero, because SystemTimeToFileTime ignores it.
  SYSTEMTIME when{};
  when.wYear = WORD(year);
  when.wMonth = WORD(month);
  when.wDay = WORD(day);
  when.wHour = WORD(hour);
  when.wMinute = WORD(minute);
  when.wSecond = WORD(second);
  when.wMilliseconds = WORD(milliseconds);
  FILETIME file{};
  EXPECT_TRUE(SystemTimeToFileTime(&when, &file));
  // The high half is widened to 64 bits before the shift; shifting a 32-bit value by 32 would be
  // undefined.
  return int64_t((uint64_t{file.dwHighDateTime} << 32) | file.dwLowDateTime);
}

// Texts, the result of parsing them and the query text they print as (empty: not checked).
TEST(CatalogueQueryLanguage, TextsParseChecksAndPrint) {
  struct Case {
    const wchar_t* text;
    HRESULT parsed;
    const wchar_t* printed;
  };
  const Case cases[] = {
      {L"index://", S_FALSE, L"index://*"},
      {L"index://bogus; ft:leading blank;ct:", S_FALSE, L"index://*"},
      {L"http://x", E_INVALIDARG, L""},
      {L"INDEX://*", S_OK, L"index://*"},
      {L"index://ct: any", S_OK, L"index://ct: any"},
      {L"index://ct:any", S_OK, L"index://ct: any"},
      {L"index://ct: notime", S_OK, L"index://ct: none"},
      {L"index://ct: anything", S_FALSE, L"index://*"},
      {L"index://ct: 2010-5-31 2010-5-1", S_OK, L"index://ct: 2010-5-1 2010-5-31"},
      {L"index://ct: \"2010-5-1\"", S_OK, L"index://ct: 2010-5-1 2010-5-1"},
      {L"index://rating: >=3", S_OK, L"index://rating: >=3"},
      {L"index://rating: >= 3", S_FALSE, L"index://*"},
      {L"index://rating: >NA", S_FALSE, L"index://*"},
      {L"index://rating: !=na;rating: ==0", S_OK, L"index://rating: <>NA;rating: =NA"},
      {L"index://rating: =6", S_FALSE, L"index://*"},
      {L"index://label:red -\"dark \"\"blue\"\"\" -none", S_OK, L"index://label: -none +\"red\" -\"dark \"\"blue\"\"\""},
      {L"index://label:red;label:+green none", S_OK, L"index://label: +none +\"red\" +\"green\""},
      {L"index://folder: /Photos*", S_OK, L"index://folder: \"/Photos/*\""},
      {L"index://folder:\"/a;b/100%\"", S_OK, L"index://folder: \"/a;b/100_/\""},
      {L"index://ct: any;ct: none", E_INVALIDARG, L""},
      {L"index://ct: any;ct: 2010-1-1", E_INVALIDARG, L""},
      {L"index://gps: any;gps:50-5-0.00-N,14-25-0.00-E,1km", E_INVALIDARG, L""},
      {L"index://gps: none;gps: any", E_INVALIDARG, L""},
      {L"index://ft:a;ft:b;ft:c", E_INVALIDARG, L""},
      {L"index://ft:cat;rating: =5;ct: 2010-1-1 2010-12-31",
       S_OK, L"index://ct: 2010-1-1 2010-12-31;rating: =5;ft:cat"},
      {L"index://gps: any;ft-keywords:\"red;tulip\";;*", S_OK, L"index://gps: any;ft-keywords:\"red;tulip\" ;*"},
      {L"index://gps:50-5-15.50-N,14-25-16.68-E,3000m", S_OK, L"index://gps:50-5-15.50-N,14-25-16.68-E,3000m"},
      {L"index://gps:14-25-16.68-E, 50-5-15.50-N, 3.0005KM", S_OK, L"index://gps:50-5-15.50-N,14-25-16.68-E,3.000km"},
      {L"index://gps:50-5-15.50-n,14-25-16.68-E,3km", S_FALSE, L"index://*"},
      {L"index://gps:50-5-15.50-N 14-25-16.68-E", S_FALSE, L"index://*"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(kp::WideToUtf8(test.text));
    auto query = Parsed(test.text, test.parsed);
    if (test.printed[0]) EXPECT_EQ(kp::WideToUtf8(Printed(query.Get())), kp::WideToUtf8(test.printed));
  }
}

TEST(CatalogueQueryLanguage, RangesCoverWholeDaysAndPositionsRoundTrip) {
  // A single date stands for the whole day, from midnight to its last millisecond.
  auto query = Parsed(L"index://ct: 2010-5-1", S_OK);
  int64_t from = 0, to = 0;
  ASSERT_EQ(query->GetCaptureTimeRange(0, &from, &to), S_OK);
  EXPECT_EQ(from, Time(2010, 5, 1, 0, 0, 0, 0));
  EXPECT_EQ(to, Time(2010, 5, 1, 23, 59, 59, 999));
  // With one range the only valid index is 0. A refused index also clears the outputs, so from
  // loses the value read above.
  EXPECT_EQ(query->GetCaptureTimeRange(1, &from, &to), E_INVALIDARG);
  EXPECT_EQ(from, 0);

  query = Parsed(L"index://gps:50-5-15.50-N,14-25-16.68-W,2.5km", S_OK);
  double latitude = 0, longitude = 0, radius = 0;
  ASSERT_EQ(query->GetGpsPosition(0, &latitude, &longitude, &radius), S_OK);
  // Degrees, minutes and seconds become decimal degrees: 50-5-15.50 is about 50.08764. West gives
  // a negative longitude, here about -14.42130.
  EXPECT_NEAR(latitude, 50 + 5 / 60.0 + 15.5 / 3600, 1e-5);
  EXPECT_NEAR(longitude, -(14 + 25 / 60.0 + 16.68 / 3600), 1e-5);
  EXPECT_DOUBLE_EQ(radius, 2500);
  const std::wstring text = Printed(query.Get());
  // Printed text must be a fixed point: it parses without loss and prints as itself. The temporary
  // query lives until the end of the full expression, so the raw pointer stays valid during the
  // call.
  EXPECT_EQ(Printed(Parsed(text, S_OK).Get()), text);
}

TEST(CatalogueQueryLanguage, LabelsMergeAndKeepWithinTheirRoom) {
  auto query = Parsed(L"index://label:red -\"dark blue\" -none;label: green", S_OK);
  // The flags start opposite to the expected answers, so an output that is never written fails the
  // test.
  BOOL include_none = TRUE, exclude_none = FALSE;
  std::wstring included, excluded;
  ASSERT_EQ(query->GetLabels(&include_none, &exclude_none, &included, &excluded), S_OK);
  EXPECT_FALSE(include_none);
  EXPECT_TRUE(exclude_none);
  // Labels come as one list, each name ended by a null and the list by one more: 3 + 1 + 5 + 1 + 1
  // = 11 units. The explicit length is needed because a plain literal would stop at the first
  // null.
  EXPECT_EQ(included, std::wstring(L"red\0green\0\0", 11));
  EXPECT_EQ(excluded, std::wstring(L"dark blue\0\0", 11));

  KluQueryCondition condition;
  const std::wstring name(62, L'x');
  EXPECT_TRUE(KluAppendLabel(condition.included, name));
  // The same name takes room again, as appending does not merge duplicates. A further "more" would
  // need 5 units, 132 in all, and is refused.
  EXPECT_TRUE(KluAppendLabel(condition.included, name));  // 63 + 63 + 1 units
  EXPECT_FALSE(KluAppendLabel(condition.included, L"more"));
}

TEST(CatalogueQueryLanguage, SettersChangeTheQueryAndCheckIt) {
  auto query = Parsed(L"index://*", S_OK);
  EXPECT_EQ(query->SetRating(FALSE, 2, 3), S_OK);
  int32_t mode = 0, value = 0;
  ASSERT_EQ(query->GetRating(0, &mode, &value), S_OK);
  EXPECT_EQ(mode, 2);
  EXPECT_EQ(value, 3);
  // An index past the last rating resets the mode to 1, the same mode that removes the rating
  // condition further down.
  EXPECT_EQ(query->GetRating(1, &mode, &value), E_INVALIDARG);
  EXPECT_EQ(mode, 1);
  EXPECT_EQ(query->SetFullText(L"tulip", L"Keywords"), S_OK);
  std::wstring text, field;
  EXPECT_EQ(query->GetFullText(&text, &field), S_OK);
  EXPECT_EQ(field, L"keywords");
  // A position of all zeros counts as not given, so nothing is added and the printed text below
  // holds one position only.
  EXPECT_EQ(query->SetGpsPosition(FALSE, 0, 0, 0), S_FALSE);
  EXPECT_EQ(query->SetGpsPosition(FALSE, 50, 14, 1000), S_OK);
  // Photos without a label cannot be both included and excluded.
  EXPECT_EQ(query->SetLabels(FALSE, TRUE, TRUE, nullptr, nullptr), E_INVALIDARG);
  EXPECT_EQ(query->SetLabels(FALSE, TRUE, FALSE, L"red\0", nullptr), S_OK);
  // The star stands before ft-keywords because it was in the query first; in the table above,
  // where it is written last, it also prints last.
  EXPECT_EQ(kp::WideToUtf8(Printed(query.Get())),
            "index://gps:50-0-0.00-N,14-0-0.00-E,1000m;rating: >=3;*;ft-keywords:tulip;label: +none +\"red\"");
  EXPECT_EQ(query->SetGpsPosition(TRUE, std::nan(""), 0, 0), S_OK);  // a NaN counts as given
  int32_t count = 0;
  EXPECT_EQ(query->GetGpsPositionCount(&count), S_OK);
  // All zeros with TRUE succeed and leave no position, whereas the same zeros with FALSE gave
  // S_FALSE.
  EXPECT_EQ(query->SetGpsPosition(TRUE, 0, 0, 0), S_OK);
  EXPECT_EQ(query->GetGpsPositionCount(&count), S_FALSE);
  EXPECT_EQ(query->SetRating(FALSE, 1, 0), S_OK);
  EXPECT_EQ(query->SetFullText(L"", nullptr), S_OK);
  EXPECT_EQ(query->SetLabels(TRUE, FALSE, FALSE, nullptr, nullptr), S_OK);
  EXPECT_EQ(kp::WideToUtf8(Printed(query.Get())), "index://*");
}

// The display line in the support library's words (the test runs with its resources).
class CatalogueQueryDisplay : public StartedLibrary {};

TEST_F(CatalogueQueryDisplay, DisplayLineNamesEveryCondition) {
  // The display line has its own fixed order too: rating comes before text although the query
  // names them the other way round.
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"index://*", L"Catalogue \u2014 All photos"},
      {L"index://ft-keywords:tulip;rating: >=3", L"Catalogue \u2014 Rating >= 3 + Text: Keywords \u2014 tulip"},
      {L"index://rating: =NA;gps: none", L"Catalogue \u2014 Rating = no rating + Without position"},
      {L"index://label:red -none", L"Catalogue \u2014 Label: - no label, red"},
      {L"index://gps:50-5-5.00-N,14-25-16.00-W,3.5km",
       L"Catalogue \u2014 Position:  50\u00B0 05' 05\" North, 14\u00B0 25' 16\" West, 3.500km"},
  };
  for (const auto& [text, line] : cases) {
    std::wstring display;
    EXPECT_EQ(Parsed(text, S_OK)->GetDisplayText(&display), S_OK);
    EXPECT_EQ(kp::WideToUtf8(display), kp::WideToUtf8(line));
  }
  // The string starts non-empty to prove that a query without a display line clears it.
  std::wstring display = L"x";
  EXPECT_EQ(Parsed(L"index://", S_FALSE)->GetDisplayText(&display), S_FALSE);
  EXPECT_TRUE(display.empty());
}

}  // namespace
