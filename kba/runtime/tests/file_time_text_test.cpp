// SPDX-License-Identifier: GPL-3.0-or-later
// File times as the user's date and time; the locale and the time zone are pinned through
// the environment.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kba/strings.h"
#include "platform/win/clock.h"

namespace {

// Pins the locale (LC_ALL wins over the other locale variables) and the time zone for the
// lifetime of the object.
class PinnedLocaleAndZone {
 public:
  PinnedLocaleAndZone(const char* locale, const char* zone) : old_locale_(Get("LC_ALL")), old_zone_(Get("TZ")) {
    Put("LC_ALL", locale);
    Put("TZ", zone);
  }
  PinnedLocaleAndZone(const PinnedLocaleAndZone&) = delete;
  PinnedLocaleAndZone& operator=(const PinnedLocaleAndZone&) = delete;
  ~PinnedLocaleAndZone() {
    Put("LC_ALL", old_locale_ ? old_locale_->c_str() : nullptr);
    Put("TZ", old_zone_ ? old_zone_->c_str() : nullptr);
  }

 private:
  static std::optional<std::string> Get(const char* name) {
    const char* value = getenv(name);
    return value ? std::optional<std::string>(value) : std::nullopt;
  }
  static void Put(const char* name, const char* value) {
    if (value) setenv(name, value, 1);
    else unsetenv(name);
    tzset();
  }

  std::optional<std::string> old_locale_;
  std::optional<std::string> old_zone_;
};

constexpr char kTwoHoursEast[] = "<+02>-2";

// 2024-01-02 13:02:03 as a file time.
uint64_t Moment() {
  const SYSTEMTIME fields = {2024, 1, 2, 2, 13, 2, 3, 0};
  FILETIME time;
  EXPECT_TRUE(SystemTimeToFileTime(&fields, &time));
  return kp::FileTimeTicks(time);
}

// The text, or "(null)".
std::wstring Text(uint64_t file_time, BOOL is_local, BOOL short_form) {
  const std::unique_ptr<wchar_t[]> text(KbaFileTimeToText(file_time, is_local, short_form));
  return text ? std::wstring(text.get()) : L"(null)";
}

}  // namespace

TEST(FileTimeText, ShowsDateAndTimeOfTheUsersLocale) {
  struct Case {
    const char* locale;
    BOOL short_form;
    const wchar_t* expected;
  };
  const Case cases[] = {
      {"en_US.UTF-8", FALSE, L"Tuesday, January 2, 2024 1:02:03 PM"},
      {"en_US.UTF-8", TRUE, L"1/2/2024 1:02 PM"},
      {"de_DE.UTF-8", FALSE, L"Dienstag, 2. Januar 2024 13:02:03"},
      {"de_DE.UTF-8", TRUE, L"02.01.2024 13:02"},
  };
  for (const Case& c : cases) {
    const PinnedLocaleAndZone pinned(c.locale, kTwoHoursEast);
    EXPECT_EQ(Text(Moment(), TRUE, c.short_form), c.expected) << c.locale << " short " << c.short_form;
  }
}

TEST(FileTimeText, ConvertsUtcToLocalTimeFirst) {
  const PinnedLocaleAndZone pinned("de_DE.UTF-8", kTwoHoursEast);
  EXPECT_EQ(Text(Moment(), FALSE, TRUE), L"02.01.2024 15:02");
  EXPECT_EQ(Text(Moment(), FALSE, FALSE), L"Dienstag, 2. Januar 2024 15:02:03");
}

TEST(FileTimeText, GivesNothingForATimeOutsideTheCalendar) {
  const PinnedLocaleAndZone pinned("en_US.UTF-8", "<-02>2");  // two hours west
  constexpr uint64_t kBeyondRange = uint64_t{1} << 63;
  EXPECT_EQ(Text(kBeyondRange, TRUE, TRUE), L"(null)");
  // The first file time is shown as it stands, but local time would lie before it.
  EXPECT_EQ(Text(0, TRUE, TRUE), L"1/1/1601 12:00 AM");
  EXPECT_EQ(Text(0, FALSE, TRUE), L"(null)");
}
