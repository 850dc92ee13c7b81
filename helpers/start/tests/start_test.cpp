// SPDX-License-Identifier: GPL-3.0-or-later
// The disc launcher copied onto a disc folder of the test's own, with a stand-in viewer that
// writes down how it was started: which place is used, that the arguments pass unchanged,
// that nothing is looked for on the search path, and the exit codes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;
using kelvo::test::RunResult;

// A viewer that writes its own path and then each argument on a line into the record file.
void MakeViewer(const fs::path& at, const fs::path& record) {
  fs::create_directories(at.parent_path());
  kelvo::test::WriteFileBytes(at, "#!/bin/sh\n{ echo \"$0\"; for a in \"$@\"; do echo \"[$a]\"; done; } > '" +
                                      record.string() + ".part' && mv '" + record.string() + ".part' '" +
                                      record.string() + "'\n");
  fs::permissions(at, fs::perms::owner_all);
}

// The record the viewer leaves, once it is there (the launcher does not wait for the viewer).
std::string RecordOf(const fs::path& record) {
  for (int i = 0; i < 200 && !fs::exists(record); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return fs::exists(record) ? kelvo::test::ReadFileBytes(record) : "";
}

class StartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(disc_);
    fs::copy_file(kelvo::test::BinDir() / "start", launcher_);
  }
  // Runs the launcher from the disc's root with no display to show a box on.
  RunResult Launch(const std::vector<std::string>& args, const std::string& path = "/usr/bin:/bin") {
    return RunProgram(launcher_, args, {{"DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}, {"PATH", path}}, disc_);
  }
  fs::path dir_ = kelvo::test::MakeTempDir("start");
  fs::path disc_ = dir_ / "disc";
  fs::path launcher_ = disc_ / "start";
  fs::path record_ = dir_ / "record";
};

TEST_F(StartTest, TheViewerBesideTheLauncherGetsItsArgumentsUnchanged) {
  MakeViewer(disc_ / "KCDViewer", record_);
  struct Case {
    std::vector<std::string> args;
    std::string listed;
  };
  const Case cases[] = {{{}, ""}, {{"a b", "-x", ""}, "[a b]\n[-x]\n[]\n"}, {{"/autorun"}, "[/autorun]\n"}};
  for (const Case& c : cases) {
    fs::remove(record_);
    const RunResult run = Launch(c.args);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(RecordOf(record_), (disc_ / "KCDViewer").string() + "\n" + c.listed);
  }
}

// Without a viewer beside the launcher (or with one that cannot start), the one under
// KCDViewer/Program of the current folder is started.
TEST_F(StartTest, TheViewerUnderTheDiscsProgramFolderIsTheSecondPlace) {
  MakeViewer(disc_ / "KCDViewer" / "Program" / "KCDViewer", record_);
  RunResult run = Launch({"one"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(RecordOf(record_), (disc_ / "KCDViewer" / "Program" / "KCDViewer").string() + "\n[one]\n");
}

TEST_F(StartTest, AViewerOnlyOnTheSearchPathIsNotStarted) {
  const fs::path elsewhere = dir_ / "elsewhere";
  MakeViewer(elsewhere / "KCDViewer", record_);
  const RunResult run = Launch({}, elsewhere.string() + ":/usr/bin:/bin");
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err.rfind("KCDViewer.exe: ", 0), 0u) << run.err;
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_FALSE(fs::exists(record_));
}

}  // namespace
