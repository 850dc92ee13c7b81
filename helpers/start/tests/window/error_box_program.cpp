// SPDX-License-Identifier: GPL-3.0-or-later
// The launcher on a real desktop with no viewer anywhere: its error box, captioned
// "KCDViewer.exe", maps on the X server; it is photographed into
// <build>/screenshots/start_window.png, answered with Return through the X server, and the
// launcher ends with 1 and shows no second box.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

// The X windows captioned exactly "KCDViewer.exe", one id a line.
std::string BoxWindows() { return RunProgram("/usr/bin/xdotool", {"search", "--name", "^KCDViewer\\.exe$"}).out; }

TEST(StartWindow, TheNotFoundBoxShowsOnceAndTheLauncherEndsWithOne) {
  const fs::path disc = kelvo::test::MakeTempDir("start-window");
  const fs::path launcher = disc / "start";
  fs::copy_file(kelvo::test::BinDir() / "start", launcher);
  const pid_t child = kelvo::test::StartTiedProcess({launcher.string()}, {{"QT_QPA_PLATFORM", "xcb"}});
  ASSERT_GT(child, 0);

  std::string window;
  for (int i = 0; i < 600 && window.empty(); ++i) {
    window = BoxWindows();
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_FALSE(window.empty()) << "the error box did not map";
  window = window.substr(0, window.find('\n'));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // let it paint

  const fs::path shots = kelvo::test::BinDir().parent_path() / "screenshots";
  fs::create_directories(shots);
  EXPECT_EQ(RunProgram("/usr/bin/import", {"-window", "root", (shots / "start_window.png").string()}).exit_code, 0);

  EXPECT_EQ(RunProgram("/usr/bin/xdotool", {"windowfocus", "--sync", window}).exit_code, 0);
  EXPECT_EQ(RunProgram("/usr/bin/xdotool", {"key", "Return"}).exit_code, 0);
  EXPECT_EQ(kelvo::test::WaitForProcessExit(child, std::chrono::seconds(30)), 1);
  EXPECT_EQ(BoxWindows(), "");
}

}  // namespace
