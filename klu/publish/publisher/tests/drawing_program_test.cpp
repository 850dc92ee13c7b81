// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing program's lookup over the machine-wide registry of the test's own machine folder:
// the install folder with and without its closing separator, the second key, the first key that
// opens deciding, a folder without the program, and the path cut to the caller's buffer.
#include "klu/publish/publisher/drawing_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win/registry.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Builds a temporary install folder with a small program/KPEN5.EXE, names it in one or both of two
// registry keys and compares the path the lookup finds. The tests share the registry tree, so keys
// are cleared before each setup and again at the end of a test. A key that opens settles the
// search even when it leads to nothing; the second counts only when the first is absent.
constexpr wchar_t kKey[] = L"Software\\KELVO\\Kpen 5";
constexpr wchar_t kOtherKey[] = L"Software\\Wow6432Node\\KELVO\\Kpen 5";

void ClearKeys() {
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\KELVO");
  ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Software\\Wow6432Node");
}

// The key, with the install folder unless it is null.
void MakeKey(const wchar_t* name, const char* folder) {
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExW(HKEY_LOCAL_MACHINE, name, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  // Without a folder the key still exists but has no InstallDir value, which is not the same case
  // as no key. The size passed counts the closing null.
  if (folder) {
    ::RegSetValueExA(key, "InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder),
                     static_cast<DWORD>(std::string(folder).size() + 1));
  }
  ::RegCloseKey(key);
}

std::wstring Found() {
  wchar_t path[1024] = {};
  // The buffer starts zeroed, so a lookup that finds nothing reads as an empty text, and its
  // answer must then be 0.
  const size_t length = FindDrawingProgram(path, 1024);
  EXPECT_EQ(length, std::wstring(path).size());
  return path;
}

TEST(DrawingProgram, FindsTheProgramBelowTheInstallFolderOfTheFirstKeyThatOpens) {
  const fs::path installed = kelvo::test::MakeTempDir("kpen");
  fs::create_directories(installed / "program");
  std::ofstream(installed / "program" / "KPEN5.EXE") << "x";
  const fs::path empty = kelvo::test::MakeTempDir("kpen_empty");
  const std::string folder = installed.string();
  const std::wstring program = kp::Utf8ToWide((installed / "program" / "KPEN5.EXE").string());
  struct Case {
    const char* what;
    const wchar_t* key;
    std::string folder;
    const wchar_t* otherKey;  // made too, with the installed folder
    std::wstring found;
  };
  // In the last case the second key names the real install folder, so an empty result shows that
  // the first key's folder alone was tried.
  const Case cases[] = {
      {"no key", nullptr, "", nullptr, L""},
      {"without the closing slash", kKey, folder, nullptr, program},
      {"with the closing slash", kKey, folder + "/", nullptr, program},
      {"the second key", kOtherKey, folder, nullptr, program},
      {"a folder without the program", kKey, empty.string(), kOtherKey, L""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ClearKeys();
    if (c.key) MakeKey(c.key, c.folder.c_str());
    if (c.otherKey) MakeKey(c.otherKey, folder.c_str());
    EXPECT_EQ(Found(), c.found);
    EXPECT_EQ(IsDrawingProgramAvailable(), !c.found.empty());
  }
  ClearKeys();
  MakeKey(kKey, nullptr);
  MakeKey(kOtherKey, folder.c_str());
  EXPECT_EQ(Found(), L"") << "the first key opens without a folder: the second is not read";
  ClearKeys();
}

TEST(DrawingProgram, CutsThePathToTheBufferAndAnswersItsWholeLength) {
  const fs::path installed = kelvo::test::MakeTempDir("kpen_cut");
  fs::create_directories(installed / "program");
  std::ofstream(installed / "program" / "KPEN5.EXE") << "x";
  ClearKeys();
  MakeKey(kKey, installed.string().c_str());
  const std::wstring program = kp::Utf8ToWide((installed / "program" / "KPEN5.EXE").string());
  wchar_t buffer[8];
  // Only a null written by the call can end this text at the right place: 8 characters leave room
  // for 7 of the path and the null.
  std::fill(std::begin(buffer), std::end(buffer), L'#');
  EXPECT_EQ(FindDrawingProgram(buffer, 8), program.size());
  EXPECT_EQ(std::wstring(buffer), program.substr(0, 7));
  // A null buffer of size 0 asks for the length alone.
  EXPECT_EQ(FindDrawingProgram(nullptr, 0), program.size());
  ClearKeys();
}

}  // namespace
