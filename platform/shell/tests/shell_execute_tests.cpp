// SPDX-License-Identifier: GPL-3.0-or-later
// Documents and links handed to the desktop's opener: a stand-in opener early in PATH
// records what it was given.
#include "platform/shell/shell_execute.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace {

// The fixture writes a small xdg-open script into a temporary folder, so that ShellExecuteW starts
// it in place of the desktop's own program. The script runs as a separate process and leaves its
// first argument in a file, which Opened waits for and reads back. PATH belongs to the whole
// process, so SetUp saves it and TearDown puts it back for the tests that follow.
class ShellExecuteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = kelvo::test::MakeTempDir("opener");
    record_ = folder_ / "opened.txt";
    const std::filesystem::path opener = folder_ / "xdg-open";
    // The script writes to a .part file and renames it, so the record appears only when complete;
    // Opened waits for mere existence and could otherwise read half of it. The printf format adds
    // no newline to the argument.
    kelvo::test::WriteFileBytes(opener, "#!/bin/sh\nprintf '%s' \"$1\" > \"" + record_.string() + ".part\"\nmv \"" +
                                            record_.string() + ".part\" \"" + record_.string() + "\"\n");
    // Without the execute bit a search through PATH would not start the script.
    chmod(opener.c_str(), 0755);
    // The value is copied because the setenv below may invalidate the pointer from getenv. An
    // unset PATH is kept as empty text.
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (folder_.string() + ":" + saved_path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", saved_path_.c_str(), 1); }

  // What the opener received; empty when it did not run within a generous limit.
  std::string Opened() const {
    // At most 1000 waits of 10 ms, about 10 seconds; the loop ends as soon as the record exists.
    for (int tries = 0; tries < 1000 && !std::filesystem::exists(record_); ++tries) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return std::filesystem::exists(record_) ? kelvo::test::ReadFileBytes(record_) : std::string();
  }

  std::filesystem::path folder_, record_;
  std::string saved_path_;
};

TEST_F(ShellExecuteTest, OpensLinksAndDocumentsWithTheOpener) {
  // The capital in the verb must not matter, and the blank must not split the link into two
  // arguments. The last character arrives as UTF-8, the bytes C3 A9.
  const HINSTANCE result = ShellExecuteW(nullptr, L"Open", L"https://example.org/a b?c=\u00e9", nullptr, nullptr, 1);
  // ShellExecuteW answers a number dressed as a handle: above 32 is success, anything else an
  // error code.
  EXPECT_GT(reinterpret_cast<intptr_t>(result), 32);
  EXPECT_EQ("https://example.org/a b?c=\xc3\xa9", Opened());
}

TEST_F(ShellExecuteTest, OtherVerbsAndParametersHaveNoOpener) {
  EXPECT_EQ(SE_ERR_NOASSOC, reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"print", L"/tmp/x.jpg", nullptr, nullptr, 1)));
  // The start of a known verb is not enough to match it.
  EXPECT_EQ(SE_ERR_NOASSOC, reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, L"op", L"/tmp/x.jpg", nullptr, nullptr, 1)));
  // With no verb given, it is the parameter text that causes the refusal.
  EXPECT_EQ(SE_ERR_NOASSOC, reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, nullptr, L"/tmp/x.jpg", L"-x", nullptr, 1)));
  EXPECT_EQ(2, reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, nullptr, L"", nullptr, nullptr, 1)));
}

TEST_F(ShellExecuteTest, AMissingOpenerIsReported) {
  // PATH is cut down to the test folder alone, so that an opener installed on the machine cannot
  // be found once the script is removed.
  setenv("PATH", folder_.string().c_str(), 1);
  std::filesystem::remove(folder_ / "xdg-open");
  EXPECT_EQ(2, reinterpret_cast<intptr_t>(ShellExecuteW(nullptr, nullptr, L"/tmp/x.jpg", nullptr, nullptr, 1)));
}

}  // namespace
