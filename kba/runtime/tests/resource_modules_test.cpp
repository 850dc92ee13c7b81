// SPDX-License-Identifier: GPL-3.0-or-later
// The loader looks beside its base module, so each case lays out a folder with the probe
// (whose own file is the base module), guide files, modules and a setup program, and
// runs the probe there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/registry.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;
using kelvo::test::ReadFileBytes;
using kelvo::test::WriteFileBytes;

namespace {

// A parent process sees only the low eight bits of an exit status, so -1 arrives as 255.
constexpr int kExitAfterErrorBox = 255;  // the loader ends the process with -1

// Each case lays out dir_ with the Add helpers, may store a language in the registry, and then
// runs the probe as a child process. The child is needed because several cases expect the loader
// to end its process, which would otherwise take the test program down; its exit code, output and
// error text are what the cases check.
class ResourceModules : public testing::Test {
 protected:
  // Also called by hand within a test to move on to a new folder. copy_file throws when the target
  // exists, so each call relies on MakeTempDir returning a folder without a probe in it.
  void SetUp() override {
    dir_ = kelvo::test::MakeTempDir("resources");
    fs::copy_file(kelvo::test::TestBinDir() / "kba_res_probe", dir_ / "kba_res_probe");
  }

  // Every module is the same built file under another name, so only the file name in the probe's
  // output tells which one was chosen.
  void AddModule(const std::string& name) { fs::copy_file(kelvo::test::BinDir() / "KBARes.res", dir_ / name); }

  // The second line is there so that a reader that runs past the first line end would get a wrong
  // value name.
  void AddGuide(const std::string& first_line) { WriteFileBytes(dir_ / "suite.lng", first_line + "\r\nmore\r\n"); }

  // A setup program that only records that it ran.
  void AddSetupProgram() {
    // Each run appends its first argument as one line, so the file shows both how often the
    // program ran and with what. The path comes from $0 and does not depend on the working
    // directory.
    WriteFileBytes(dir_ / "idiomat", "#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/setup-ran.txt\"\n");
    // A newly written file has no execute permission, and without it the program could not be
    // started.
    chmod((dir_ / "idiomat").c_str(), 0755);
  }

  // The value name has to equal the guide's first line for the loader to find the language. The
  // ASSERT macros need a void function, and a failure leaves only this helper, not the calling
  // test.
  static void SetLanguage(const char* value_name, const char* language) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "SOFTWARE\\KELVO\\Language", 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The stored size counts the terminator: "en" takes 3 bytes.
    ASSERT_EQ(RegSetValueExA(key, value_name, 0, REG_SZ, reinterpret_cast<const BYTE*>(language),
                             static_cast<DWORD>(std::strlen(language) + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
  }

  kelvo::test::RunResult RunProbe(const std::vector<std::string>& arguments = {}) {
    return kelvo::test::RunProgram(dir_ / "kba_res_probe", arguments);
  }

  std::string Loaded(const std::string& name) { return "loaded " + (dir_ / name).string() + "\n"; }

  // An empty result means that the setup program never ran.
  std::string SetupRuns() {
    return fs::exists(dir_ / "setup-ran.txt") ? ReadFileBytes(dir_ / "setup-ran.txt") : std::string();
  }

  fs::path dir_;
};

}  // namespace

TEST_F(ResourceModules, EndsProcessWhenNeitherGuideNorDefaultModuleExists) {
  const auto run = RunProbe();
  EXPECT_EQ(run.exit_code, kExitAfterErrorBox);
  EXPECT_NE(run.err.find("GuideFile and DefaultResources(.dll) are missing!\nCurrent module:" +
                         (dir_ / "kba_res_probe").string()),
            std::string::npos);
  EXPECT_NE(run.err.find("\nBasePath extract from HINSTANCE = "), std::string::npos);
}

// The setup program and the language "en" are laid out only to show that they play no part:
// without a guide the default module is taken directly.
TEST_F(ResourceModules, LoadsDefaultModuleWithoutGuide) {
  AddModule("KBARes.res");
  AddSetupProgram();
  SetLanguage("LanguageValue", "en");
  const auto run = RunProbe();
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, Loaded("KBARes.res"));
  EXPECT_EQ(SetupRuns(), "");
}

// The wanted module is found at once, so the setup program must stay unused although it is
// present.
TEST_F(ResourceModules, LoadsModuleOfLanguageNamedByGuide) {
  AddGuide("LanguageValue");
  AddModule("KBARes.en");
  AddSetupProgram();
  SetLanguage("LanguageValue", "en");
  const auto run = RunProbe();
  EXPECT_EQ(run.out, Loaded("KBARes.en")) << run.err;
  EXPECT_EQ(SetupRuns(), "");
}

TEST_F(ResourceModules, GuideLineEndsBeforeByteAboveAscii) {
  // The two bytes are a UTF-8 "é". The name has to stop before them, leaving "LanguageValue", the
  // value that is set below.
  AddGuide("LanguageValue\xC3\xA9tail");
  AddModule("KBARes.en");
  SetLanguage("LanguageValue", "en");
  EXPECT_EQ(RunProbe().out, Loaded("KBARes.en"));
}

TEST_F(ResourceModules, ShortGuideRunsSetupOnceThenTakesAnyModule) {
  AddGuide("ShortName");  // 9 characters name no language
  AddModule("KBARes.de");
  AddSetupProgram();
  // The value exists under the short name, so a loader that accepted the name would look for "en"
  // instead of running the setup program.
  SetLanguage("ShortName", "en");
  const auto run = RunProbe();
  EXPECT_EQ(run.out, Loaded("KBARes.de")) << run.err;
  EXPECT_EQ(SetupRuns(), "/silent\n");
}

// KBARes.de could be loaded, but the failed start ends the process before the loader falls back to
// whatever module it finds.
TEST_F(ResourceModules, EndsProcessWhenSetupProgramCannotStart) {
  AddGuide("LanguageValue");
  AddModule("KBARes.de");
  const auto run = RunProbe();
  EXPECT_EQ(run.exit_code, kExitAfterErrorBox);
  EXPECT_NE(run.err.find("Failed to start language setting application!"), std::string::npos);
}

TEST_F(ResourceModules, EndsProcessWhenNoModuleLoads) {
  AddGuide("LanguageValue");
  AddSetupProgram();
  // The only candidate left after the setup run cannot be loaded, which leads to the general
  // message without a file name.
  WriteFileBytes(dir_ / "KBARes.xx", "not a module");
  const auto run = RunProbe();
  EXPECT_EQ(run.exit_code, kExitAfterErrorBox);
  EXPECT_NE(run.err.find("Failed to load resources!"), std::string::npos);
}

TEST_F(ResourceModules, EndsProcessWhenModuleIsNotLoadable) {
  // With no guide the default module is the one choice, so here the message names the file.
  WriteFileBytes(dir_ / "KBARes.res", "not a module");
  const auto run = RunProbe();
  EXPECT_EQ(run.exit_code, kExitAfterErrorBox);
  EXPECT_NE(run.err.find("Failed to load resource file: " + (dir_ / "KBARes.res").string()), std::string::npos);
}

// Library functions look the module up without an error box, a setup run or the end of the
// process: whatever is missing, they answer that there is none and the program goes on.
TEST_F(ResourceModules, TheQuietLookupAnswersNoneWhereTheLoaderWouldEndTheProcess) {
  struct Case {
    const char* name;
    std::function<void()> layout;
  };
  const Case cases[] = {
      {"neither guide nor default module", [] {}},
      {"a default module that does not load", [this] { WriteFileBytes(dir_ / "KBARes.res", "not a module"); }},
      {"a guide and no module",
       [this] {
         AddGuide("LanguageValue");
         AddSetupProgram();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new folder for every case keeps the layouts apart; otherwise the KBARes.res of the second
    // case would still lie beside the guide of the third.
    SetUp();
    c.layout();
    const auto run = RunProbe({"--find"});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.out, "none\n");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(SetupRuns(), "");
  }
  // The counterpart with a loadable module shows that "none" above is not simply the answer to
  // every lookup.
  SetUp();
  AddModule("KBARes.res");
  EXPECT_EQ(RunProbe({"--find"}).out, Loaded("KBARes.res"));
}

// A develop summary without the program's resource module is empty, and the program goes on.
TEST_F(ResourceModules, ADevelopSummaryWithoutTheModuleIsEmpty) {
  const auto run = RunProbe({"--summary"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "summary 0\n");
}
