// SPDX-License-Identifier: GPL-3.0-or-later
// The photos handed to a stand-in slideshow program in this test program's own folder (a
// folder of its own, so that no other test finds it), which records its arguments and keeps a
// copy of the list it is given; iconv reads the list back. Without the program the start is
// reported and no list file stays.
#include "klu/acquire/slideshow_hand_over.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "klu/utils/path_helpers.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The temporary folder's list files.
int ListFiles(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) count += entry.path().filename().string().rfind("KmoFL", 0) == 0;
  return count;
}

class SlideshowHandOver : public testing::Test {
 protected:
  void SetUp() override {
    programs_ = kp::WideToUtf8(ProgramFolderPath());
    temp_ = getenv("TMPDIR");
    setenv("KELVO_KMO_RECORD", record_.c_str(), 1);
  }
  void TearDown() override { fs::remove(programs_ / "kmo"); }

  void MakeStandIn() const {
    std::ofstream(programs_ / "kmo") << "#!/bin/sh\nlist=\"${1#-filelist:}\"\ncp \"$list\" \"$KELVO_KMO_RECORD.list\"\n"
                                        "rm \"$list\"\nprintf '%s\\n' \"$#\" \"$@\" > \"$KELVO_KMO_RECORD.tmp\"\n"
                                        "mv \"$KELVO_KMO_RECORD.tmp\" \"$KELVO_KMO_RECORD\"\n";
    chmod((programs_ / "kmo").c_str(), 0755);
  }
  // Waits up to a minute for the stand-in's record.
  bool WaitForRecord() const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!fs::exists(record_) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return fs::exists(record_);
  }

  fs::path programs_, temp_;
  const fs::path folder_ = kelvo::test::MakeTempDir("slideshow-hand-over");
  const fs::path record_ = folder_ / "arguments";
};

TEST_F(SlideshowHandOver, TheProgramGetsTheListFileOfEveryPathAsItStands) {
  MakeStandIn();
  const std::vector<std::wstring> photos = {L"/photos/Ålesund 1.jpg", L"/photos/\U0001F600 smile.png"};
  ASSERT_EQ(StartVideoSlideshow(photos), 0u);
  ASSERT_TRUE(WaitForRecord());
  const std::string arguments = ReadAll(record_);
  EXPECT_EQ(arguments.substr(0, 2), "1\n") << "one argument: " << arguments;
  EXPECT_EQ(arguments.find("-filelist:" + temp_.string() + "/KmoFL"), 2u) << arguments;
  const auto decoded = kelvo::test::RunProgram("/usr/bin/iconv", {"-f", "UTF-16LE", "-t", "UTF-8", record_.string() + ".list"});
  ASSERT_EQ(decoded.exit_code, 0) << decoded.err;
  EXPECT_EQ(decoded.out, std::string("/photos/Ålesund 1.jpg\0/photos/\U0001F600 smile.png\0\0", 47));
}

TEST_F(SlideshowHandOver, AnEmptyListIsTwoZeroBytes) {
  EXPECT_EQ(SlideshowListBytes({}), std::string(2, '\0'));
}

TEST_F(SlideshowHandOver, AMissingProgramIsReportedAndLeavesNoList) {
  const int before = ListFiles(temp_);
  EXPECT_EQ(StartVideoSlideshow({L"/photos/a.jpg"}), kSlideshowStartFailedText);
  EXPECT_EQ(ListFiles(temp_), before);
}

TEST_F(SlideshowHandOver, AListThatCannotBeWrittenIsReportedAndNothingStarts) {
  MakeStandIn();
  const std::string saved = temp_.string();
  setenv("TMPDIR", (folder_ / "no-such-folder").c_str(), 1);
  EXPECT_EQ(StartVideoSlideshow({L"/photos/a.jpg"}), kSlideshowListFailedText);
  setenv("TMPDIR", saved.c_str(), 1);
  EXPECT_FALSE(fs::exists(record_)) << "the program is not started without its list";
}

}  // namespace
