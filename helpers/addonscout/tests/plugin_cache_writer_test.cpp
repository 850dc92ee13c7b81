// SPDX-License-Identifier: GPL-3.0-or-later
// The scanner program over real plug-in folders: the cache it leaves in the settings, read back
// value by value, and its end mark.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "kba/registry.h"
#include "kba/runtime.h"
#include "platform/win/clock.h"
#include "platform/win/process.h"
#include "platform/win/sync.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr wchar_t kCache[] = L"PlugIns\\FileCache";

int Int(const std::wstring& key, const wchar_t* name) {
  return KbaLoadRegIntW(key.c_str(), name, -1, INT32_MIN, INT32_MAX, 0);
}

std::string Text(const std::wstring& key, const std::wstring& name) {
  std::unique_ptr<wchar_t[]> text(KbaLoadRegStringW(key.c_str(), name.c_str(), L"", 0));
  return kp::WideToUtf8(text.get());
}

uint64_t Halves(const std::wstring& key, const wchar_t* high, const wchar_t* low) {
  return static_cast<uint64_t>(static_cast<uint32_t>(Int(key, high))) << 32 | static_cast<uint32_t>(Int(key, low));
}

uint64_t Now() {
  FILETIME now{};
  GetSystemTimeAsFileTime(&now);
  return static_cast<uint64_t>(now.dwHighDateTime) << 32 | now.dwLowDateTime;
}

void SetFolders(const std::vector<fs::path>& folders) {
  std::wstring list;
  for (const fs::path& folder : folders) list += kp::Utf8ToWide(folder.string()) + L'\0';
  list += L'\0';
  KbaSaveRegDNTStringW(L"Preferences\\General", L"8bfPluginPathList", folders.empty() ? nullptr : list.c_str(), 0);
}

// Runs the scanner to its end; its exit code.
DWORD RunScanner() {
  PROCESS_INFORMATION process{};
  if (!kp::CreateProcessFromArguments({KELVO_ADDONSCOUT}, &process)) return 0xFFFFFFFF;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0xFFFFFFFF;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

class Addonscout : public testing::Test {
 protected:
  // The scanner works under the main application's root; the test's settings hive is its own.
  void SetUp() override {
    KbaSetRegRoot("Software\\KELVO\\Kelvo Lumiva 13");
    KbaInit();
    KbaDeleteRegKeyW(nullptr, nullptr);
  }
  void TearDown() override { KbaDone(); }
};

// One plug-in file in a subfolder; a copy in a hidden folder and a text file are not plug-ins;
// an entry left by an earlier scan is gone.
TEST_F(Addonscout, WritesEveryFilterOfTheFilesFoundAndEndsWithTheFinishedState) {
  const fs::path root = kelvo::test::MakeTempDir("scan_folders");
  fs::create_directories(root / "sub");
  fs::create_directories(root / ".hidden");
  const fs::path plugin = root / "sub" / "test_filters.8bf";
  fs::copy_file(KELVO_TEST_FILTERS, plugin);
  fs::copy_file(KELVO_TEST_FILTERS, root / ".hidden" / "test_filters.8bf");
  std::ofstream(root / "notes.txt") << "not a plug-in";
  SetFolders({root});
  KbaSaveRegStringW(L"PlugIns\\FileCache\\FilterPath2", L"Path", L"/gone.8bf", 0);

  const uint64_t before = Now();
  ASSERT_EQ(RunScanner(), 0u);

  EXPECT_EQ(Int(L"PlugIns", L"ScanState"), 999);
  EXPECT_GE(Halves(L"PlugIns", L"AddonscoutStartTimeH", L"AddonscoutStartTimeL"), before);
  ASSERT_EQ(Int(kCache, L"FilterFileCount"), 1);
  const std::wstring entry = std::wstring(kCache) + L"\\FilterPath1";
  EXPECT_EQ(Text(entry, L"Path"), plugin.string());
  EXPECT_EQ(Int(entry, L"FileSize"), static_cast<int>(fs::file_size(plugin)));
  struct stat facts{};
  ASSERT_EQ(stat(plugin.c_str(), &facts), 0);
  const uint64_t changed = (static_cast<uint64_t>(facts.st_mtim.tv_sec) + 11644473600ULL) * 10000000ULL +
                           static_cast<uint64_t>(facts.st_mtim.tv_nsec) / 100;
  EXPECT_EQ(Halves(entry, L"FileTimeH", L"FileTimeL"), changed);
  EXPECT_EQ(KbaLoadRegBOOLW(entry.c_str(), L"LoadResult", 0, 0), 1);
  const std::vector<std::string> names = {"Invert", "Tiles",   "Cancel",   "Refuse",  "Throws", "Escape",
                                          "Unnamed", "Services", "Sampled", "Mask", "Display"};
  ASSERT_EQ(Int(entry, L"FilterCount"), static_cast<int>(names.size()));
  for (size_t j = 0; j < names.size(); ++j) {
    const std::wstring number = std::to_wstring(j + 1);
    EXPECT_EQ(Text(entry, L"FilterCategory" + number), "Kelvo tests") << j;
    EXPECT_EQ(Text(entry, L"FilterName" + number), names[j]) << j;
  }
  EXPECT_EQ(Text(std::wstring(kCache) + L"\\FilterPath2", L"Path"), "");
}

// Without folders, or with a folder that is missing, the cache is empty and the scan finishes.
TEST_F(Addonscout, AnEmptyOrMissingFolderListGivesAnEmptyCache) {
  for (const std::vector<fs::path>& folders : {std::vector<fs::path>{}, std::vector<fs::path>{"/no/such/folder"}}) {
    KbaSaveRegIntW(kCache, L"FilterFileCount", 5, 0);
    KbaSaveRegIntW(L"PlugIns", L"ScanState", 0, 0);
    SetFolders(folders);
    ASSERT_EQ(RunScanner(), 0u);
    EXPECT_EQ(Int(L"PlugIns", L"ScanState"), 999);
    EXPECT_EQ(Int(kCache, L"FilterFileCount"), 0);
  }
}

}  // namespace
