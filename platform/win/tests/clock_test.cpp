// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/win/clock.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

#include "platform/win/errors.h"
#include "platform/win/process.h"

namespace {

// Checks tick counts, performance counters and file time conversions against the system's own
// clocks and fixed tables. A live clock can't be compared with a constant, so those tests read
// clock_gettime before and after the call and expect the result between the two. Conversion tests
// instead run table rows forward, and where it applies back again, comparing exact ticks of 100
// nanoseconds counted from 1601. Tests that depend on local time first set a fixed zone through a
// scoped object, because TZ is shared by the whole process.
int64_t ClockMilliseconds(clockid_t clock) {
  timespec now = {};
  clock_gettime(clock, &now);
  // Part milliseconds are dropped, not rounded: 5 s and 999'999'999 ns give 5999. Rounding up
  // could put the lower bound above a tick count that was cut to whole milliseconds.
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

int64_t ClockNanoseconds(clockid_t clock) {
  timespec now = {};
  clock_gettime(clock, &now);
  // Widening tv_sec before the multiplication keeps the product in 64 bits whatever the width of
  // time_t.
  return int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// Sets TZ for the lifetime of the object.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone) {
    // The old value is copied because setenv may invalidate the pointer getenv returned. An empty
    // optional means TZ was not set at all, which differs from TZ set to an empty string, so the
    // destructor can restore either state.
    if (const char* old = getenv("TZ")) old_ = old;
    setenv("TZ", zone, 1);
    // The C library reads TZ again here; localtime_r, for one, need not notice a changed variable
    // by itself.
    tzset();
  }
  ~ScopedTimeZone() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> old_;
};

// 3600 seconds times 10'000'000 ticks a second.
constexpr uint64_t kHour = 36'000'000'000;  // in FILETIME ticks

TEST(TickCount, IsBootTimeMillisecondsCutTo32Bits) {
  const int64_t before = ClockMilliseconds(CLOCK_BOOTTIME);
  const DWORD ticks = GetTickCount();
  // The order of the four readings matters: both tick counts are taken between the two bounds, so
  // neither may fall outside them.
  const ULONGLONG ticks64 = GetTickCount64();
  const int64_t after = ClockMilliseconds(CLOCK_BOOTTIME);
  EXPECT_GE(static_cast<int64_t>(ticks64), before);
  EXPECT_LE(static_cast<int64_t>(ticks64), after);
  // Compared with unsigned wrap, as callers compare tick counts.
  EXPECT_LE(static_cast<DWORD>(ticks - static_cast<DWORD>(before)), static_cast<DWORD>(after - before));
}

TEST(TickCount, NeverGoesBack) {
  ULONGLONG previous = GetTickCount64();
  for (int i = 0; i < 10000; ++i) {
    const ULONGLONG now = GetTickCount64();
    // Equal values are allowed, since many calls fall within the same millisecond.
    ASSERT_GE(now, previous);
    previous = now;
  }
}

TEST(PerformanceCounter, CountsMonotonicNanoseconds) {
  LARGE_INTEGER frequency = {};
  ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
  // At a frequency of 10^9 one count is one nanosecond, which is why the counter can be compared
  // below with CLOCK_MONOTONIC without scaling.
  EXPECT_EQ(frequency.QuadPart, 1'000'000'000);
  const int64_t before = ClockNanoseconds(CLOCK_MONOTONIC);
  LARGE_INTEGER counter = {};
  ASSERT_TRUE(QueryPerformanceCounter(&counter));
  const int64_t after = ClockNanoseconds(CLOCK_MONOTONIC);
  EXPECT_GE(counter.QuadPart, before);
  EXPECT_LE(counter.QuadPart, after);
}

TEST(ProcessMilliseconds, AdvancesWithWallTimeWhileTheThreadSleeps) {
  const int64_t before = kp::ProcessMilliseconds();
  EXPECT_GE(before, 0);
  Sleep(60);
  EXPECT_GE(kp::ProcessMilliseconds() - before, 60) << "CPU time would not advance while sleeping";
}

TEST(FileTimes, KnownDatesConvertBothWays) {
  struct Case {
    // The fields run year, month, day of week, day, so {2000, 2, 2, 29, ...} is Tuesday 29
    // February 2000.
    SYSTEMTIME time;  // wDayOfWeek as it is
    uint64_t ticks;
  };
  const Case cases[] = {
      {{1601, 1, 1, 1, 0, 0, 0, 0}, 0},
      {{1970, 1, 4, 1, 0, 0, 0, 0}, 116444736000000000},
      {{2000, 1, 6, 1, 0, 0, 0, 0}, 125911584000000000},
      {{2000, 2, 2, 29, 12, 34, 56, 789}, 125963012967890000},
      {{2024, 2, 4, 29, 23, 59, 59, 999}, 133537247999990000},
      {{9999, 12, 5, 31, 23, 59, 59, 999}, 2650467743999990000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    FILETIME file_time = {};
    ASSERT_TRUE(SystemTimeToFileTime(&c.time, &file_time));
    EXPECT_EQ(kp::FileTimeTicks(file_time), c.ticks);
    SYSTEMTIME back = {};
    ASSERT_TRUE(FileTimeToSystemTime(&file_time, &back));
    // SYSTEMTIME is eight 16-bit words with no padding, so comparing its bytes compares all fields
    // at once, including the weekday that FileTimeToSystemTime has to work out.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&back), sizeof back),
              std::string(reinterpret_cast<const char*>(&c.time), sizeof c.time));
  }
}

TEST(FileTimes, LargestFileTimeIsInYear30828) {
  // The largest value with the top bit clear; one tick more, tested below, is refused.
  const FILETIME largest = kp::MakeFileTime(0x7FFFFFFFFFFFFFFF);
  SYSTEMTIME time = {};
  ASSERT_TRUE(FileTimeToSystemTime(&largest, &time));
  EXPECT_EQ(time.wYear, 30828);
  EXPECT_EQ(time.wMonth, 9);
  EXPECT_EQ(time.wDay, 14);
  EXPECT_EQ(time.wHour, 2);
  EXPECT_EQ(time.wMinute, 48);
  EXPECT_EQ(time.wSecond, 5);
  EXPECT_EQ(time.wMilliseconds, 477);

  const FILETIME beyond = kp::MakeFileTime(0x8000000000000000);
  SetLastError(0);
  EXPECT_FALSE(FileTimeToSystemTime(&beyond, &time));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FileTimes, InvalidSystemTimesAreRejected) {
  // Each row breaks one rule: month or day out of range, 29 February in a common year, 30 February
  // in a leap year, or a time field one past its maximum. The year must lie in 1601 to 30827 here,
  // although the opposite conversion can yield dates in 30828. The zero weekdays play no part.
  const SYSTEMTIME cases[] = {
      {2001, 0, 0, 1, 0, 0, 0, 0},      {2001, 13, 0, 1, 0, 0, 0, 0},   {2001, 2, 0, 29, 0, 0, 0, 0},
      {2000, 2, 0, 30, 0, 0, 0, 0},     {2001, 4, 0, 31, 0, 0, 0, 0},   {2001, 1, 0, 0, 0, 0, 0, 0},
      {1600, 12, 0, 31, 0, 0, 0, 0},    {30828, 1, 0, 1, 0, 0, 0, 0},   {2001, 1, 0, 1, 24, 0, 0, 0},
      {2001, 1, 0, 1, 0, 60, 0, 0},     {2001, 1, 0, 1, 0, 0, 60, 0},   {2001, 1, 0, 1, 0, 0, 0, 1000},
  };
  for (const SYSTEMTIME& time : cases) {
    SCOPED_TRACE(testing::Message() << time.wYear << "-" << time.wMonth << "-" << time.wDay << " " << time.wHour
                                    << ":" << time.wMinute << ":" << time.wSecond << "." << time.wMilliseconds);
    FILETIME file_time = {};
    // Clearing the last error proves that this call set it, not the previous row.
    SetLastError(0);
    EXPECT_FALSE(SystemTimeToFileTime(&time, &file_time));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  }
}

TEST(FileTimes, UnixTimesConvertToHundredNanosecondsSince1601) {
  struct Case {
    timespec unix_time;
    uint64_t ticks;
    timespec back;
  };
  // Ticks hold 100 ns, so 123456789 ns becomes 1234567 ticks and comes back as 123456700. A time
  // before 1601 is held at tick 0 and therefore returns as the start of 1601, not as the original
  // second.
  const Case cases[] = {
      {{0, 0}, 116444736000000000, {0, 0}},
      {{946684800, 123456789}, 125911584001234567, {946684800, 123456700}},
      {{-11644473600, 0}, 0, {-11644473600, 0}},
      {{-11644473601, 0}, 0, {-11644473600, 0}},  // before 1601
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    const FILETIME file_time = kp::FileTimeFromUnix(c.unix_time);
    EXPECT_EQ(kp::FileTimeTicks(file_time), c.ticks);
    const timespec back = kp::UnixFromFileTime(file_time);
    EXPECT_EQ(back.tv_sec, c.back.tv_sec);
    EXPECT_EQ(back.tv_nsec, c.back.tv_nsec);
  }
}

TEST(FileTimes, SystemTimeAsFileTimeIsTheRealtimeClock) {
  timespec before = {}, after = {};
  clock_gettime(CLOCK_REALTIME, &before);
  FILETIME now = {};
  GetSystemTimeAsFileTime(&now);
  clock_gettime(CLOCK_REALTIME, &after);
  // The bounds go through FileTimeFromUnix so that they lose the same digits below 100 ns as the
  // value under test.
  EXPECT_GE(kp::FileTimeTicks(now), kp::FileTimeTicks(kp::FileTimeFromUnix(before)));
  EXPECT_LE(kp::FileTimeTicks(now), kp::FileTimeTicks(kp::FileTimeFromUnix(after)));
}

TEST(FileTimes, LocalConversionsUseTheCurrentOffset) {
  // POSIX zone strings count hours west of UTC as positive, hence the minus sign for a zone to the
  // east.
  const ScopedTimeZone zone("KVT-3");  // three hours east of UTC, no daylight saving
  const FILETIME utc = kp::MakeFileTime(125911584000000000);
  FILETIME local = {};
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  EXPECT_EQ(kp::FileTimeTicks(local), kp::FileTimeTicks(utc) + 3 * kHour);
  FILETIME back = {};
  ASSERT_TRUE(LocalFileTimeToFileTime(&local, &back));
  EXPECT_EQ(kp::FileTimeTicks(back), kp::FileTimeTicks(utc));

  // Tick 0 taken as local time would be three hours before tick 0 in UTC, which a FILETIME can't
  // hold.
  const FILETIME first = kp::MakeFileTime(0);
  SetLastError(0);
  EXPECT_FALSE(LocalFileTimeToFileTime(&first, &back)) << "before 1601 in UTC";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FileTimes, LocalTimeIsSystemTimePlusTheOffset) {
  const ScopedTimeZone zone("KVT-3");
  SYSTEMTIME utc_before = {}, local = {}, utc_after = {};
  GetSystemTime(&utc_before);
  GetLocalTime(&local);
  GetSystemTime(&utc_after);
  FILETIME before = {}, local_time = {}, after = {};
  ASSERT_TRUE(SystemTimeToFileTime(&utc_before, &before));
  ASSERT_TRUE(SystemTimeToFileTime(&local, &local_time));
  ASSERT_TRUE(SystemTimeToFileTime(&utc_after, &after));
  // SYSTEMTIME stops at milliseconds, so all three readings are cut alike and the shifted bounds
  // stay valid.
  EXPECT_GE(kp::FileTimeTicks(local_time), kp::FileTimeTicks(before) + 3 * kHour);
  EXPECT_LE(kp::FileTimeTicks(local_time), kp::FileTimeTicks(after) + 3 * kHour);
}

TEST(FileTimes, CompareFileTimeOrdersByValue) {
  struct Case {
    uint64_t first;
    uint64_t second;
    LONG order;
  };
  // The last two rows have low halves that order the opposite way from the full values: 0xFFFFFFFF
  // has high 0, while 0x100000000 has high 1 and low 0.
  const Case cases[] = {
      {1, 2, -1},
      {2, 1, 1},
      {7, 7, 0},
      {0xFFFFFFFF, 0x100000000, -1},  // the high half decides
      {0x200000000, 0x1FFFFFFFF, 1},
  };
  for (const Case& c : cases) {
    const FILETIME first = kp::MakeFileTime(c.first);
    const FILETIME second = kp::MakeFileTime(c.second);
    EXPECT_EQ(CompareFileTime(&first, &second), c.order) << c.first << " vs " << c.second;
  }
}

}  // namespace
