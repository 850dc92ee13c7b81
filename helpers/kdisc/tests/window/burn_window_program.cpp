// SPDX-License-Identifier: GPL-3.0-or-later
// The burner on a real desktop: kdisc starts on a data project written by the main
// application's writer, finds the stdio drive of the test setting, is told to burn with its
// mnemonic through the X server, is photographed while it writes (kdisc_burning.png: the
// progress and buffer bars) and into <build>/screenshots/kdisc_window.png after the burn, and
// closed with Escape. The disc file is read back by xorriso and isoinfo. A
// project with nothing to burn gives the start-up error box instead, answered with Return.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "klu/utils/burn_project.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

std::string Tool(const std::string& program, const std::vector<std::string>& arguments) {
  const auto result = RunProgram(fs::path("/usr/bin") / program, arguments);
  EXPECT_EQ(0, result.exit_code) << program << ": " << result.err;
  return result.out;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The first X window whose name matches the expression, waited for up to 30 s; empty when none maps.
std::string WaitForWindow(const std::string& name) {
  for (int i = 0; i < 600; ++i) {
    const std::string found = RunProgram("/usr/bin/xdotool", {"search", "--name", name}).out;
    if (!found.empty()) return found.substr(0, found.find('\n'));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return {};
}

fs::path Screenshots() {
  const fs::path shots = kelvo::test::BinDir().parent_path() / "screenshots";
  fs::create_directories(shots);
  return shots;
}

// Waits until the file holds the text `times` times; false when it does not in time.
bool WaitForText(const fs::path& file, const std::string& text, std::chrono::seconds patience, size_t times = 1) {
  const auto until = std::chrono::steady_clock::now() + patience;
  while (std::chrono::steady_clock::now() < until) {
    std::error_code missing;
    if (fs::exists(file, missing) && Count(kelvo::test::ReadFileBytes(file), text) >= times) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

BurnFileEntry Entry(const fs::path& source, const std::wstring& discPath) {
  BurnFileEntry entry{};
  kp::Utf8ToWide(source.string()).copy(entry.szSourcePath, MAX_PATH - 1);
  discPath.copy(entry.szName, MAX_PATH - 1);
  return entry;
}

TEST(KdiscWindow, ADataProjectIsBurntOntoTheStdioDriveAndTheWindowCloses) {
  const fs::path folder = kelvo::test::MakeTempDir("kdisc-window");
  kelvo::test::WriteFileBytes(folder / "a.jpg", std::string(5000, 'a'));
  kelvo::test::WriteFileBytes(folder / "notes.txt", "Sea, sand.\n");
  kelvo::test::WriteFileBytes(folder / "film.mov", std::string(size_t{160} << 20, 'f'));  // a burn that lasts
  BurnDataJob job;
  job.strVolumeLabel = L"HOLIDAY";
  job.entries = {Entry(folder / "a.jpg", L"\\Trip\\a.jpg"), Entry(folder / "notes.txt", L"\\Trip\\Notes\\ \u00E9t\u00E9.txt"),
                 Entry(folder / "film.mov", L"\\Trip\\film.mov")};
  const fs::path project = folder / "project.xml";
  ASSERT_TRUE(WriteBurnProjectFile(kp::Utf8ToWide(project.string()), BuildBurnProjectXml(&job, BurnVideoJob{})));
  const fs::path disc = folder / "disc.iso";

  const pid_t child = kelvo::test::StartTiedProcess({(kelvo::test::BinDir() / "kdisc").string(),
                                                     "filelist:" + project.string()},
                                                    {{"QT_QPA_PLATFORM", "xcb"}, {"KDISC_TEST_DRIVE", disc.string()}});
  ASSERT_GT(child, 0);
  const fs::path log = fs::path(std::getenv("XDG_RUNTIME_DIR")) / "kelvo" / ("kdisc_" + std::to_string(child) + ".log");
  ASSERT_TRUE(WaitForText(log, "Usable for this project: yes", std::chrono::seconds(60)))
      << "the drive's medium was not reported";
  const std::string window = WaitForWindow("^Burn a disc$");
  ASSERT_FALSE(window.empty()) << "the burn dialog did not map";
  EXPECT_EQ(RunProgram("/usr/bin/xdotool", {"windowfocus", "--sync", window}).exit_code, 0);
  EXPECT_EQ(RunProgram("/usr/bin/xdotool", {"key", "alt+b"}).exit_code, 0);
  EXPECT_TRUE(WaitForText(log, "  Writing", std::chrono::seconds(60))) << kelvo::test::ReadFileBytes(log);
  std::this_thread::sleep_for(std::chrono::milliseconds(700));
  EXPECT_EQ(RunProgram("/usr/bin/import", {"-window", "root", (Screenshots() / "kdisc_burning.png").string()}).exit_code,
            0);
  ASSERT_TRUE(WaitForText(log, "The burn is complete.", std::chrono::seconds(60))) << kelvo::test::ReadFileBytes(log);
  // The medium watch reports the written disc after the burn, and the burn can start again.
  ASSERT_TRUE(WaitForText(log, "Usable for this project: yes", std::chrono::seconds(10), 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it paint

  EXPECT_EQ(RunProgram("/usr/bin/import", {"-window", "root", (Screenshots() / "kdisc_window.png").string()}).exit_code,
            0);
  EXPECT_EQ(RunProgram("/usr/bin/xdotool", {"key", "Escape"}).exit_code, 0);
  EXPECT_EQ(kelvo::test::WaitForProcessExit(child, std::chrono::seconds(30)), 0);

  const std::string listing = Tool("xorriso", {"-indev", disc.string(), "-find", "/", "-exec", "lsdl"});
  EXPECT_NE(std::string::npos, listing.find("5000 ")) << listing;
  EXPECT_NE(std::string::npos, listing.find("'/Trip/a.jpg'")) << listing;
  EXPECT_NE(std::string::npos, listing.find("'/Trip/Notes/ \u00E9t\u00E9.txt'")) << listing;
  const std::string volume = Tool("isoinfo", {"-d", "-i", disc.string()});
  EXPECT_NE(std::string::npos, volume.find("Volume id: HOLIDAY")) << volume;
  EXPECT_NE(std::string::npos, volume.find("Application id: KLU13")) << volume;
  const fs::path extracted = folder / "out.txt";
  Tool("xorriso", {"-osirrox", "on", "-indev", disc.string(), "-extract", "/Trip/Notes/ \u00E9t\u00E9.txt",
                   extracted.string()});
  EXPECT_EQ("Sea, sand.\n", kelvo::test::ReadFileBytes(extracted));
  fs::remove_all(folder);
}

TEST(KdiscWindow, AProjectWithNothingToBurnGivesTheStartErrorAndNoDialog) {
  const fs::path folder = kelvo::test::MakeTempDir("kdisc-start-error");
  BurnDataJob job;
  job.entries = {Entry("*", L"\\placeholder.jpg")};
  const fs::path project = folder / "project.xml";
  ASSERT_TRUE(WriteBurnProjectFile(kp::Utf8ToWide(project.string()), BuildBurnProjectXml(&job, BurnVideoJob{})));
  const pid_t child = kelvo::test::StartTiedProcess({(kelvo::test::BinDir() / "kdisc").string(),
                                                     "FILELIST:" + project.string()},
                                                    {{"QT_QPA_PLATFORM", "xcb"}});
  ASSERT_GT(child, 0);
  const std::string box = WaitForWindow("^Vypalov.*CD/DVD$");
  ASSERT_FALSE(box.empty()) << "the error box did not map";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it paint
  EXPECT_EQ(RunProgram("/usr/bin/import", {"-window", "root", (Screenshots() / "kdisc_start_error.png").string()})
                .exit_code,
            0);
  EXPECT_EQ("", RunProgram("/usr/bin/xdotool", {"search", "--name", "^Burn a disc$"}).out);
  EXPECT_EQ(RunProgram("/usr/bin/xdotool", {"windowfocus", "--sync", box}).exit_code, 0);
  EXPECT_EQ(RunProgram("/usr/bin/xdotool", {"key", "Return"}).exit_code, 0);
  EXPECT_EQ(kelvo::test::WaitForProcessExit(child, std::chrono::seconds(30)), 0);
  fs::remove_all(folder);
}

}  // namespace
