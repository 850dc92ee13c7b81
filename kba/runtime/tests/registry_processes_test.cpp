// SPDX-License-Identifier: GPL-3.0-or-later
// Settings shared between processes: the helper program kba_settings_writer is a second
// process on the same registry (it inherits this test's configuration folder).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime/tests/registry_test_support.h"
#include "tests/support/test_support.h"

using namespace kba_test;

namespace {

// Compares what this process and the helper program see of the same settings, in both directions
// and with two writers at once. RunWriter passes the root path as the first argument, followed by
// the command, and returns the exit code and output for the test to check. MissingValues then
// reads the numbered values back through the library in this process.
kelvo::test::RunResult RunWriter(const std::vector<std::string>& args) {
  std::vector<std::string> all{kba_test::kRoot};
  all.insert(all.end(), args.begin(), args.end());
  return kelvo::test::RunProgram(kelvo::test::TestBinDir() / "kba_settings_writer", all, {},
                                 kelvo::test::MakeTempDir("writer"));
}

// The names "<prefix>-<i>" whose value is not i.
std::vector<std::string> MissingValues(const std::string& prefix, int count) {
  std::vector<std::string> missing;
  for (int i = 0; i < count; ++i) {
    const std::string name = prefix + "-" + std::to_string(i);
    // The default of -1 equals no index, so an absent value is reported like a wrong one. Equal
    // bounds switch clamping off.
    if (KbaLoadRegInt("Shared", name.c_str(), -1, 0, 0, 0) != i) missing.push_back(name);
  }
  return missing;
}

}  // namespace

TEST_F(SettingsTest, ValuesWrittenHereAreReadByAnotherProcess) {
  KbaSaveRegInt("Shared", "Number", 42, 0);
  KbaSaveRegFloat("Shared", "Ratio", 0.75f, 0);
  KbaSaveRegStringW(L"Shared", L"Text", L"Grüße\u2028zwei", 0);
  const auto run = RunWriter({"read"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The line separator U+2028 in the stored text arrives as CR LF, as it does in a wide load.
  EXPECT_EQ(run.out, "Number=42\nRatio=0.75\nText=Grüße\r\nzwei\n");
}

TEST_F(SettingsTest, ValuesWrittenByAnotherProcessAreReadHere) {
  const auto run = RunWriter({"write", "other", "3"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  // A count of 3 stands for the names other-0 to other-2.
  EXPECT_TRUE(MissingValues("other", 3).empty());
  const std::unique_ptr<char[]> text(KbaLoadRegString("Shared", "other-text", nullptr, 0));
  ASSERT_NE(text, nullptr);
  EXPECT_STREQ(text.get(), "other");
}

TEST_F(SettingsTest, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int kCount = 150;
  kelvo::test::RunResult first;
  kelvo::test::RunResult second;
  // RunWriter returns when its program has ended, so the two programs overlap only if started from
  // separate threads. The results are written by reference and may be read after the joins, not
  // before.
  std::thread first_writer([&] { first = RunWriter({"write", "first", std::to_string(kCount)}); });
  std::thread second_writer([&] { second = RunWriter({"write", "second", std::to_string(kCount)}); });
  first_writer.join();
  second_writer.join();
  ASSERT_EQ(first.exit_code, 0) << first.err;
  ASSERT_EQ(second.exit_code, 0) << second.err;
  // Comparing with an empty list, instead of testing for emptiness, prints the lost names in a
  // failure.
  EXPECT_EQ(MissingValues("first", kCount), std::vector<std::string>{});
  EXPECT_EQ(MissingValues("second", kCount), std::vector<std::string>{});
}
