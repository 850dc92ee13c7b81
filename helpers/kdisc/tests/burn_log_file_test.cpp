// SPDX-License-Identifier: GPL-3.0-or-later
// The burn log in the private runtime folder: made new and private, refusing planted links and
// folders that are not private.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "helpers/kdisc/burn_log_file.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;

// Points XDG_RUNTIME_DIR at a fresh folder for each test, so the real runtime folder is not
// touched. own_ is the path the log is expected at, with this process's number in its name.
class BurnLogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runtime_ = kelvo::test::MakeTempDir("kdisc_runtime");
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    // Copied before setenv, which may invalidate the pointer getenv returned.
    if (old) saved_ = old;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
    own_ = runtime_ / "kelvo" / ("kdisc_" + std::to_string(getpid()) + ".log");
  }
  void TearDown() override {
    // An empty saved_ stands for a variable that was not set.
    if (saved_.empty()) {
      unsetenv("XDG_RUNTIME_DIR");
    } else {
      setenv("XDG_RUNTIME_DIR", saved_.c_str(), 1);
    }
    fs::remove_all(runtime_);
  }

  fs::path runtime_, own_;
  std::string saved_;
};

TEST_F(BurnLogFileTest, LinesGoIntoANewPrivateFile) {
  {
    // The inner block destroys the log before its file is read back.
    BurnLogFile log;
    ASSERT_TRUE(log.Open());
    EXPECT_EQ(own_.string(), log.Path());
    log.Write("first");
    log.Write("  second");
  }
  EXPECT_EQ("first\n  second\n", kelvo::test::ReadFileBytes(own_));
  // Compared for equality, so a single extra permission bit for the group or others fails the
  // test.
  EXPECT_EQ(fs::perms::owner_read | fs::perms::owner_write, fs::status(own_).permissions());
  EXPECT_EQ(fs::perms::owner_all, fs::status(own_.parent_path()).permissions());
}

TEST_F(BurnLogFileTest, PlantedNamesAreRefused) {
  const fs::path target = runtime_ / "target";
  kelvo::test::WriteFileBytes(target, "keep");
  // The plant functions capture nothing, which lets them convert to plain function pointers; the
  // paths they need come in as arguments.
  const struct {
    const char* what;
    void (*plant)(const fs::path& folder, const fs::path& file, const fs::path& target);
  } cases[] = {
      {"link at the file's name",
       [](const fs::path& folder, const fs::path& file, const fs::path& target) {
         fs::create_directory(folder);
         // Made private explicitly, as the umask affects what create_directory gives. With a
         // proper folder, only the link at the file's name is left as a reason to refuse.
         fs::permissions(folder, fs::perms::owner_all);
         fs::create_symlink(target, file);
       }},
      {"file already there",
       [](const fs::path& folder, const fs::path& file, const fs::path&) {
         fs::create_directory(folder);
         fs::permissions(folder, fs::perms::owner_all);
         kelvo::test::WriteFileBytes(file, "old");
       }},
      {"link as the folder",
       [](const fs::path& folder, const fs::path&, const fs::path& target) {
         const fs::path elsewhere = target.parent_path() / "elsewhere";  // private, but not the folder
         fs::create_directory(elsewhere);
         fs::permissions(elsewhere, fs::perms::owner_all);
         fs::create_directory_symlink(elsewhere, folder);
       }},
      {"folder others can write",
       [](const fs::path& folder, const fs::path&, const fs::path&) {
         fs::create_directory(folder);
         fs::permissions(folder, fs::perms::all);
       }},
  };
  for (const auto& c : cases) {
    // Clears what the case before planted. For a folder that is a link, remove_all removes the
    // link and not what it points to.
    fs::remove_all(own_.parent_path());
    c.plant(own_.parent_path(), own_, target);
    BurnLogFile log;
    EXPECT_FALSE(log.Open()) << c.what;
    // Writing after a failed Open has to be harmless. In the first case a write that followed the
    // link would change "keep" in the target.
    log.Write("line");
    EXPECT_EQ("keep", kelvo::test::ReadFileBytes(target)) << c.what;
  }
}

TEST_F(BurnLogFileTest, NoRuntimeFolderNoLog) {
  // TearDown puts the variable back to its saved value.
  unsetenv("XDG_RUNTIME_DIR");
  BurnLogFile log;
  EXPECT_FALSE(log.Open());
}

}  // namespace
