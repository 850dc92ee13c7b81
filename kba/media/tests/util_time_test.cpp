// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "kba/media/util.h"
#include "platform/win/process.h"
#include "platform/win/system_info.h"

namespace {

// One hour in the 100-nanosecond ticks of a file time.
constexpr uint64_t kHour = 36000000000ull;

// Runs each case in a time zone with daylight saving time.
class UtilTime : public testing::Test {
 protected:
  // TZ belongs to the whole process, so its old value is kept for the tests that follow. The C
  // library takes up the change when tzset is called.
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) saved_zone_ = zone;
    setenv("TZ", "Europe/Berlin", 1);
    tzset();
  }

  void TearDown() override {
    // Without a saved value TZ was not set at all. It is removed then, as an empty value would
    // select UTC and not the zone of the system.
    if (saved_zone_) {
      setenv("TZ", saved_zone_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

  static uint64_t At(WORD year, WORD month, WORD day, WORD hour) {
    // The third field is the day of the week, which the conversion does not use.
    const SYSTEMTIME time{year, month, 0, day, hour, 0, 0, 0};
    FILETIME file_time{};
    // An ASSERT would not compile here, since it returns without a value and this function has to
    // return one.
    EXPECT_TRUE(SystemTimeToFileTime(&time, &file_time));
    return kp::FileTimeTicks(file_time);
  }

  template <typename Convert>
  static uint64_t Converted(uint64_t ticks, Convert convert) {
    FILETIME time = kp::MakeFileTime(ticks);
    convert(&time);
    return kp::FileTimeTicks(time);
  }

  std::optional<std::string> saved_zone_;
};

}  // namespace

// Berlin is two hours ahead of UTC in July and one hour in January, whatever the day of the run.
// The odd 1234567 ticks, about 0.12 seconds, must pass through without rounding.
TEST_F(UtilTime, UtcToLocalFollowsTheRulesOfThatDate) {
  EXPECT_EQ(Converted(At(2023, 7, 1, 12), KdaUtilFileTimeToLocal), At(2023, 7, 1, 14));
  EXPECT_EQ(Converted(At(2023, 1, 15, 12), KdaUtilFileTimeToLocal), At(2023, 1, 15, 13));
  EXPECT_EQ(Converted(At(2023, 1, 15, 12) + 1234567, KdaUtilFileTimeToLocal), At(2023, 1, 15, 13) + 1234567);
}

TEST_F(UtilTime, LocalToUtcFollowsTheRulesOfThatDate) {
  EXPECT_EQ(Converted(At(2023, 7, 1, 14), KdaUtilLocalToFileTime), At(2023, 7, 1, 12));
  EXPECT_EQ(Converted(At(2023, 1, 15, 13) + 1234567, KdaUtilLocalToFileTime), At(2023, 1, 15, 12) + 1234567);
  // The first two times lie two hours after the clock changes of 2023, both at 01:00 UTC. In
  // October that is 04:00 local time, outside the hour that occurs twice, so there is just one way
  // back.
  for (const uint64_t utc : {At(2023, 3, 26, 3), At(2023, 10, 29, 3), At(1990, 6, 1, 0)}) {
    EXPECT_EQ(Converted(Converted(utc, KdaUtilFileTimeToLocal), KdaUtilLocalToFileTime), utc);
  }
}

TEST_F(UtilTime, TodaysBiasIsTheSameForEveryDate) {
  const uint64_t summer = At(2023, 7, 1, 12);
  const uint64_t winter = At(2023, 1, 15, 12);
  const uint64_t summer_offset = Converted(summer, KdaUtilFileTimeToLocalBias) - summer;
  const uint64_t winter_offset = Converted(winter, KdaUtilFileTimeToLocalBias) - winter;
  EXPECT_EQ(summer_offset, winter_offset);
  // The offset is the one in force on the day of the run, so it is one hour in winter and two in
  // summer.
  EXPECT_TRUE(summer_offset == kHour || summer_offset == 2 * kHour) << summer_offset;
}

TEST_F(UtilTime, NullTimesAreIgnored) {
  KdaUtilFileTimeToLocal(nullptr);
  KdaUtilLocalToFileTime(nullptr);
  KdaUtilFileTimeToLocalBias(nullptr);
}

TEST(UtilVersion, AlwaysTakesTheModernBranches) {
  EXPECT_TRUE(KdaUtilIsWindowsXPOrLater());
  EXPECT_TRUE(KdaUtilIsWindowsVistaOrLater());
}

TEST(UtilSystem, CountsTheProcessorsOfTheSystemAndOfTheProcess) {
  EXPECT_EQ(KdaUtilGetProcessorCount(TRUE), sysconf(_SC_NPROCESSORS_ONLN));
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  ASSERT_TRUE(GetProcessAffinityMask(GetCurrentProcess(), &process, &system));
  // Each set bit of the mask is one processor the process may run on, which can be fewer than the
  // system has.
  EXPECT_EQ(KdaUtilGetProcessorCount(FALSE), std::popcount(process));
  EXPECT_GE(KdaUtilGetProcessorCount(FALSE), 1);
  EXPECT_LE(KdaUtilGetProcessorCount(FALSE), KdaUtilGetProcessorCount(TRUE));
}
