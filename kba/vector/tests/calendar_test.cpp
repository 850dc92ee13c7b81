// SPDX-License-Identifier: GPL-3.0-or-later
// Calendar arithmetic against Python's calendar and datetime, dateutil's Easter and weekday
// offsets and the system's ncal; worked examples of the rules as a table; calendar data files
// written beside the test program and read through the exported queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <tuple>
#include <unistd.h>
#include <string>
#include <vector>

#include "kba/calendar.h"
#include "kba/vector/calendar/calendar_arithmetic.h"
#include "kba/vector/tests/python_oracle.h"
#include "platform/win/module.h"
#include "tests/support/test_support.h"

namespace {

using namespace kvd_calendar;

constexpr int kFirstGregorianEaster = 1583;
constexpr int kLastGregorianEaster = 4099;

// Each line names a check and our answers; the script prints the lines it disagrees with and
// how many it read.
constexpr char kCalendarCheck[] = R"(
import calendar, datetime, sys
from dateutil.easter import easter
from dateutil.relativedelta import relativedelta, SU

def week_one_start(y, f):
    jan1 = datetime.date(y, 1, 1)
    return jan1 - datetime.timedelta(days=(jan1.weekday() - f) % 7)

def weeks_in_year(y, f):
    days = 366 if calendar.isleap(y) else 365
    return -(-(days + (datetime.date(y, 1, 1).weekday() - f) % 7) // 7)

bad = []
lines = open(sys.argv[1]).read().splitlines()
for line in lines:
    k, *v = line.split()
    v = list(map(int, v))
    if k == 'month':
        y, m, days, wd, rows, f = v
        first = datetime.date(y, m, 1)
        want = [calendar.monthrange(y, m)[1], first.weekday(),
                -(-(calendar.monthrange(y, m)[1] + (first.weekday() - f) % 7) // 7)]
        ok = [days, wd, rows] == want
    elif k == 'year':
        y, f, weeks, complete = v
        ok = weeks == weeks_in_year(y, f) and complete == (datetime.date(y + 1, 1, 1).weekday() == f)
    elif k == 'week':
        y, m, d, f, n = v
        ok = n == (datetime.date(y, m, d) - week_one_start(y, f)).days // 7 + 1
    elif k == 'range':
        y, w, f, m1, m2, y1, y2 = v
        start = week_one_start(y, f) + datetime.timedelta(weeks=w - 1)
        end = start + datetime.timedelta(days=6)
        ok = [m1, m2, y1, y2] == [start.month, end.month, start.year, end.year]
    elif k == 'feasts':
        y, ed, em, md, fd = v
        e = easter(y)
        ok = (ed, em) == (e.day, e.month) and \
             md == (datetime.date(y, 5, 1) + relativedelta(weekday=SU(2))).day and \
             fd == (datetime.date(y, 6, 1) + relativedelta(weekday=SU(3))).day
    elif k == 'add':
        d, m, y, n, d2, m2, y2 = v
        t = datetime.date(y, m, d) + datetime.timedelta(days=n)
        ok = (d2, m2, y2) == (t.day, t.month, t.year)
    else:
        ok = False
    if not ok: bad.append(line + '\n')
print(''.join(bad[:20]) + 'checked %d' % len(lines))
)";

std::string Checked(const std::ostringstream& cases) {
  const std::string text = cases.str();
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  return "checked " + std::to_string(lines) + "\n";
}

TEST(CalendarArithmetic, AgreesWithPythonsCalendar) {
  std::ostringstream cases;
  for (int year = kFirstGregorianEaster; year <= kLastGregorianEaster; year += 7) {
    for (int first = 0; first < 7; first += 3) {
      cases << "year " << year << ' ' << first << ' ' << calendarWeeksInYear(year, first) << ' '
            << calendarLastWeekComplete(year, first) << '\n';
      for (int month = 1; month <= 12; ++month) {
        cases << "month " << year << ' ' << month << ' ' << calendarDaysInMonth(year, month) << ' '
              << calendarWeekdayOfMonth(year, month) << ' ' << calendarWeeksInMonth(year, month, first) << ' ' << first
              << '\n';
        for (int day : {1, 7, 8, 28}) {
          cases << "week " << year << ' ' << month << ' ' << day << ' ' << first << ' '
                << calendarWeekNumber(year, month, day, first) << '\n';
        }
      }
      for (int week : {1, 2, 27, calendarWeeksInYear(year, first)}) {
        int lastMonth = 0, firstYear = 0, lastYear = 0;
        const int firstMonth = calendarWeekRange(year, week, first, &lastMonth, &firstYear, &lastYear);
        cases << "range " << year << ' ' << week << ' ' << first << ' ' << firstMonth << ' ' << lastMonth << ' '
              << firstYear << ' ' << lastYear << '\n';
      }
    }
  }
  for (int days : {-800, -366, -59, -1, 0, 1, 31, 59, 365, 1000}) {
    for (const Date& from : {Date{1, 1, 2000}, Date{29, 2, 2024}, Date{31, 12, 1999}, Date{15, 3, 1900}}) {
      Date to = from;
      calendarAddDays(&to.day, &to.month, &to.year, days);
      cases << "add " << from.day << ' ' << from.month << ' ' << from.year << ' ' << days << ' ' << to.day << ' '
            << to.month << ' ' << to.year << '\n';
    }
  }
  EXPECT_EQ(PythonVerdict(kCalendarCheck, cases.str()), Checked(cases));
}

// Easter for every year of the Gregorian rule's range, Mother's and Father's Day with it.
TEST(CalendarArithmetic, FeastsAgreeWithDateutil) {
  std::ostringstream cases;
  for (int year = kFirstGregorianEaster; year <= kLastGregorianEaster; ++year) {
    const Date easter = calendarEasterSunday(year);
    cases << "feasts " << year << ' ' << easter.day << ' ' << easter.month << ' ' << calendarMothersDay(year).day << ' '
          << calendarFathersDay(year).day << '\n';
  }
  EXPECT_EQ(PythonVerdict(kCalendarCheck, cases.str()), Checked(cases));
}

TEST(CalendarArithmetic, EasterAgreesWithNcal) {
  std::ostringstream ours;
  for (int year = kFirstGregorianEaster; year <= kLastGregorianEaster; year += 3) {
    const Date easter = calendarEasterSunday(year);
    char line[16];
    std::snprintf(line, sizeof line, "%02d/%02d/%02d\n", easter.month, easter.day, year % 100);
    ours << line;
  }
  const std::string loop = "for y in $(seq " + std::to_string(kFirstGregorianEaster) + " 3 " +
                           std::to_string(kLastGregorianEaster) + "); do ncal -e $y; done";
  const kelvo::test::RunResult ncal = kelvo::test::RunProgram("/bin/bash", {"-c", loop});
  ASSERT_EQ(ncal.exit_code, 0) << "ncal is required: " << ncal.err;
  EXPECT_EQ(ncal.out, ours.str());
}

// The worked examples, by hand.
TEST(CalendarArithmetic, WorkedExamples) {
  EXPECT_EQ(KvdImpCalendarGetDaysPerMonth(1900, 2), 28);
  EXPECT_EQ(KvdImpCalendarGetDaysPerMonth(2000, 2), 29);
  for (int month : {0, 13, -1}) EXPECT_EQ(KvdImpCalendarGetDaysPerMonth(2010, month), -1) << month;
  EXPECT_EQ(calendarWeekdayOfJan1(2000), 5);
  EXPECT_EQ(calendarWeekdayOfJan1(2001), 0);
  EXPECT_EQ(calendarWeekdayOfJan1(1999), 4);
  EXPECT_EQ(KvdImpCalendarGetWeeksPerYear(2001, 0), 53);
  EXPECT_EQ(KvdImpCalendarGetWeeksPerYear(2006, 0), 53);
  EXPECT_EQ(KvdImpCalendarGetWeeksPerYear(2000, 6), 54);
  EXPECT_EQ(KvdImpCalendarGetWeeksPerYear(2000, 9), KvdImpCalendarGetWeeksPerYear(2000, 0));  // out of range: Monday
  EXPECT_EQ(KvdImpCalendarGetWeekNoFromDate(2000, 1, 1, 6), 1);
  EXPECT_EQ(KvdImpCalendarGetWeekNoFromDate(2000, 1, 2, 6), 2);
  EXPECT_EQ(KvdImpCalendarGetWeekNoFromDate(2000, 1, 2, 0), 1);
  EXPECT_EQ(KvdImpCalendarGetWeekNoFromDate(2000, 1, 3, 0), 2);
  for (const auto& [month, day] : {std::pair{1, 32}, std::pair{1, 0}, std::pair{13, 1}, std::pair{2, 30}}) {
    EXPECT_EQ(KvdImpCalendarGetWeekNoFromDate(2000, month, day, 0), -1) << month << "/" << day;
  }
  EXPECT_TRUE(calendarLastWeekComplete(2006, 0));
  EXPECT_FALSE(calendarLastWeekComplete(2001, 0));
  EXPECT_EQ(calendarWeeksInMonth(2000, 13, 0), -1);
  int lastMonth = 0, firstYear = 0, lastYear = 0;
  EXPECT_EQ(calendarWeekRange(2011, 1, 0, &lastMonth, &firstYear, &lastYear), 12);
  EXPECT_EQ(lastMonth, 1);
  EXPECT_EQ(firstYear, 2010);
  EXPECT_EQ(lastYear, 2011);
  EXPECT_EQ(calendarWeekRange(2011, 0, 0, &lastMonth, &firstYear, &lastYear), -1);
  EXPECT_EQ(lastMonth, -1);
  EXPECT_EQ(calendarWeekRange(2011, 54, 0, &lastMonth, &firstYear, &lastYear), -1);
  for (const auto& [year, day, month] : {std::tuple{2011, 25, 4}, std::tuple{2008, 24, 3}, std::tuple{1981, 20, 4},
                                         std::tuple{2049, 19, 4}, std::tuple{1954, 19, 4}}) {
    const Date monday = calendarEasterMonday(year);
    EXPECT_EQ(std::pair(monday.day, monday.month), std::pair(day, month)) << year;
  }
  EXPECT_EQ(calendarMothersDay(2011).day, 8);
  EXPECT_EQ(calendarFathersDay(2011).day, 19);
}

TEST(CalendarArithmetic, AdvancingAWeek) {
  struct Case {
    int year, week;
    BOOL lastWeekIsNextYears;
    int nextYear, nextWeek;
  };
  for (const Case& c : {Case{2001, 52, TRUE, 2002, 1}, Case{2001, 52, FALSE, 2001, 53}, Case{2001, 53, FALSE, 2002, 1},
                        Case{2006, 52, TRUE, 2006, 53}, Case{2006, 10, TRUE, 2006, 11}}) {
    int year = c.year, week = c.week;
    EXPECT_EQ(KvdImpCalendarAdvanceWeekDate(&year, &week, 0, c.lastWeekIsNextYears), S_OK);
    EXPECT_EQ(std::pair(year, week), std::pair(c.nextYear, c.nextWeek)) << c.year << " week " << c.week;
  }
  int year = 2001;
  EXPECT_EQ(KvdImpCalendarAdvanceWeekDate(&year, nullptr, 0, FALSE), E_POINTER);
}

TEST(CalendarArithmetic, SpecialDays) {
  struct Case {
    int day, month, code;
  };
  for (const Case& c : {Case{22, 4, kGoodFriday}, Case{23, 4, kHolySaturday}, Case{24, 4, kEasterSunday},
                        Case{25, 4, kEasterMonday}, Case{8, 5, kMothersDay}, Case{19, 6, kFathersDay},
                        Case{26, 4, kNoSpecialDay}, Case{1, 1, kNoSpecialDay}}) {
    EXPECT_EQ(calendarSpecialDayOf(c.day, c.month, 2011), c.code) << c.day << "." << c.month;
  }
  // Easter on 1 April 2018: Good Friday falls in March.
  EXPECT_EQ(calendarSpecialDayOf(30, 3, 2018), kGoodFriday);
}

// A calendar data file beside the test program under a suffix of this run, removed at the end.
class CalendarData : public testing::Test {
 protected:
  void TearDown() override {
    for (const std::filesystem::path& file : written_) std::filesystem::remove(file);
  }

  std::wstring Write(const std::string& text) {
    wchar_t program[4096] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, 4096);
    const std::filesystem::path folder = std::filesystem::path(std::wstring(program, length)).parent_path();
    const std::string suffix = ".t" + std::to_string(getpid()) + "-" + std::to_string(written_.size());
    written_.push_back(folder / ("calendar.dat" + suffix));
    kelvo::test::WriteFileBytes(written_.back(), text);
    return std::wstring(suffix.begin(), suffix.end());
  }

  KvdCalendarData Load(const std::string& text) {
    KvdCalendarData data = nullptr;
    EXPECT_EQ(KvdImpCalendarLoadData(Write(text).c_str(), &data), S_OK);
    return data;
  }

  std::vector<std::filesystem::path> written_;
};

constexpr char kRequired[] = R"(<displayname>Test</displayname>
  <monthnames><month no="1" name="Leden"/><month no="05" name="Kveten"/><month no="5" name="May"/></monthnames>
  <daynames><day no="1" name="Monday" abbrev="Mo"/><day no="7" name="Sunday" abbrev="Su"/></daynames>)";

std::string Calendar(const std::string& version, const std::string& rest) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<calendardata version=\"" + version + "\">\n" + rest +
         "\n</calendardata>\n";
}

TEST_F(CalendarData, FilesThatCannotBeUsedAreRefusedWhole) {
  const std::string cases[] = {
      Calendar("1.10", kRequired),
      Calendar("1.1 ", kRequired),
      Calendar("1.0", kRequired),
      Calendar("1.1", "<monthnames/><daynames/>"),
      Calendar("1.1", "<displayname>x</displayname><daynames/>"),
      Calendar("1.1", "<displayname>x</displayname><monthnames/>"),
      "<calendar version=\"1.1\"><displayname/><monthnames/><daynames/></calendar>",
      "",
  };
  for (const std::string& text : cases) {
    KvdCalendarData data = reinterpret_cast<KvdCalendarData>(1);
    EXPECT_EQ(KvdImpCalendarLoadData(Write(text).c_str(), &data), E_FAIL) << text;
    EXPECT_EQ(data, nullptr);
  }
  KvdCalendarData data = nullptr;
  EXPECT_EQ(KvdImpCalendarLoadData(L".no-such-calendar", &data), E_FAIL);
  EXPECT_EQ(KvdImpCalendarLoadData(L".x", nullptr), E_INVALIDARG);
}

TEST_F(CalendarData, QueriesReadTheSections) {
  const std::string settings = "<settings first-day-of-week=\"WENESDAY\" default-font=\"Liberation Serif\"/>";
  const KvdCalendarData data = Load(Calendar("1.1", std::string(kRequired) + settings + "<holidays/>"));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(KvdImpCalendarQuery_HolidaysAvailable(data), S_OK);
  EXPECT_EQ(KvdImpCalendarQuery_FreedaysAvailable(data), S_FALSE);
  EXPECT_EQ(KvdImpCalendarQuery_NamedaysAvailable(data), S_FALSE);
  EXPECT_EQ(KvdImpCalendarQuery_MonthNamesAvailable(data), S_OK);
  EXPECT_EQ(KvdImpCalendarQuery_DayNamesAvailable(data), S_OK);
  std::wstring name = L"Calendar: ";
  EXPECT_EQ(KvdImpCalendarQuery_DisplayName(data, name), S_OK);
  EXPECT_EQ(KvdImpCalendarQuery_DisplayName(data, name), S_OK);
  EXPECT_EQ(name, L"Calendar: TestTest");
  std::wstring month = L"old";
  EXPECT_EQ(KvdImpCalendarQuery_MonthName(data, 1, month), S_OK);
  EXPECT_EQ(month, L"Leden");
  EXPECT_EQ(KvdImpCalendarQuery_MonthName(data, 5, month), S_OK);  // "05" is not 5
  EXPECT_EQ(month, L"May");
  EXPECT_EQ(KvdImpCalendarQuery_MonthName(data, 2, month), E_FAIL);
  EXPECT_EQ(KvdImpCalendarQuery_MonthName(data, 13, month), E_INVALIDARG);
  std::wstring day, abbrev;
  EXPECT_EQ(KvdImpCalendarQuery_DayName(data, 7, day, abbrev), S_OK);
  EXPECT_EQ(day + L"/" + abbrev, L"Sunday/Su");
  EXPECT_EQ(KvdImpCalendarQuery_DayName(data, 3, day, abbrev), E_FAIL);
  EXPECT_EQ(KvdImpCalendarQuery_DayName(data, 0, day, abbrev), E_INVALIDARG);
  int first = 0;
  EXPECT_EQ(KvdImpCalendarQuery_FirstDayOfWeek(data, &first), S_OK);
  EXPECT_EQ(first, 2);
  std::wstring font = L"old";
  EXPECT_EQ(KvdImpCalendarQuery_DefaultFont(data, font), S_OK);
  EXPECT_EQ(font, L"Liberation Serif");
  EXPECT_EQ(KvdImpCalendarFreeData(data), S_OK);
  EXPECT_EQ(KvdImpCalendarFreeData(nullptr), E_INVALIDARG);
  EXPECT_EQ(KvdImpCalendarQuery_HolidaysAvailable(nullptr), E_INVALIDARG);
}

TEST_F(CalendarData, SettingsThatNameNothing) {
  const std::string settings = "<settings first-day-of-week=\"wednesday\" default-font=\"\"/>";
  const KvdCalendarData data = Load(Calendar("1.1", std::string(kRequired) + settings));
  ASSERT_NE(data, nullptr);
  int first = 3;
  EXPECT_EQ(KvdImpCalendarQuery_FirstDayOfWeek(data, &first), E_FAIL);
  EXPECT_EQ(first, -1);
  std::wstring font = L"old";
  EXPECT_EQ(KvdImpCalendarQuery_DefaultFont(data, font), E_FAIL);
  EXPECT_EQ(font, L"");
  KvdImpCalendarFreeData(data);
  const KvdCalendarData bare = Load(Calendar("1.1", kRequired));
  EXPECT_EQ(KvdImpCalendarQuery_FirstDayOfWeek(bare, &first), E_FAIL);
  KvdImpCalendarFreeData(bare);
}

// The calendar shipped beside the programs is well-formed and names its months and days.
TEST_F(CalendarData, ShippedEnglishCalendarLoads) {
  const std::filesystem::path shipped = std::filesystem::path(KELVO_BIN_DIR) / "calendar.dat.en";
  const kelvo::test::RunResult lint = kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", shipped.string()});
  EXPECT_EQ(lint.exit_code, 0) << lint.err;
  const KvdCalendarData data = Load(kelvo::test::ReadFileBytes(shipped));
  ASSERT_NE(data, nullptr);
  std::wstring month, day, abbrev;
  EXPECT_EQ(KvdImpCalendarQuery_MonthName(data, 12, month), S_OK);
  EXPECT_EQ(KvdImpCalendarQuery_DayName(data, 3, day, abbrev), S_OK);
  EXPECT_EQ(month + L" " + day + L" " + abbrev, L"December Wednesday Wed");
  for (const auto query : {KvdImpCalendarQuery_FreedaysAvailable, KvdImpCalendarQuery_HolidaysAvailable}) {
    EXPECT_EQ(query(data), S_OK);
  }
  KvdImpCalendarFreeData(data);
}

}  // namespace
