// SPDX-License-Identifier: GPL-3.0-or-later
// The plug-in scan's start: nothing without plug-in folders; with them the start time and the
// scan state in the settings, and the scanner found in "Program32" beside the program's folder
// started.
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
  void TearDown() override { KbaDone(); }
};

TEST_F(PluginScanner, WithoutPluginFoldersNothingIsRecordedOrStarted) {
  for (const wchar_t* folders : {static_cast<const wchar_t*>(nullptr), L"\0"}) {
    StartPluginScanner(folders);
    EXPECT_EQ(Stored(L"ScanState"), -1);
    EXPECT_EQ(Stored(L"AddonscoutStartTimeH"), -1);
  }
}

TEST_F(PluginScanner, TheStartIsRecordedAndTheScannerBesideTheProgramFolderStarted) {
  wchar_t module[MAX_PATH] = {};
  ASSERT_GT(GetModuleFileNameW(nullptr, module, MAX_PATH), 0u);
  const fs::path program32 = fs::path(kp::WideToUtf8(module)).parent_path().parent_path() / "Program32";
  const fs::path mark = kelvo::test::MakeTempDir("scanner") / "started";
  fs::create_directories(program32);
  std::ofstream(program32 / "Addonscout") << "#!/bin/sh\n: > '" << mark.string() << "'\n";
  chmod((program32 / "Addonscout").c_str(), 0755);

  const uint64_t before = Now();
  StartPluginScanner(L"/plug-ins/one\0/plug-ins/two\0");
  const uint64_t after = Now();
  const uint64_t started = static_cast<uint64_t>(static_cast<uint32_t>(Stored(L"AddonscoutStartTimeH"))) << 32 |
                           static_cast<uint32_t>(Stored(L"AddonscoutStartTimeL"));
  EXPECT_GE(started, before);
  EXPECT_LE(started, after);
  EXPECT_EQ(Stored(L"ScanState"), 0);
  for (int i = 0; i < 200 && !fs::exists(mark); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(fs::exists(mark)) << "the scanner did not run";
  fs::remove_all(program32);
}

}  // namespace
