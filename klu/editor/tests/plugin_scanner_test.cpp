// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in scan's start: nothing without plug-in folders; with them the start time and the
// scan state in the settings, and the scanner found in the program's own folder started. The
// wait for it: the cache loaded once the scan finished, the list kept when the scan was given up.
#include "klu/editor/plugin_scanner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/editor/plugin_cache.h"
#include "platform/win/clock.h"
#include "platform/win/module.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

uint64_t Now() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
}

int Stored(const wchar_t* name) { return KbaLoadRegIntW(L"PlugIns", name, -1, INT32_MIN, INT32_MAX, 0); }

class PluginScanner : public testing::Test {
 protected:
  void SetUp() override {
    KbaInit();
    KbaSetRegRoot("Software\\KelvoPluginScannerTest");
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  void TearDown() override {
    ClearPlugInFiles();
    KbaDone();
  }
};

void StoreStartTime(uint64_t time) {
  KbaSaveRegIntW(L"PlugIns", L"AddonscoutStartTimeH", static_cast<int>(time >> 32), 0);
  KbaSaveRegIntW(L"PlugIns", L"AddonscoutStartTimeL", static_cast<int>(time & 0xFFFFFFFFu), 0);
}

void CacheOneFile(const wchar_t* path) {
  KbaSaveRegIntW(L"PlugIns\\FileCache", L"FilterFileCount", 1, 0);
  KbaSaveRegStringW(L"PlugIns\\FileCache\\FilterPath1", L"Path", path, 0);
}

// Without folders nothing is recorded or started, the list is emptied and there is no scan to
// wait for.
TEST_F(PluginScanner, WithoutPluginFoldersNothingIsRecordedOrStarted) {
  for (const wchar_t* folders : {static_cast<const wchar_t*>(nullptr), L"\0"}) {
    CacheOneFile(L"/plug-ins/old.8bf");
    LoadPlugInCache();
    StartPlugInScan(folders);
    EXPECT_EQ(Stored(L"ScanState"), -1);
    EXPECT_EQ(Stored(L"AddonscoutStartTimeH"), -1);
    EXPECT_TRUE(PlugInFiles().empty());
    EXPECT_EQ(WaitForPlugInScan(), 0);
  }
}

// The state from the settings: finished at 999; otherwise running while the start time is at
// most 3 s away from now, given up beyond, also ahead of the clock.
TEST_F(PluginScanner, TheStateFollowsTheEndMarkAndTheAgeOfTheStartTime) {
  const uint64_t second = 10000000;
  const struct {
    int scanState;
    int64_t age;  // in file time units
    PlugInScanState state;
  } cases[] = {{999, 100 * static_cast<int64_t>(second), kPlugInScanFinished},
               {0, 0, kPlugInScanRunning},
               {0, 2 * static_cast<int64_t>(second), kPlugInScanRunning},
               {0, 5 * static_cast<int64_t>(second), kPlugInScanAbandoned},
               {0, -5 * static_cast<int64_t>(second), kPlugInScanAbandoned}};
  for (const auto& c : cases) {
    KbaSaveRegIntW(L"PlugIns", L"ScanState", c.scanState, 0);
    StoreStartTime(Now() - c.age);
    EXPECT_EQ(GetPlugInScanState(), c.state) << c.scanState << " " << c.age;
  }
}

TEST_F(PluginScanner, TheStartIsRecordedAndTheScannerInTheProgramFolderStarted) {
  wchar_t module[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, module, MAX_PATH), 0u);
  const fs::path scanner = fs::path(kp::WideToUtf8(module)).parent_path() / "Addonscout";
  const fs::path mark = kelvo::test::MakeTempDir("scanner") / "started";
  std::ofstream(scanner) << "#!/bin/sh\n: > '" << mark.string() << "'\n";
  chmod(scanner.c_str(), 0755);

  const uint64_t before = Now();
  StartPlugInScan(L"/plug-ins/one\0/plug-ins/two\0");
  const uint64_t after = Now();
  const uint64_t started = static_cast<uint64_t>(static_cast<uint32_t>(Stored(L"AddonscoutStartTimeH"))) << 32 |
                           static_cast<uint32_t>(Stored(L"AddonscoutStartTimeL"));
  EXPECT_GE(started, before);
  EXPECT_LE(started, after);
  EXPECT_EQ(Stored(L"ScanState"), 0);
  for (int i = 0; i < 200 && !fs::exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(mark)) << "the scanner did not run";

  // The scan finishing while the editor waits: the cache is loaded, and a second wait has
  // nothing to wait for. The start time is made fresh as a live scanner keeps it.
  StoreStartTime(Now());
  std::thread finish([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    CacheOneFile(L"/plug-ins/one/new.8bf");
    KbaSaveRegIntW(L"PlugIns", L"ScanState", 999, 0);
  });
  EXPECT_EQ(WaitForPlugInScan(), 1);
  finish.join();
  ASSERT_EQ(PlugInFiles().size(), 1u);
  EXPECT_EQ(PlugInFiles()[0].path, L"/plug-ins/one/new.8bf");
  EXPECT_EQ(WaitForPlugInScan(), 0);

  // A scan started again whose start time went stale without the end mark: the wait ends at
  // once and the list stays as it was.
  StartPlugInScan(L"/plug-ins/one\0");
  StoreStartTime(Now() - 40000000);
  CacheOneFile(L"/plug-ins/one/half-written.8bf");
  EXPECT_EQ(WaitForPlugInScan(), 0);
  ASSERT_EQ(PlugInFiles().size(), 1u);
  EXPECT_EQ(PlugInFiles()[0].path, L"/plug-ins/one/new.8bf");
  fs::remove(scanner);
}

}  // namespace
