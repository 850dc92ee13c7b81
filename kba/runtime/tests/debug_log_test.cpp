// SPDX-License-Identifier: GPL-3.0-or-later
// The debug log lies beside the running program, so these tests copy the frame probe
// (a program on the shared library) into a folder of their own and run it there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/win/registry.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::RunProgram;
using kelvo::test::WriteFileBytes;

namespace {

constexpr const char kAllOn[] =
    "[DebugLog]\nDltLogEnabled=1\nDltStartUp=1\nDltGeneral=1\nDltAppShutdown=1\n";

const std::vector<std::string> kShutdownLines = {
    "Kba::KbaDone - begin\n",           "Kba::KbaDone - after KNLDone\n",
    "Kba::KbaDone - after KVLDone\n",   "Kba::KbaDone - after KIMDone\n",
    "Kba::KbaDone - after KbaErrorDone\n", "Kba::KbaDone - after OleUninitialize\n",
    "Kba::KbaDone - end\n"};

fs::path ProbeFolder(const char* ini) {
  const fs::path dir = kelvo::test::MakeTempDir("probe");
  fs::copy_file(kelvo::test::TestBinDir() / "kba_frame_probe", dir / "kba_frame_probe");
  // A null ini leaves the file out altogether, which is a different case from a file whose
  // switches are 0.
  if (ini) WriteFileBytes(dir / "logfile.ini", ini);
  return dir;
}

kelvo::test::RunResult RunProbe(const fs::path& dir, const std::vector<std::string>& steps) {
  return RunProgram(dir / "kba_frame_probe", steps);
}

size_t Count(const std::string& text, const std::string& piece) {
  size_t count = 0;
  // Stepping on by one character counts overlapping matches too. A run of 79 slashes holds the
  // 79-slash rule once and a run of 80 would hold it twice, so a count of 1 also pins the rule's
  // length.
  for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++count;
  return count;
}

// ASSERT_EQ returns from the function it stands in, so this has to be void, and a failure ends the
// helper but not the test that called it.
void StorePreference(const char* name, DWORD value) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KELVO\\Probe\\Preferences", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

}  // namespace

TEST(DebugLog, StartsAndStopsOnceForTwoStartsAndStops) {
  const fs::path dir = ProbeFolder(kAllOn);
  const auto run = RunProbe(dir, {"init", "init", "log", "done", "done"});
  ASSERT_EQ(run.exit_code, 0) << run.err;

  const std::string log = ReadFileBytes(dir / "logfile.txt");
  EXPECT_TRUE(log.starts_with(std::string(79, '/') + "\n"));
  EXPECT_EQ(Count(log, std::string(79, '/')), 1u);
  EXPECT_NE(log.find("AppPath: " + (dir / "kba_frame_probe").string() + "\n"), std::string::npos);
  EXPECT_NE(log.find("AppVersion&Build: 13.0.1.5\n\n"), std::string::npos);
  EXPECT_NE(log.find("SysPath: /\n"), std::string::npos);
  // The %s must reach the file as those two characters and not be expanded as a format.
  EXPECT_NE(log.find("general 100%s line\n"), std::string::npos);

  size_t at = 0;
  for (const auto& line : kShutdownLines) {
    const size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line;
    // Moving past the match makes the order count: a line that appears only before its predecessor
    // is not found.
    at = found + line.size();
  }
  EXPECT_EQ(Count(log, "Kba::KbaDone - begin"), 1u);
  EXPECT_TRUE(log.ends_with("End of log...\n\n"));
}

TEST(DebugLog, EachRunAppendsItsOwnHeaderAndEnd) {
  const fs::path dir = ProbeFolder(kAllOn);
  ASSERT_EQ(RunProbe(dir, {"init", "done"}).exit_code, 0);
  // This uses the same folder as the first run, so a log that was overwritten would show one
  // header instead of two.
  ASSERT_EQ(RunProbe(dir, {"init", "done"}).exit_code, 0);
  const std::string log = ReadFileBytes(dir / "logfile.txt");
  EXPECT_EQ(Count(log, std::string(79, '/')), 2u);
  EXPECT_EQ(Count(log, "End of log...\n\n"), 2u);
}

TEST(DebugLog, StartUpSwitchOffLeavesOutHeaderAndEnd) {
  // DltGeneral is missing from this ini, and a missing switch counts as off.
  const fs::path dir = ProbeFolder("[DebugLog]\nDltLogEnabled=1\nDltStartUp=0\nDltAppShutdown=1\n");
  ASSERT_EQ(RunProbe(dir, {"init", "log", "done"}).exit_code, 0);
  const std::string log = ReadFileBytes(dir / "logfile.txt");
  EXPECT_TRUE(log.starts_with("Kba::KbaDone - begin\n"));
  EXPECT_EQ(log.find("general"), std::string::npos);  // its type is off
  // The end mark goes with DltStartUp, as the header does, and not with DltAppShutdown, which is
  // on here.
  EXPECT_EQ(log.find("End of log"), std::string::npos);
  EXPECT_EQ(log.find("AppPath"), std::string::npos);
}

TEST(DebugLog, StaysOffWithoutSwitchOrStart) {
  struct Case {
    const char* what;
    const char* ini;
    std::vector<std::string> steps;
  };
  const Case cases[] = {
      {"no logfile.ini", nullptr, {"init", "done"}},
      {"master switch off", "[DebugLog]\nDltLogEnabled=0\nDltStartUp=1\nDltAppShutdown=1\n", {"init", "done"}},
      {"stop without start", kAllOn, {"done"}},
  };
  for (const auto& c : cases) {
    const fs::path dir = ProbeFolder(c.ini);
    ASSERT_EQ(RunProbe(dir, c.steps).exit_code, 0) << c.what;
    EXPECT_FALSE(fs::exists(dir / "logfile.txt")) << c.what;
  }
}

TEST(DebugLog, SkipsOleUninitializeAndItsSleepWhenAsked) {
  StorePreference("KbaTerm_DisableOleUninitialize", 1);
  StorePreference("KbaTerm_SleepBeforeOleUninitialize", 600000);  // a sleep would time the test out
  const fs::path dir = ProbeFolder(kAllOn);
  ASSERT_EQ(RunProbe(dir, {"init", "root", "done"}).exit_code, 0);
  const std::string log = ReadFileBytes(dir / "logfile.txt");
  EXPECT_NE(log.find("Kba::KbaDone - OleUninitialize skipped\n"), std::string::npos);
  EXPECT_EQ(log.find("after OleUninitialize"), std::string::npos);
}

TEST(DebugLog, TerminatesProcessInsideStopWhenAsked) {
  StorePreference("KbaTerm_KbaDoneTerminateProcess", 1);
  const fs::path dir = ProbeFolder(kAllOn);
  // The last init is there to be missed. The probe prints a step's name once the step has
  // returned, so a process that outlived the stop would add "done" and a second "init" to the
  // output.
  const auto run = RunProbe(dir, {"init", "root", "done", "init"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, "init\nroot\n");  // nothing after the stop ran
  // The end mark has to be in the file before the process ends, since nothing can write it
  // afterwards.
  EXPECT_TRUE(ReadFileBytes(dir / "logfile.txt").ends_with("End of log...\n\n"));
}
