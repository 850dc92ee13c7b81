// SPDX-License-Identifier: GPL-3.0-or-later
// Date and time texts of the user's locale, which the tests pin through the environment so
// that the machine's own locale does not matter.
#include "platform/win/locale.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <ostream>
#include <string>

#include "platform/win/clock.h"
#include "platform/win/errors.h"
#include "platform/win/text.h"

namespace {

using Environment = std::map<std::string, std::string>;

// Sets the locale variables for the lifetime of the object; the ones not given are unset.
class ScopedLocaleEnvironment {
 public:
  // Walks kNames, not the given map: a variable outside that list would be ignored without a word.
  // A name given with an empty value is set to empty, which is not the same as leaving it out.
  explicit ScopedLocaleEnvironment(const Environment& values) {
    for (const char* name : kNames) {
      const char* old = getenv(name);
      // An empty optional records that the variable was not set at all, so the destructor can tell
      // that from one set to an empty text.
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
      const auto value = values.find(name);
      if (value == values.end()) unsetenv(name);
      else setenv(name, value->second.c_str(), 1);
    }
  }
  // A copy would restore the saved values a second time, possibly over a newer environment.
  ScopedLocaleEnvironment(const ScopedLocaleEnvironment&) = delete;
  ScopedLocaleEnvironment& operator=(const ScopedLocaleEnvironment&) = delete;
  // Runs also when an ASSERT leaves the test early. Nested objects have to end in reverse order,
  // as block scope gives, or an outer value would be overwritten by an inner one.
  ~ScopedLocaleEnvironment() {
    for (const auto& [name, value] : saved_) {
      if (value) setenv(name.c_str(), value->c_str(), 1);
      else unsetenv(name.c_str());
    }
  }

 private:
  // The variables under control. Those a test does not mention are cleared, so a machine with
  // LC_ALL set cannot override the LANG a test gives.
  static constexpr std::array kNames = {"LC_ALL", "LC_TIME", "LC_MESSAGES", "LC_COLLATE", "LANG"};
  std::map<std::string, std::optional<std::string>> saved_;
};

// Tuesday, 2 January 2024, 13:02:03.456.
constexpr SYSTEMTIME kMoment = {2024, 1, 2, 2, 13, 2, 3, 456};

using FormatFunction = int (*)(LCID, DWORD, const SYSTEMTIME*, LPCWSTR, LPWSTR, int);

// Calls a date or a time function, which share one signature, without a picture. Passing null for
// the time asks for the current moment.
std::wstring Formatted(FormatFunction function, DWORD flags, const SYSTEMTIME* time = &kMoment,
                       LCID locale = LOCALE_USER_DEFAULT) {
  wchar_t buffer[128] = {};
  const int written = function(locale, flags, time, nullptr, buffer, 128);
  EXPECT_GT(written, 0) << GetLastError();
  // The returned count includes the terminator: "1/2/2024" has 8 characters and gives 9.
  EXPECT_EQ(static_cast<size_t>(written), std::wstring(buffer).size() + 1);
  return buffer;
}

// The texts expected for kMoment under one value of LANG. A null lang stands for no LANG at all.
struct LocaleCase {
  const char* lang;
  const wchar_t* short_date;
  const wchar_t* long_date;
  const wchar_t* time;
  const wchar_t* time_without_seconds;
};

// GoogleTest finds this by argument type and uses it to print the parameter. The null check
// matters, as a null char pointer must not be streamed.
void PrintTo(const LocaleCase& c, std::ostream* out) { *out << (c.lang ? c.lang : "(unset)"); }

class LocaleTexts : public testing::TestWithParam<LocaleCase> {};

}  // namespace

// LANG is the only variable set, so it alone decides. Flags of 0 must give the short date, and
// LOCALE_NOUSEROVERRIDE must not change the text.
TEST_P(LocaleTexts, FollowTheLocaleOfTheEnvironment) {
  const LocaleCase& c = GetParam();
  Environment environment;
  if (c.lang) environment["LANG"] = c.lang;
  const ScopedLocaleEnvironment scope(environment);
  EXPECT_EQ(Formatted(GetDateFormatW, DATE_SHORTDATE), c.short_date);
  EXPECT_EQ(Formatted(GetDateFormatW, 0), c.short_date);
  EXPECT_EQ(Formatted(GetDateFormatW, DATE_LONGDATE), c.long_date);
  EXPECT_EQ(Formatted(GetDateFormatW, DATE_LONGDATE | LOCALE_NOUSEROVERRIDE), c.long_date);
  EXPECT_EQ(Formatted(GetTimeFormatW, 0), c.time);
  EXPECT_EQ(Formatted(GetTimeFormatW, TIME_NOSECONDS), c.time_without_seconds);
  // The locale's pictures give the same texts as the default forms.
  const struct {
    LCTYPE type;
    FormatFunction function;
    const wchar_t* text;
  } pictures[] = {{LOCALE_SSHORTDATE, GetDateFormatW, c.short_date},
                  {LOCALE_SLONGDATE, GetDateFormatW, c.long_date},
                  {LOCALE_STIMEFORMAT, GetTimeFormatW, c.time}};
  // A round trip: the picture read from the locale is passed back as the format and must give the
  // text of the default form. Flags stay 0, since a picture together with DATE_SHORTDATE is
  // refused.
  for (const auto& picture : pictures) {
    wchar_t format[64] = {};
    ASSERT_GT(GetLocaleInfoW(LOCALE_USER_DEFAULT, picture.type, format, 64), 0);
    wchar_t text[128] = {};
    ASSERT_GT(picture.function(LOCALE_USER_DEFAULT, 0, &kMoment, format, text, 128), 0) << format;
    EXPECT_STREQ(text, picture.text) << format;
  }
}

// C, C.UTF-8, POSIX and an unset LANG all give the US English texts, and the @euro modifier does
// not change the German ones.
INSTANTIATE_TEST_SUITE_P(
    Locales, LocaleTexts,
    testing::Values(
        LocaleCase{"en_US.UTF-8", L"1/2/2024", L"Tuesday, January 2, 2024", L"1:02:03 PM", L"1:02 PM"},
        LocaleCase{"de_DE.UTF-8", L"02.01.2024", L"Dienstag, 2. Januar 2024", L"13:02:03", L"13:02"},
        LocaleCase{"de_DE@euro", L"02.01.2024", L"Dienstag, 2. Januar 2024", L"13:02:03", L"13:02"},
        LocaleCase{"C", L"1/2/2024", L"Tuesday, January 2, 2024", L"1:02:03 PM", L"1:02 PM"},
        LocaleCase{"C.UTF-8", L"1/2/2024", L"Tuesday, January 2, 2024", L"1:02:03 PM", L"1:02 PM"},
        LocaleCase{"POSIX", L"1/2/2024", L"Tuesday, January 2, 2024", L"1:02:03 PM", L"1:02 PM"},
        LocaleCase{nullptr, L"1/2/2024", L"Tuesday, January 2, 2024", L"1:02:03 PM", L"1:02 PM"}));

// The second row has LC_ALL set but empty. That counts as not given, so LC_TIME decides and the
// time is German. In the third, LC_TIME beats LANG and gives the 12-hour form.
TEST(LocaleTest, LcAllOverridesLcTimeWhichOverridesLang) {
  struct Case {
    Environment environment;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {{{"LC_ALL", "de_DE.UTF-8"}, {"LC_TIME", "en_US.UTF-8"}, {"LANG", "en_US.UTF-8"}}, L"13:02:03"},
      {{{"LC_ALL", ""}, {"LC_TIME", "de_DE.UTF-8"}, {"LANG", "en_US.UTF-8"}}, L"13:02:03"},
      {{{"LC_TIME", "en_US.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, L"1:02:03 PM"},
  };
  for (const Case& c : cases) {
    const ScopedLocaleEnvironment scope(c.environment);
    EXPECT_EQ(Formatted(GetTimeFormatW, 0), c.expected);
  }
}

// LC_TIME has no say here: German LANG with Japanese LC_TIME stays 0x0407. LC_ALL does override
// LANG, and C or no variable at all falls back to 0x0409, US English.
TEST(LocaleTest, InterfaceLanguageFollowsTheMessagesLocale) {
  const struct {
    Environment environment;
    LANGID language;
  } cases[] = {
      {{{"LANG", "ja_JP.UTF-8"}}, 0x0411},
      {{{"LANG", "ja_JP.UTF-8"}, {"LC_ALL", "de_DE.UTF-8"}}, 0x0407},
      {{{"LANG", "de_DE"}, {"LC_TIME", "ja_JP"}}, 0x0407},
      {{{"LANG", "C"}}, 0x0409},
      {{}, 0x0409},
  };
  for (const auto& c : cases) {
    const ScopedLocaleEnvironment scope(c.environment);
    EXPECT_EQ(GetUserDefaultUILanguage(), c.language);
  }
  const ScopedLocaleEnvironment japanese(Environment{{"LANG", "ja_JP.UTF-8"}});
  // PRIMARYLANGID keeps the low ten bits, so 0x0411 becomes 0x11, the language without its region.
  EXPECT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()), LANG_JAPANESE);
}

// Both the hyphen and the underscore are accepted between language and region. A language alone
// gives its neutral id, 0x0007 for "de" as against 0x0407 for German in Germany.
TEST(LocaleTest, LocaleNamesGiveTheirIds) {
  const struct {
    const wchar_t* name;
    LCID lcid;
  } cases[] = {{L"pl-PL", 0x0415}, {L"pl_PL", 0x0415}, {L"zh_TW", 0x0404}, {L"en-US", 0x0409}, {L"de", 0x0007}};
  for (const auto& c : cases) EXPECT_EQ(LocaleNameToLCID(c.name, 0), c.lcid) << kp::WideToUtf8(c.name);
  // The cast gives the null element the same type as the literals, without which the list's type
  // could not be deduced.
  for (const wchar_t* refused : {L"", L"xx-\u00e9", static_cast<const wchar_t*>(nullptr)}) {
    // Cleared for each name, so an error left by the one before cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(LocaleNameToLCID(refused, 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

// A concrete id wins over LANG, so the date is German in an English environment.
// LOCALE_SYSTEM_DEFAULT is not concrete in this sense and still follows the environment.
TEST(LocaleTest, ExplicitLocaleIdIgnoresTheEnvironment) {
  const ScopedLocaleEnvironment scope(Environment{{"LANG", "en_US.UTF-8"}});
  constexpr LCID kGerman = 0x0407;
  EXPECT_EQ(Formatted(GetDateFormatW, DATE_LONGDATE, &kMoment, kGerman), L"Dienstag, 2. Januar 2024");
  EXPECT_EQ(Formatted(GetTimeFormatW, 0, &kMoment, LOCALE_SYSTEM_DEFAULT), L"1:02:03 PM");
}

// Each function must check just the fields it prints. The first moment has hour 99 and a weekday
// of 6 for a Tuesday, yet its date is accepted; the second has month 13 and day 40, yet its time
// is.
TEST(LocaleTest, ReadsOnlyTheFieldsOfItsKind) {
  const ScopedLocaleEnvironment scope(Environment{{"LANG", "de_DE.UTF-8"}});
  const SYSTEMTIME bad_time = {2024, 1, 6, 2, 99, 99, 99, 9999};
  const SYSTEMTIME bad_date = {0, 13, 9, 40, 13, 2, 3, 0};
  EXPECT_EQ(Formatted(GetDateFormatW, DATE_SHORTDATE, &bad_time), L"02.01.2024");
  EXPECT_EQ(Formatted(GetTimeFormatW, 0, &bad_date), L"13:02:03");
}

TEST(LocaleTest, FormatsNowWhenNoTimeIsGiven) {
  const ScopedLocaleEnvironment scope(Environment{{"LANG", "de_DE.UTF-8"}});
  // The clock is read before and after the two calls, so the moment they used lies in between and
  // their text must match one end or the other. Leaving out seconds keeps a change between the
  // readings rare.
  SYSTEMTIME before;
  GetLocalTime(&before);
  const std::wstring date = Formatted(GetDateFormatW, DATE_LONGDATE, nullptr);
  const std::wstring time = Formatted(GetTimeFormatW, TIME_NOSECONDS, nullptr);
  SYSTEMTIME after;
  GetLocalTime(&after);
  // A day or minute may end between the calls.
  EXPECT_TRUE(date == Formatted(GetDateFormatW, DATE_LONGDATE, &before) ||
              date == Formatted(GetDateFormatW, DATE_LONGDATE, &after))
      << date;
  EXPECT_TRUE(time == Formatted(GetTimeFormatW, TIME_NOSECONDS, &before) ||
              time == Formatted(GetTimeFormatW, TIME_NOSECONDS, &after))
      << time;
}

// A size of 0 asks for the space needed and writes nothing, so the null buffer is allowed.
TEST(LocaleTest, AnswersTheSizeAndRefusesAShortBuffer) {
  const ScopedLocaleEnvironment scope(Environment{{"LANG", "en_US.UTF-8"}});
  const int needed = GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kMoment, nullptr, nullptr, 0);
  EXPECT_EQ(needed, 9);  // "1/2/2024" and the terminator
  wchar_t buffer[9];
  // Marks the buffer, so that the refused call below can be seen to have left its first character
  // alone.
  std::fill(std::begin(buffer), std::end(buffer), L'x');
  SetLastError(ERROR_SUCCESS);
  // Eight units would hold the characters of "1/2/2024" but not the terminator, so the call fails
  // instead of cutting the text.
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kMoment, nullptr, buffer, 8), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(buffer[0], L'x');
  EXPECT_EQ(GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kMoment, nullptr, buffer, 9), 9);
  EXPECT_EQ(std::wstring(buffer), L"1/2/2024");
}

TEST(LocaleTest, RefusesBadArguments) {
  // One field is out of range in each: month 13 here, hour 24 in the next, both one past the last
  // valid value.
  static constexpr SYSTEMTIME kBadMonth = {2024, 13, 0, 2, 13, 2, 3, 0};
  static constexpr SYSTEMTIME kBadHour = {2024, 1, 0, 2, 24, 2, 3, 0};
  // Static, like the two moments above, so that the lambdas can use it without capturing it.
  static wchar_t buffer[64];
  struct Case {
    const char* what;
    std::function<int()> call;
    DWORD error;
  };
  // The error code separates the kinds of mistake: wrong or conflicting flags give
  // ERROR_INVALID_FLAGS, while bad values, pointers and sizes give ERROR_INVALID_PARAMETER. A null
  // buffer is an error here because the size is 64, not 0.
  const Case cases[] = {
      {"both date forms",
       [] {
         return GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE | DATE_LONGDATE, &kMoment, nullptr, buffer, 64);
       },
       ERROR_INVALID_FLAGS},
      {"unknown date flag", [] { return GetDateFormatW(LOCALE_USER_DEFAULT, 0x100, &kMoment, nullptr, buffer, 64); },
       ERROR_INVALID_FLAGS},
      {"unknown time flag", [] { return GetTimeFormatW(LOCALE_USER_DEFAULT, 0x10, &kMoment, nullptr, buffer, 64); },
       ERROR_INVALID_FLAGS},
      {"month 13", [] { return GetDateFormatW(LOCALE_USER_DEFAULT, 0, &kBadMonth, nullptr, buffer, 64); },
       ERROR_INVALID_PARAMETER},
      {"hour 24", [] { return GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &kBadHour, nullptr, buffer, 64); },
       ERROR_INVALID_PARAMETER},
      {"unknown locale id", [] { return GetDateFormatW(0xFFFF, 0, &kMoment, nullptr, buffer, 64); },
       ERROR_INVALID_PARAMETER},
      {"null buffer", [] { return GetDateFormatW(LOCALE_USER_DEFAULT, 0, &kMoment, nullptr, nullptr, 64); },
       ERROR_INVALID_PARAMETER},
      {"negative size", [] { return GetTimeFormatW(LOCALE_USER_DEFAULT, 0, &kMoment, nullptr, buffer, -1); },
       ERROR_INVALID_PARAMETER},
      {"picture with a date form",
       [] { return GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kMoment, L"yyyy", buffer, 64); },
       ERROR_INVALID_FLAGS},
      {"unknown locale information", [] { return GetLocaleInfoW(LOCALE_USER_DEFAULT, 0x2, buffer, 64); },
       ERROR_INVALID_FLAGS},
      {"short buffer for a picture", [] { return GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SLONGDATE, buffer, 3); },
       ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    // Reset before each call, so that a row expecting the same code as the row before cannot pass
    // on the old one.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

// Letters that belong to the other kind are plain text: hh:mm stays as it is in a date picture,
// and dd in a time picture. Quotes protect letters, and two quotes inside them give one, so
// 'it''s' prints it's. H counts to 23 and h to 12, so 13 o'clock is 13 or 1.
TEST(LocaleTest, PicturesUseTheWindowsCodes) {
  const ScopedLocaleEnvironment english(Environment{{"LANG", "en_US.UTF-8"}});
  struct Case {
    FormatFunction function;
    const wchar_t* picture;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {GetDateFormatW, L"dd.MM.yyyy", L"02.01.2024"},
      {GetDateFormatW, L"d/M/yy", L"2/1/24"},
      {GetDateFormatW, L"ddd dddd MMM MMMM", L"Tue Tuesday Jan January"},
      {GetDateFormatW, L"'Day' d, 'it''s' yyyy (hh:mm)", L"Day 2, it's 2024 (hh:mm)"},
      {GetTimeFormatW, L"HH:mm", L"13:02"},
      {GetTimeFormatW, L"h:mm:ss tt", L"1:02:03 PM"},
      {GetTimeFormatW, L"H'h' m'm' (dd)", L"13h 2m (dd)"},
  };
  for (const Case& c : cases) {
    wchar_t buffer[64] = {};
    EXPECT_GT(c.function(LOCALE_USER_DEFAULT, 0, &kMoment, c.picture, buffer, 64), 0) << GetLastError();
    EXPECT_EQ(std::wstring(buffer), c.expected) << c.picture;
  }
}

// Texts compare in the collation of LC_COLLATE's locale; without regard to case only with
// NORM_IGNORECASE; counted lengths cut the texts; bad arguments are refused.
TEST(LocaleTest, TextsCompareInTheCollationLocale) {
  // A length of -1 means up to the terminator. A given length cuts the first text: 3 units of
  // "abcX" leave "abc", which equals the second text.
  struct Case {
    const char* collate;
    DWORD flags;
    const wchar_t* a;
    int a_length;
    const wchar_t* b;
    int expected;
  };
  const Case cases[] = {
      {"de_DE.UTF-8", NORM_IGNORECASE, L"\u00E4rger", -1, L"zaun", CSTR_LESS_THAN},   // ä with a
      {"sv_SE.UTF-8", NORM_IGNORECASE, L"\u00E4rger", -1, L"zaun", CSTR_GREATER_THAN},  // ä after z
      {"de_DE.UTF-8", NORM_IGNORECASE, L"abc", -1, L"ABC", CSTR_EQUAL},
      {"de_DE.UTF-8", 0, L"abc", -1, L"ABC", CSTR_LESS_THAN},
      {"de_DE.UTF-8", NORM_IGNORECASE, L"ab\u00E9", -1, L"ABE", CSTR_GREATER_THAN},  // accents still count
      {"de_DE.UTF-8", NORM_IGNORECASE, L"abcX", 3, L"abc", CSTR_EQUAL},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.collate) + " " + kp::WideToUtf8(c.a));
    const ScopedLocaleEnvironment scope({{"LC_COLLATE", c.collate}, {"LANG", "en_US.UTF-8"}});
    EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, c.flags, c.a, c.a_length, c.b, -1), c.expected);
  }
  SetLastError(0);
  // 0 means failure and is none of the CSTR_ results, so callers must test for it before reading
  // the answer as an order.
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0, nullptr, -1, L"a", -1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  // The last error need not be cleared again, because this call expects a different code from the
  // one before.
  EXPECT_EQ(CompareStringW(LOCALE_USER_DEFAULT, 0x2, L"a", -1, L"a", -1), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
}
