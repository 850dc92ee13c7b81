// SPDX-License-Identifier: GPL-3.0-or-later
// Days per month against the date program's answer for the last day of each month.
#include "kba/calendar.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// What date(1) names as the day before the first of the next month.
int DateLastDay(int year, int month) {
  char command[160];
  std::snprintf(command, sizeof command, "date -d '%04d-%02d-01 +1 month -1 day' +%%d", year, month);
  FILE* pipe = popen(command, "r");
  if (!pipe) return -1;
  int day = -1;
  if (std::fscanf(pipe, "%d", &day) != 1) day = -1;
  pclose(pipe);
  return day;
}

TEST(Calendar, DaysPerMonthMatchDate) {
  for (int year : {1900, 1999, 2000, 2010, 2012, 2024, 2100}) {
    for (int month = 1; month <= 12; ++month)
      EXPECT_EQ(KvdImpCalendarGetDaysPerMonth(year, month), DateLastDay(year, month)) << year << "-" << month;
  }
}

TEST(Calendar, MonthOutsideTheYearHasNoDays) {
  for (int month : {0, 13, -1}) EXPECT_EQ(KvdImpCalendarGetDaysPerMonth(2010, month), 0) << month;
}

}  // namespace
