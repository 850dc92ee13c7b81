// SPDX-License-Identifier: GPL-3.0-or-later
// Beep: the tone goes to the host's bell, whose duration passes before it returns.
#include "platform/ui/bell.h"

#include <gtest/gtest.h>

#include "platform/ui/host_null.h"
#include "platform/win/errors.h"

namespace {

namespace null_host = kp::ui::null_host;

// Checks the tones that Beep and MessageBeep leave with the null host, and the error they give
// without one. The host lives in an inner block in each test, so the calls after that block find
// no host and must fail with ERROR_NOT_SUPPORTED.
TEST(Bell, TonesReachTheHostsBellAndTakeTheirTime) {
  {
    null_host::Scope host;
    const uint64_t start = null_host::Now();
    EXPECT_TRUE(Beep(37, 20));
    EXPECT_TRUE(Beep(32767, 30));
    // The host clock moves by the sum of both durations, 20 + 30.
    EXPECT_EQ(null_host::Now() - start, 50u);
    // These lie one below and one above the accepted 37 to 32767. Refused calls leave no tone, so
    // the count below stays at two.
    for (const DWORD refused : {36u, 32768u}) {
      SetLastError(0);
      EXPECT_FALSE(Beep(refused, 20)) << refused;
      EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    const std::vector<null_host::Tone> tones = null_host::TakeTones();
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_EQ(tones[0].frequency, 37u);
    EXPECT_EQ(tones[1].duration, 30u);
  }
  SetLastError(0);
  EXPECT_FALSE(Beep(440, 20)) << "no host, no bell";
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

TEST(Bell, AlertsSoundOneShortTone) {
  {
    null_host::Scope host;
    EXPECT_TRUE(MessageBeep(0xFFFFFFFF));
    EXPECT_TRUE(MessageBeep(0x30));
    const std::vector<null_host::Tone> tones = null_host::TakeTones();
    ASSERT_EQ(tones.size(), 2u);
    // The two alert types are expected to sound at the same pitch.
    EXPECT_EQ(tones[0].frequency, tones[1].frequency);
    EXPECT_GT(tones[0].duration, 0u);
  }
  SetLastError(0);
  EXPECT_FALSE(MessageBeep(0xFFFFFFFF)) << "no host, no bell";
  EXPECT_EQ(GetLastError(), ERROR_NOT_SUPPORTED);
}

}  // namespace
