// SPDX-License-Identifier: GPL-3.0-or-later
#include "klu/utils/system_info.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <string>

#include "platform/ui/host_null.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

TEST(SystemInfo, VersionTestsAnswerTheNewerFeaturesAndTheHeadlessHostDoesNotCompose) {
  EXPECT_TRUE(IsVistaOrLater());
  EXPECT_TRUE(IsWinXPOrLater());
  EXPECT_FALSE(IsCompositionEnabled());
  const kp::ui::null_host::Scope host;
  EXPECT_FALSE(IsCompositionEnabled());
}

TEST(SystemInfo, ProcessorsMonitorsAndTheUser) {
  EXPECT_EQ(GetProcessorCount(TRUE), static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
  cpu_set_t set;
  ASSERT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  EXPECT_EQ(GetProcessorCount(FALSE), CPU_COUNT(&set));
  EXPECT_GE(GetProcessorMHz(0), 0);
  EXPECT_EQ(GetProcessorMHz(100000), 0);
  CpuFeatures features;
  GetCpuFeatures(&features);
  EXPECT_NE(std::string(features.vendor), "");
  EXPECT_EQ(features.sse2, 1) << "every x86-64 processor has it";
  EXPECT_EQ(features.fpu, 1);
  if (std::string(features.vendor) == "GenuineIntel") {
    EXPECT_EQ(features.amd3DNow, 0);
  }
  if (std::string(features.vendor) == "AuthenticAMD") {
    EXPECT_EQ(features.ssse3 | features.sse41 | features.sse42, 0);
  }
  EXPECT_FALSE(IsWow64());
  EXPECT_FALSE(IsRunningUnderWine());
  if (geteuid() == 0) {
    EXPECT_TRUE(IsUserInAdministratorsGroup(nullptr));
  }
  EXPECT_FALSE(IsUserInAdministratorsGroup(reinterpret_cast<HANDLE>(1)));

  const kp::ui::null_host::Scope host;
  MONITORINFOEXW info{};
  EXPECT_TRUE(GetMonitorInfoByIndex(0, &info));
  EXPECT_EQ(info.rcMonitor.right, 1920);
  EXPECT_FALSE(GetMonitorInfoByIndex(1, &info)) << "one monitor";
}

TEST(SystemInfo, VersionTextsOfEveryTranslationAreJoined) {
  const std::wstring probe = kp::Utf8ToWide((kelvo::test::TestBinDir() / "versionprobe.res").string());
  wchar_t text[64];
  ASSERT_TRUE(GetFileVersionText(probe.c_str(), text, 64));
  EXPECT_STREQ(text, L"1.0, 1.0.1") << "the empty French text is left out";
  ASSERT_TRUE(GetFileVersionText(probe.c_str(), text, 6));
  EXPECT_STREQ(text, L"1.0, ") << "cut to the buffer";
  const std::wstring program = kp::Utf8ToWide((kelvo::test::TestBinDir() / "klu_utils_tests").string());
  EXPECT_FALSE(GetFileVersionText(program.c_str(), text, 64));
  EXPECT_STREQ(text, L"");
}
