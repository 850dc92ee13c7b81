// SPDX-License-Identifier: GPL-3.0-or-later
// The calendar's language in the registry, beside the test's own data file: own names and a
// data file stored value by value, and loaded back with the data's first day, font and names
// where nothing of them is stored.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "kba/code_pages.h"
#include "kba/registry.h"
#include "kba/resource_language.h"
#include "kba/runtime.h"
#include "klu/publish/publisher/publisher_settings.h"

namespace {

// The language, first day, font and character set are values of this key itself; the names lie in
// its subkeys months, days and daysShort.
constexpr wchar_t kLanguageKey[] = L"Dialogs\\Publish\\Calendar\\Language";

std::wstring StoredText(const std::wstring& key, const wchar_t* name) {
  // A value that is not stored comes back as "(missing)" and a null result as "(null)", so neither
  // can pass for a stored name. The loaded string is given back through KbaFreeLoadedStringW when
  // the pointer goes out of scope.
  std::unique_ptr<wchar_t[], decltype(&KbaFreeLoadedStringW)> text(
      KbaLoadRegStringW(key.c_str(), name, L"(missing)", 0), &KbaFreeLoadedStringW);
  return text ? text.get() : L"(null)";
}

// The default of -99 differs from the values the tests store, so a value that was not written
// fails the comparison.
int StoredInt(const wchar_t* name) { return KbaLoadRegIntW(kLanguageKey, name, -99, 0, 0, 0); }

// Every name carries its own number, counted from 1, so a name stored or loaded in the wrong place
// shows up in a comparison.
CalendarSettings Named(const wchar_t* suffix) {
  CalendarSettings s;
  s.dataSuffix = suffix;
  s.defaultFont = L"DejaVu Serif";
  s.defaultCharset = 204;
  s.record.firstDayOfWeek = 3;
  for (int i = 0; i < 12; ++i) s.monthNames[i] = L"M" + std::to_wstring(i + 1);
  for (int i = 0; i < 7; ++i) s.dayNames[i] = L"D" + std::to_wstring(i + 1);
  for (int i = 0; i < 7; ++i) s.dayShortNames[i] = L"A" + std::to_wstring(i + 1);
  return s;
}

class CalendarLanguageTest : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoCalendarLanguageTest");
    // Deleting comes after the root is set, so that it clears this test's own tree and values left
    // by an interrupted run cannot reach the test.
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  void TearDown() override {
    KbaDeleteRegKeyW(nullptr, nullptr);
    KbaDone();
  }
};

TEST_F(CalendarLanguageTest, EachChoiceIsStoredValueByValue) {
  struct Case {
    const wchar_t* suffix;
    const wchar_t* language;
  };
  // An empty suffix, meaning own names, is stored as the word Custom. The registry is not cleared
  // between the two cases, so the second also shows that the language value is overwritten.
  for (const Case& c : {Case{L"", L"Custom"}, Case{L".tst", L".tst"}}) {
    SCOPED_TRACE(c.language);
    SaveCalendarLanguage(Named(c.suffix));
    EXPECT_EQ(StoredText(kLanguageKey, L"language"), c.language);
    EXPECT_EQ(StoredInt(L"firstDayOfWeek"), 3);
    EXPECT_EQ(StoredText(kLanguageKey, L"defaultFont"), L"DejaVu Serif");
    EXPECT_EQ(StoredInt(L"defaultCharset"), 204);
    const std::wstring key = kLanguageKey;
    // Registry values are named from 1 while the arrays count from 0: value "1" under months holds
    // monthNames[0], here "M1".
    for (int i = 1; i <= 12; ++i) {
      EXPECT_EQ(StoredText(key + L"\\months", std::to_wstring(i).c_str()), L"M" + std::to_wstring(i));
    }
    for (int i = 1; i <= 7; ++i) {
      EXPECT_EQ(StoredText(key + L"\\days", std::to_wstring(i).c_str()), L"D" + std::to_wstring(i));
      EXPECT_EQ(StoredText(key + L"\\daysShort", std::to_wstring(i).c_str()), L"A" + std::to_wstring(i));
    }
  }
}

TEST_F(CalendarLanguageTest, OwnNamesLoadBackWhole) {
  SaveCalendarLanguage(Named(L""));
  CalendarSettings loaded;
  // The suffix starts as a data file's, so finding it empty afterwards proves that loading reset
  // it.
  loaded.dataSuffix = L".en";
  LoadCalendarLanguage(loaded);
  const CalendarSettings saved = Named(L"");
  EXPECT_EQ(loaded.dataSuffix, L"");
  EXPECT_EQ(loaded.record.firstDayOfWeek, 3);
  EXPECT_EQ(loaded.defaultFont, L"DejaVu Serif");
  EXPECT_EQ(loaded.defaultCharset, 204);
  EXPECT_EQ(loaded.monthNames, saved.monthNames);
  EXPECT_EQ(loaded.dayNames, saved.dayNames);
  EXPECT_EQ(loaded.dayShortNames, saved.dayShortNames);
}

TEST_F(CalendarLanguageTest, ADataFileGivesTheFirstDayFontAndNamesNotStored) {
  KbaSaveRegStringW(kLanguageKey, L"language", L".tst", 0);
  KbaSaveRegIntW(kLanguageKey, L"firstDayOfWeek", 2, 0);  // only own names take it
  // Value "3" is monthNames[2]. Storing this one month lets the test see a stored name beside
  // monthNames[0], which has to come from the data file.
  KbaSaveRegStringW((std::wstring(kLanguageKey) + L"\\months").c_str(), L"3", L"Marzo", 0);
  CalendarSettings loaded;
  LoadCalendarLanguage(loaded);
  EXPECT_EQ(loaded.dataSuffix, L".tst");
  // The 6 comes from the data file, although 2 is stored.
  EXPECT_EQ(loaded.record.firstDayOfWeek, 6);
  EXPECT_EQ(loaded.defaultFont, L"DejaVu Sans");
  EXPECT_EQ(loaded.defaultCharset, KvdGetUserDefaultCharSet());
  EXPECT_EQ(loaded.monthNames[0], L"Uno");
  EXPECT_EQ(loaded.monthNames[2], L"Marzo") << "a stored name wins";
  EXPECT_EQ(loaded.dayNames[6], L"Settimo");
  EXPECT_EQ(loaded.dayShortNames[0], L"P1");
}

TEST_F(CalendarLanguageTest, WithNothingStoredTheDefaultModulesEnglishNamesTheMonthsAndDays) {
  // The expected English names depend on the default module, so the test stops here if another
  // language module is loaded.
  ASSERT_EQ(KvdGetResourceLngExtW(), nullptr) << "the default language module is loaded";
  CalendarSettings loaded;
  LoadCalendarLanguage(loaded);
  EXPECT_EQ(loaded.dataSuffix, L".en");
  EXPECT_EQ(loaded.monthNames[0], L"January");
  EXPECT_EQ(loaded.monthNames[11], L"December");
  // Day arrays begin with Monday, so index 6 below is Sunday.
  EXPECT_EQ(loaded.dayNames[0], L"Monday");
  EXPECT_EQ(loaded.dayShortNames[6], L"Sun");
}

}  // namespace
