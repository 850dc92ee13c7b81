// SPDX-License-Identifier: GPL-3.0-or-later
// Calendar arithmetic against Python's calendar and datetime, dateutil's Easter and weekday
// offsets and the system's ncal; worked examples of the rules as a table; calendar data files
// written beside the test program and read through the exported queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwctype>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <tuple>
#include <unistd.h>
#include <string>
#include <vector>

#include "kba/calendar.h"
#include "kba/vector/calendar/calendar_arithmetic.h"
#include "kba/vector/calendar/calendar_context.h"
#include "kba/vector/styles/style_records_layout.h"
#include "kba/vector/tests/python_oracle.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

using namespace kvd_calendar;

// 1583 is the first full year of the Gregorian calendar. The comparisons with Python and ncal stay
// within these two bounds.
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

// The script prints up to twenty rejected lines and then the number it read. Equality with this
// text therefore means that none was rejected and none got lost. Lines are counted by their
// newlines, so every case must end with exactly one.
std::string Checked(const std::ostringstream& cases) {
  const std::string text = cases.str();
  const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  return "checked " + std::to_string(lines) + "\n";
}

TEST(CalendarArithmetic, AgreesWithPythonsCalendar) {
  std::ostringstream cases;
  // Steps of seven years keep the run short and still meet leap years, since seven and four share
  // no factor: 1583, 1590 and 1597 are followed by 1604.
  for (int year = kFirstGregorianEaster; year <= kLastGregorianEaster; year += 7) {
    // Weekdays count from Monday as 0, as Python's weekday() does. The loop thus tries weeks that
    // begin on Monday, Thursday and Sunday.
    for (int first = 0; first < 7; first += 3) {
      // The completeness flag goes out as a number and is compared with a Python truth value,
      // which equals 1 or 0 only. A different nonzero value would be reported as a disagreement.
      cases << "year " << year << ' ' << first << ' ' << calendarWeeksInYear(year, first) << ' '
            << calendarLastWeekComplete(year, first) << '\n';
      for (int month = 1; month <= 12; ++month) {
        cases << "month " << year << ' ' << month << ' ' << calendarDaysInMonth(year, month) << ' '
              << calendarWeekdayOfMonth(year, month) << ' ' << calendarWeeksInMonth(year, month, first) << ' ' << first
              << '\n';
        // These days exist in every month, February included. 7 and 8 lie on either side of the
        // first seven days, where an error by one in the week count would show.
        for (int day : {1, 7, 8, 28}) {
          cases << "week " << year << ' ' << month << ' ' << day << ' ' << first << ' '
                << calendarWeekNumber(year, month, day, first) << '\n';
        }
      }
      // The last entry is the number of the year's final week, which can be 53 or 54 and often
      // runs into the next year. Week 1 can likewise begin in the year before.
      for (int week : {1, 2, 27, calendarWeeksInYear(year, first)}) {
        int lastMonth = 0, firstYear = 0, lastYear = 0;
        const int firstMonth = calendarWeekRange(year, week, first, &lastMonth, &firstYear, &lastYear);
        cases << "range " << year << ' ' << week << ' ' << first << ' ' << firstMonth << ' ' << lastMonth << ' '
              << firstYear << ' ' << lastYear << '\n';
      }
    }
  }
  // Negative and positive distances cross month and year ends in both directions. 59 days back
  // from 15 March 1900 is 15 January, because 1900 has no 29 February; treating it as a leap year
  // would give the 16th.
  for (int days : {-800, -366, -59, -1, 0, 1, 31, 59, 365, 1000}) {
    for (const Date& from : {Date{1, 1, 2000}, Date{29, 2, 2024}, Date{31, 12, 1999}, Date{15, 3, 1900}}) {
      // calendarAddDays changes the three fields in place, so it works on a copy and the line can
      // still show the date it started from.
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
    // Only the days of Mother's and Father's Day are written. The script looks for them in May and
    // June, as the second and third Sunday of those months.
    cases << "feasts " << year << ' ' << easter.day << ' ' << easter.month << ' ' << calendarMothersDay(year).day << ' '
          << calendarFathersDay(year).day << '\n';
  }
  EXPECT_EQ(PythonVerdict(kCalendarCheck, cases.str()), Checked(cases));
}

TEST(CalendarArithmetic, EasterAgreesWithNcal) {
  std::ostringstream ours;
  // ncal is started once per year, so only every third year is asked for. The seq command below
  // has to use the same bounds and step, as the two texts are compared whole.
  for (int year = kFirstGregorianEaster; year <= kLastGregorianEaster; year += 3) {
    const Date easter = calendarEasterSunday(year);
    char line[16];
    // The line must equal ncal's text byte for byte, with month, day and the last two digits of
    // the year: 24 April 2011 would be 04/24/11. With its newline and terminator that takes ten of
    // the sixteen characters.
    std::snprintf(line, sizeof line, "%02d/%02d/%02d\n", easter.month, easter.day, year % 100);
    ours << line;
  }
  const std::string loop = "for y in $(seq " + std::to_string(kFirstGregorianEaster) + " 3 " +
                           std::to_string(kLastGregorianEaster) + "); do ncal -e $y; done";
  const kelvo::test::RunResult ncal = kelvo::test::RunProgram("/bin/bash", {"-c", loop});
  // The loop's exit code is that of its last ncal. If the program is not installed, the test ends
  // here with the shell's message and the texts are not compared.
  ASSERT_EQ(ncal.exit_code, 0) << "ncal is required: " << ncal.err;
  EXPECT_EQ(ncal.out, ours.str());
}

// The worked examples, by hand.
TEST(CalendarArithmetic, WorkedExamples) {
  // 1900 is divisible by 100 but not by 400 and so has no leap day, while 2000 has one.
  EXPECT_EQ(KvdImpCalendarGetDaysPerMonth(1900, 2), 28);
  EXPECT_EQ(KvdImpCalendarGetDaysPerMonth(2000, 2), 29);
  for (int month : {0, 13, -1}) EXPECT_EQ(KvdImpCalendarGetDaysPerMonth(2010, month), -1) << month;
  // With Monday as 0, 1 January 2000 was a Saturday (5), that of 2001 a Monday (0) and that of
  // 1999 a Friday (4).
  EXPECT_EQ(calendarWeekdayOfJan1(2000), 5);
  EXPECT_EQ(calendarWeekdayOfJan1(2001), 0);
  EXPECT_EQ(calendarWeekdayOfJan1(1999), 4);
  // Week 1 is the one that holds 1 January. 2001 starts on a Monday, so 365 days fill 52 weeks and
  // leave one day for a 53rd. With Sunday as the first day, 2000 has six days of its first week in
  // 1999, and 366 + 6 = 372 days reach into a 54th week.
  EXPECT_EQ(KvdImpCalendarGetWeeksPerYear(2001, 0), 53);
  EXPECT_EQ(KvdImpCalendarGetWeeksPerYear(2006, 0), 53);
  EXPECT_EQ(KvdImpCalendarGetWeeksPerYear(2000, 6), 54);
  EXPECT_EQ(KvdImpCalendarGetWeeksPerYear(2000, 9), KvdImpCalendarGetWeeksPerYear(2000, 0));  // out of range: Monday
  // 1 January 2000 was a Saturday. With weeks from Sunday the second week starts the very next
  // day, with weeks from Monday it starts on the 3rd.
  EXPECT_EQ(KvdImpCalendarGetWeekNoFromDate(2000, 1, 1, 6), 1);
  EXPECT_EQ(KvdImpCalendarGetWeekNoFromDate(2000, 1, 2, 6), 2);
  EXPECT_EQ(KvdImpCalendarGetWeekNoFromDate(2000, 1, 2, 0), 1);
  EXPECT_EQ(KvdImpCalendarGetWeekNoFromDate(2000, 1, 3, 0), 2);
  // A day beyond the length of its own month is refused, as 30 February shows, and not carried
  // over into the next month.
  for (const auto& [month, day] : {std::pair{1, 32}, std::pair{1, 0}, std::pair{13, 1}, std::pair{2, 30}}) {
    EXPECT_EQ(KvdImpCalendarGetWeekNoFromDate(2000, month, day, 0), -1) << month << "/" << day;
  }
  // The last week is complete when the next year starts on the first day of the week. 1 January
  // 2007 was a Monday, whereas that of 2002 was a Tuesday.
  EXPECT_TRUE(calendarLastWeekComplete(2006, 0));
  EXPECT_FALSE(calendarLastWeekComplete(2001, 0));
  EXPECT_EQ(calendarWeeksInMonth(2000, 13, 0), -1);
  int lastMonth = 0, firstYear = 0, lastYear = 0;
  // 1 January 2011 was a Saturday, so its week runs from Monday, 27 December 2010 to 2 January
  // 2011. The return value is the month of the first day, and the other three results come back
  // through the pointers.
  EXPECT_EQ(calendarWeekRange(2011, 1, 0, &lastMonth, &firstYear, &lastYear), 12);
  EXPECT_EQ(lastMonth, 1);
  EXPECT_EQ(firstYear, 2010);
  EXPECT_EQ(lastYear, 2011);
  // Weeks outside the year are refused at both ends, and the last month is set to -1 as well. 2011
  // has 53 weeks counted from Monday, so 54 is the first number too high.
  EXPECT_EQ(calendarWeekRange(2011, 0, 0, &lastMonth, &firstYear, &lastYear), -1);
  EXPECT_EQ(lastMonth, -1);
  EXPECT_EQ(calendarWeekRange(2011, 54, 0, &lastMonth, &firstYear, &lastYear), -1);
  // 2008 and 2011 have a very early and a very late Easter. 1981, 2049 and 1954 are years for
  // which Gauss's formula without its two exceptions gives a Sunday one week too late: 26 April
  // for 1981 and 25 April for the other two.
  for (const auto& [year, day, month] : {std::tuple{2011, 25, 4}, std::tuple{2008, 24, 3}, std::tuple{1981, 20, 4},
                                         std::tuple{2049, 19, 4}, std::tuple{1954, 19, 4}}) {
    const Date monday = calendarEasterMonday(year);
    EXPECT_EQ(std::pair(monday.day, monday.month), std::pair(day, month)) << year;
  }
  // 1 May 2011 was itself a Sunday, so the second one is the 8th. June of that year has its
  // Sundays on the 5th, 12th and 19th.
  EXPECT_EQ(calendarMothersDay(2011).day, 8);
  EXPECT_EQ(calendarFathersDay(2011).day, 19);
}

TEST(CalendarArithmetic, AdvancingAWeek) {
  struct Case {
    int year, week;
    // Decides who owns a last week that runs into the next year. When true, it counts as week 1 of
    // the new year.
    BOOL lastWeekIsNextYears;
    int nextYear, nextWeek;
  };
  // The 53rd week of 2001 holds only 31 December. With the flag set, week 52 is therefore followed
  // by week 1 of 2002; without it, week 53 comes first. In 2006 the 53rd week is complete, so it
  // is reached even with the flag set.
  for (const Case& c : {Case{2001, 52, TRUE, 2002, 1}, Case{2001, 52, FALSE, 2001, 53}, Case{2001, 53, FALSE, 2002, 1},
                        Case{2006, 52, TRUE, 2006, 53}, Case{2006, 10, TRUE, 2006, 11}}) {
    // Year and week are advanced in place, hence the copies. The originals are still needed for
    // the failure message.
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
  // Easter fell on 24 April in 2011, so the first four cases run from two days before it to one
  // day after. The two last dates make sure that other days are given no code.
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
  // googletest runs this even when a fatal assertion has ended the test early, so no calendar file
  // stays behind beside the program.
  void TearDown() override {
    for (const std::filesystem::path& file : written_) std::filesystem::remove(file);
  }

  // Returns only the suffix, since the loading functions take that and look for calendar.dat with
  // the suffix in the program's folder. A test that needs the path must build it itself.
  std::wstring Write(const std::string& text) {
    wchar_t program[4096] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, 4096);
    const std::filesystem::path folder = std::filesystem::path(std::wstring(program, length)).parent_path();
    // The process number keeps runs in parallel apart and the count keeps the files of one test
    // apart: the first ends in "-0", the second in "-1". The count has to be read before the new
    // path is added to the list.
    const std::string suffix = ".t" + std::to_string(getpid()) + "-" + std::to_string(written_.size());
    // Noted before it is written, so that a file left half written is removed too.
    written_.push_back(folder / ("calendar.dat" + suffix));
    kelvo::test::WriteFileBytes(written_.back(), text);
    // Copying character by character widens the suffix correctly because it consists of ASCII
    // only.
    return std::wstring(suffix.begin(), suffix.end());
  }

  // A fatal assertion cannot be used in a function that returns a value, so a failed load is
  // reported here and yields whatever the call left in data. Callers check for null before they go
  // on, and they release the handle with KvdImpCalendarFreeData.
  KvdCalendarData Load(const std::string& text) {
    KvdCalendarData data = nullptr;
    EXPECT_EQ(KvdImpCalendarLoadData(Write(text).c_str(), &data), S_OK);
    return data;
  }

  std::vector<std::filesystem::path> written_;
};

// Holds the three sections a file must have, with gaps on purpose: only months 1 and 5 and days 1
// and 7 are named. Month 5 is preceded by an entry numbered "05", which tells a comparison of text
// from one of numbers.
constexpr char kRequired[] = R"(<displayname>Test</displayname>
  <monthnames><month no="1" name="Leden"/><month no="05" name="Kveten"/><month no="5" name="May"/></monthnames>
  <daynames><day no="1" name="Monday" abbrev="Mo"/><day no="7" name="Sunday" abbrev="Su"/></daynames>)";

std::string Calendar(const std::string& version, const std::string& rest) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<calendardata version=\"" + version + "\">\n" + rest +
         "\n</calendardata>\n";
}

TEST_F(CalendarData, FilesThatCannotBeUsedAreRefusedWhole) {
  // The version has to be exactly "1.1", so a longer number, a trailing space and an older version
  // are all refused. The next three each leave out one required section, and the last two have
  // another root element and no content at all.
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
    // Starts as something other than null, so that the null expected afterwards shows that the
    // failing call itself cleared it.
    KvdCalendarData data = reinterpret_cast<KvdCalendarData>(1);
    EXPECT_EQ(KvdImpCalendarLoadData(Write(text).c_str(), &data), E_FAIL) << text;
    EXPECT_EQ(data, nullptr);
  }
  KvdCalendarData data = nullptr;
  EXPECT_EQ(KvdImpCalendarLoadData(L".no-such-calendar", &data), E_FAIL);
  // A missing result pointer is an error of the caller and gets its own code, distinct from that
  // of an unusable file.
  EXPECT_EQ(KvdImpCalendarLoadData(L".x", nullptr), E_INVALIDARG);
}

TEST_F(CalendarData, QueriesReadTheSections) {
  // In this spelling and in capitals the value gives 2, which is Wednesday counted from Monday as
  // 0. The day elements in the file, by contrast, are numbered from 1.
  const std::string settings = "<settings first-day-of-week=\"WENESDAY\" default-font=\"Liberation Serif\"/>";
  const KvdCalendarData data = Load(Calendar("1.1", std::string(kRequired) + settings + "<holidays/>"));
  ASSERT_NE(data, nullptr);
  // A section that is present but empty counts as available. Sections that are absent answer
  // S_FALSE, which is a success code, so a test with SUCCEEDED would not tell the two apart.
  EXPECT_EQ(KvdImpCalendarQuery_HolidaysAvailable(data), S_OK);
  EXPECT_EQ(KvdImpCalendarQuery_FreedaysAvailable(data), S_FALSE);
  EXPECT_EQ(KvdImpCalendarQuery_NamedaysAvailable(data), S_FALSE);
  EXPECT_EQ(KvdImpCalendarQuery_MonthNamesAvailable(data), S_OK);
  EXPECT_EQ(KvdImpCalendarQuery_DayNamesAvailable(data), S_OK);
  std::wstring name = L"Calendar: ";
  EXPECT_EQ(KvdImpCalendarQuery_DisplayName(data, name), S_OK);
  // Asked for twice because the display name is appended to what the string holds. The queries for
  // month names and the font replace the old content instead.
  EXPECT_EQ(KvdImpCalendarQuery_DisplayName(data, name), S_OK);
  EXPECT_EQ(name, L"Calendar: TestTest");
  std::wstring month = L"old";
  EXPECT_EQ(KvdImpCalendarQuery_MonthName(data, 1, month), S_OK);
  EXPECT_EQ(month, L"Leden");
  EXPECT_EQ(KvdImpCalendarQuery_MonthName(data, 5, month), S_OK);  // "05" is not 5
  EXPECT_EQ(month, L"May");
  // Month 2 is a valid number that this file does not name and fails with E_FAIL. Month 13 can be
  // in no file and is an invalid argument. The day query below makes the same distinction between
  // 3 and 0.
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
  // Starts at a plausible day so that the -1 must come from the failing query. A caller that
  // ignores the return value is thus not left with an old setting.
  int first = 3;
  EXPECT_EQ(KvdImpCalendarQuery_FirstDayOfWeek(data, &first), E_FAIL);
  EXPECT_EQ(first, -1);
  std::wstring font = L"old";
  // An empty font name counts as no setting: the query fails and also clears the string it was
  // given.
  EXPECT_EQ(KvdImpCalendarQuery_DefaultFont(data, font), E_FAIL);
  EXPECT_EQ(font, L"");
  KvdImpCalendarFreeData(data);
  // Without any settings element the query for the first day fails in the same way as with a value
  // it does not recognise.
  const KvdCalendarData bare = Load(Calendar("1.1", kRequired));
  EXPECT_EQ(KvdImpCalendarQuery_FirstDayOfWeek(bare, &first), E_FAIL);
  KvdImpCalendarFreeData(bare);
}

// The calendar shipped beside the programs is well-formed and names its months and days.
TEST_F(CalendarData, ShippedEnglishCalendarLoads) {
  const std::filesystem::path shipped = std::filesystem::path(KELVO_BIN_DIR) / "calendar.dat.en";
  // xmllint judges the file independently of the loader, so a loader that tolerates broken XML
  // would not hide a mistake in it.
  const kelvo::test::RunResult lint = kelvo::test::RunProgram("/usr/bin/xmllint", {"--noout", shipped.string()});
  EXPECT_EQ(lint.exit_code, 0) << lint.err;
  // The content is written out again under a suffix of this run, so it is loaded in the same way
  // as the other test calendars.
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

// Exercises the forms an entry can take: dates for every year and for one year, days counted from
// Easter, entries marked to be ignored in either case, and dates that cannot be read. Month "01"
// repeats month 1 under another name, and 1 January has two holidays. The tests below depend on
// the order of the entries.
constexpr char kContextCalendar[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<calendardata version="1.1"><displayname>Test</displayname>
<monthnames><month no="1" name="Enero"/><month no="01" name="Wrong"/><month no="12" name="Diciembre"/></monthnames>
<daynames><day no="1" name="Lunes" abbrev="Lu"/><day no="2" name="Martes" abbrev=""/></daynames>
<freedays><day date="1.5."/><day date="24.12.2011"/><day date="@EASTER+1"/><day date="6.1." ignore="YES"/>
<day date="1.13"/><day date="x.1."/></freedays>
<holidays><day date="1.1." name="First"/><day date="1.1." name="Second"/><day date="25.12.2011" name="Dated"/>
<day date="25.12." name="Christmas"/><day date="@easter" name="Easter"/><day date="31.3." name="Fixed"/>
<day date="31.2." name="Never"/><day date="2.1." name="Ignored" ignore="yes"/></holidays>
<namedays><day date="2.1." name="Abel"/></namedays>
</calendardata>)";

// The same language, later: no month 12, other texts.
constexpr char kLaterCalendar[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<calendardata version="1.1"><displayname>Later</displayname>
<monthnames><month no="1" name="Janvier"/></monthnames><daynames/>
<holidays><day date="14.7." name="Fete"/></holidays>
</calendardata>)";

std::wstring Texts(const COrvCalendarContext* context, int kind, int day, int month, int year) {
  wchar_t buffer[256] = L"";
  // The buffer starts empty, so the return value has to agree with whether any text arrived. Every
  // lookup in the tests checks that along the way.
  const bool any = calendarDayTexts(context, kind, day, month, year, buffer, 256);
  EXPECT_EQ(any, buffer[0] != L'\0');
  return buffer;
}

// A transport record of the type with the payload behind its header.
std::vector<uint64_t> Record(uint32_t type, const std::string& payload) {
  // A transport record is a header of 36 bytes with the payload behind it. Words of 64 bits give
  // the header a suitable alignment, and the extra word makes up for the division rounding down:
  // 60 bytes would give 7 words, so 8 are taken. The size field counts header and payload without
  // that padding.
  std::vector<uint64_t> words((36 + payload.size()) / 8 + 1, 0);
  auto* record = reinterpret_cast<tagORVTRANSPORTHEADER_RT*>(words.data());
  *record = {static_cast<uint32_t>(36 + payload.size()), type, 0, 0, 0, 0, 0};
  std::copy(payload.begin(), payload.end(), reinterpret_cast<char*>(words.data()) + 36);
  return words;
}

// A names record: day names, abbreviations and month names, each list absent when empty.
std::vector<uint64_t> NamesRecord(const std::vector<std::wstring>& days, const std::vector<std::wstring>& abbreviations,
                                  const std::vector<std::wstring>& months) {
  std::string lists;
  // The payload begins with three offsets of eight bytes, counted from its own start, so the first
  // list present lies at 24. An offset of 0 marks an absent list. For a record with month names
  // only they are 0, 0 and 24.
  uint64_t offsets[3] = {};
  int i = 0;
  for (const auto* list : {&days, &abbreviations, &months}) {
    if (!list->empty()) {
      offsets[i] = 24 + lists.size();
      for (const std::wstring& name : *list) lists += kp::WideToUtf16LEBytes(name, true);
      // Two more zero bytes, an empty string in UTF-16, end each list.
      lists += std::string(2, '\0');
    }
    ++i;
  }
  return Record(81, std::string(reinterpret_cast<const char*>(offsets), sizeof offsets) + lists);
}

// Only looks into the vector's memory, so the vector must outlive the use. A temporary passed
// straight into a call lasts until that call has returned.
const tagORVTRANSPORTHEADER_RT* Header(const std::vector<uint64_t>& words) {
  return reinterpret_cast<const tagORVTRANSPORTHEADER_RT*>(words.data());
}

class CalendarContext : public CalendarData {
 protected:
  void SetUp() override {
    context_ = calendarContextGet(holder_);
    // A fatal failure during the set-up keeps the test body from running, so the tests may use the
    // pointer without checking it.
    ASSERT_NE(context_, nullptr);
  }
  CalendarContextHolder holder_;
  COrvCalendarContext* context_ = nullptr;
};

// Without a default calendar every name is "?" and no day has a text.
TEST_F(CalendarContext, StartsWithQuestionMarks) {
  for (const wchar_t* name : context_->names) EXPECT_STREQ(name, L"?");
  EXPECT_EQ(Texts(context_, kHolidays, 1, 1, 2024), L"");
  EXPECT_FALSE(calendarIsFreeDay(context_, 1, 1, 2024));
  // Asking the same holder again returns the context it already has, with whatever has been loaded
  // into it.
  EXPECT_EQ(calendarContextGet(holder_), context_);
}

TEST_F(CalendarContext, LoadsNamesTextsAndFreeDays) {
  ASSERT_EQ(calendarContextLoad(context_, Write(kContextCalendar).c_str()), S_OK);
  // All names share one array: months at 0 to 11, day names at 12 to 18 and abbreviations at 19 to
  // 25. The later entry "01" has not displaced January.
  EXPECT_STREQ(context_->names[0], L"Enero");
  EXPECT_STREQ(context_->names[1], L"?");
  EXPECT_STREQ(context_->names[11], L"Diciembre");
  EXPECT_STREQ(context_->names[12], L"Lunes");
  EXPECT_STREQ(context_->names[19], L"Lu");
  EXPECT_STREQ(context_->names[13], L"?");  // no abbreviation: the day is skipped
  // Here days count from 0 for Monday, while the file numbers them from 1. Outside 0 to 6 the
  // result is a null pointer, not a question mark.
  EXPECT_STREQ(calendarDayName(context_, 0), L"Lunes");
  EXPECT_EQ(calendarDayName(context_, 7), nullptr);
  EXPECT_EQ(calendarDayName(context_, -1), nullptr);

  struct TextCase {
    int kind, day, month, year;
    const wchar_t* texts;
  };
  // Several texts for a day are joined by a carriage return. Easter fell on 31 March in 2024,
  // where it meets the fixed entry for that date, and on 20 April in 2025. The holiday dated
  // 25.12.2011 adds no text even in its own year, and the kinds are kept apart: Abel's day is no
  // holiday.
  for (const TextCase& c : {TextCase{kHolidays, 1, 1, 2030, L"First\rSecond"}, TextCase{kHolidays, 25, 12, 2011, L"Christmas"},
                            TextCase{kHolidays, 31, 3, 2024, L"Easter\rFixed"}, TextCase{kHolidays, 31, 3, 2025, L"Fixed"},
                            TextCase{kHolidays, 20, 4, 2025, L"Easter"}, TextCase{kHolidays, 2, 1, 2024, L""},
                            TextCase{kNameDays, 2, 1, 2024, L"Abel"}, TextCase{kNameDays, 1, 1, 2024, L""}}) {
    EXPECT_EQ(Texts(context_, c.kind, c.day, c.month, c.year), c.texts) << c.day << "." << c.month << "." << c.year;
  }

  struct FreeCase {
    int day, month, year;
    bool free;
  };
  // A date without a year is free in every year, one with a year in that year only. The day after
  // Easter was 25 April in 2011 and 9 April in 2012. The ignored 6 January does not count, and 1
  // January is a holiday but is not in the list of free days.
  for (const FreeCase& c : {FreeCase{1, 5, 2011, true}, FreeCase{1, 5, 1999, true}, FreeCase{24, 12, 2011, true},
                            FreeCase{24, 12, 2012, false}, FreeCase{25, 4, 2011, true}, FreeCase{9, 4, 2012, true},
                            FreeCase{25, 4, 2012, false}, FreeCase{6, 1, 2011, false}, FreeCase{1, 1, 2011, false}}) {
    EXPECT_EQ(calendarIsFreeDay(context_, c.day, c.month, c.year), c.free) << c.day << "." << c.month << "." << c.year;
  }
}

// Appending keeps to the buffer and goes on behind what it holds.
TEST_F(CalendarContext, DayTextsKeepToTheBuffer) {
  ASSERT_EQ(calendarContextLoad(context_, Write(kContextCalendar).c_str()), S_OK);
  wchar_t buffer[10];
  std::fill(std::begin(buffer), std::end(buffer), L'#');
  buffer[0] = L'\0';
  // The call is told of eight characters in a buffer of ten. "First", the separator and one letter
  // take seven and the terminator the eighth, so the mark at index 8 must survive. A shortened
  // text still counts as found.
  EXPECT_TRUE(calendarDayTexts(context_, kHolidays, 1, 1, 2030, buffer, 8));
  EXPECT_STREQ(buffer, L"First\rS");
  EXPECT_EQ(buffer[8], L'#');
  // The buffer already holds text, so the new one goes behind it after a separator.
  wchar_t behind[32] = L"Sun";
  EXPECT_TRUE(calendarDayTexts(context_, kNameDays, 2, 1, 2030, behind, 32));
  EXPECT_STREQ(behind, L"Sun\rAbel");
}

// A later file replaces texts and free days whole and names in part; the same suffix in any
// case, or a file that cannot be used, changes nothing.
TEST_F(CalendarContext, ReloadingAndDataRecords) {
  const std::wstring first = Write(kContextCalendar);
  ASSERT_EQ(calendarContextLoad(context_, first.c_str()), S_OK);
  // A name that is in neither calendar file serves as a marker: it stays in place for as long as
  // no file is read again.
  const auto renamed = NamesRecord({}, {}, {L"Uno"});
  EXPECT_EQ(calendarNamesRecord(holder_, Header(renamed)), S_FALSE);  // one name of twelve
  EXPECT_STREQ(context_->names[0], L"Uno");
  // On a case-sensitive file system no file has the name in capitals. Success, with the marker
  // still there, shows that the suffix was recognised as the current one and nothing was opened.
  std::wstring upper = first;
  for (wchar_t& c : upper) c = static_cast<wchar_t>(std::towupper(c));
  const auto again = Record(83, kp::WideToUtf16LEBytes(upper, true));
  EXPECT_EQ(calendarDataRecord(holder_, Header(again)), S_OK);
  EXPECT_STREQ(context_->names[0], L"Uno");

  const auto missing = Record(83, kp::WideToUtf16LEBytes(L".no-such-calendar", true));
  EXPECT_EQ(calendarDataRecord(holder_, Header(missing)), E_FAIL);
  EXPECT_EQ(Texts(context_, kHolidays, 25, 12, 2030), L"Christmas");
  // The suffix also keeps its old value after the failed load. If the missing one had been stored,
  // a later request for it would look like a repetition.
  EXPECT_EQ(context_->suffix, first);

  const auto later = Record(83, kp::WideToUtf16LEBytes(Write(kLaterCalendar), true));
  EXPECT_EQ(calendarDataRecord(holder_, Header(later)), S_OK);
  EXPECT_STREQ(context_->names[0], L"Janvier");
  // The later file does not name month 12, so the earlier name stays. Its holidays replace the
  // whole table, and since it has no free days, 1 May is no longer one.
  EXPECT_STREQ(context_->names[11], L"Diciembre");
  EXPECT_EQ(Texts(context_, kHolidays, 25, 12, 2030), L"");
  EXPECT_EQ(Texts(context_, kHolidays, 14, 7, 2030), L"Fete");
  EXPECT_FALSE(calendarIsFreeDay(context_, 1, 5, 2011));
}

TEST_F(CalendarContext, NamesRecords) {
  std::vector<std::wstring> months, days, abbreviations;
  for (int m = 1; m <= 12; ++m) months.push_back(L"M" + std::to_wstring(m));
  // Each name is 72 characters long, more than a slot of the context takes.
  for (int d = 1; d <= 7; ++d) days.push_back(L"D" + std::to_wstring(d) + std::wstring(70, L'x'));
  for (int d = 1; d <= 7; ++d) abbreviations.push_back(L"A" + std::to_wstring(d));
  EXPECT_EQ(calendarNamesRecord(holder_, Header(NamesRecord(days, abbreviations, months))), S_OK);
  EXPECT_STREQ(context_->names[11], L"M12");
  // 63 characters remain, "D1" and 61 of the 70 letters, and the string is still terminated.
  EXPECT_EQ(std::wstring(context_->names[12]), (L"D1" + std::wstring(61, L'x')));
  EXPECT_STREQ(context_->names[25], L"A7");

  // Eleven months: month 12 keeps its name, and the day lists behind are not read.
  months.pop_back();
  // The added apostrophe tells the new names from the old ones, so it shows which slots this
  // second record reached.
  for (auto& name : months) name += L"'";
  // The months are read first, and a short list there ends the reading. The day name "Only" is
  // therefore not taken over, and S_FALSE reports a record used in part.
  EXPECT_EQ(calendarNamesRecord(holder_, Header(NamesRecord({L"Only"}, {}, months))), S_FALSE);
  EXPECT_STREQ(context_->names[10], L"M11'");
  EXPECT_STREQ(context_->names[11], L"M12");
  EXPECT_STREQ(context_->names[12], (L"D1" + std::wstring(61, L'x')).c_str());

  // Offsets beyond the record and strings without their end are refused or end the list.
  auto beyond = NamesRecord({}, {}, {});
  // Overwrites the third offset, that of the months, which lies 16 bytes into the payload. The
  // record is 60 bytes long, so 1000 points far behind it.
  RecordPut<uint64_t>(beyond.data(), 36 + 16, 1000);
  EXPECT_EQ(calendarNamesRecord(holder_, Header(beyond)), E_INVALIDARG);
  // The list holds one UTF-16 letter, and the record ends before any terminator. The length has to
  // be given for the literal because it contains a zero byte. Such a string ends the list and is
  // no error, so the result is S_FALSE.
  auto open = Record(81, std::string(24, '\0') + std::string("A\0", 2));
  RecordPut<uint64_t>(open.data(), 36, 24);
  EXPECT_EQ(calendarNamesRecord(holder_, Header(open)), S_FALSE);
}

// Both tables are emptied, 31 February's slot too, and a second release finds nothing.
TEST_F(CalendarContext, DayTextsAreReleased) {
  ASSERT_EQ(calendarContextLoad(context_, Write(kContextCalendar).c_str()), S_OK);
  // Refers to the table inside the context and is no copy.
  const auto& holidays = context_->texts.tables[kHolidays];
  // The table has a slot for 31 February although no date leads there. Checking that it is filled
  // first gives the comparison after the release its meaning.
  ASSERT_EQ(*DayTextSlotOf(holidays, 31, 2), DayTextSlot{L"Never"});
  FreeCalendarDayTexts(&context_->texts);
  FreeCalendarDayTexts(&context_->texts);
  for (const auto& table : context_->texts.tables) {
    for (const DayTextSlot& slot : table.slots) EXPECT_TRUE(slot.empty());
  }
  EXPECT_EQ(Texts(context_, kHolidays, 1, 1, 2030), L"");
}

// A suffix is an extension: one that climbs out through a folder names no calendar file.
TEST_F(CalendarContext, SuffixesNameFilesBesideTheProgramOnly) {
  const std::wstring suffix = Write(kContextCalendar);
  wchar_t program[4096] = {};
  const DWORD length = GetModuleFileNameW(nullptr, program, 4096);
  const std::filesystem::path folder = std::filesystem::path(std::wstring(program, length)).parent_path();
  // The folder is really created, so the path through it and back up would lead to a calendar file
  // that can be loaded. The failures below are therefore due to the form of the suffix and not to
  // a missing file.
  const std::filesystem::path climb = folder / ("calendar.dat" + kp::WideToUtf8(suffix) + "dir");
  std::filesystem::create_directory(climb);
  const std::wstring through = suffix + L"dir/../calendar.dat" + suffix;
  EXPECT_EQ(calendarContextLoad(context_, through.c_str()), E_FAIL);
  KvdCalendarData data = nullptr;
  EXPECT_EQ(KvdImpCalendarLoadData(through.c_str(), &data), E_FAIL);
  // TearDown knows only the files that Write made, so the test has to remove the folder itself.
  std::filesystem::remove(climb);
}

}  // namespace
