// SPDX-License-Identifier: GPL-3.0-or-later
// The filter host on a real desktop with a filter that asks for a colour: the colour dialog
// maps, opened fully, is photographed into <build>/screenshots/filterhost_colour_window.png and
// confirmed with Return through the X server, and the filter paints the image in the chosen
// black (exit code 0); a second run declined with Escape gives the filter no colour, so it
// fails (exit code 5) and writes no result.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "kba/kim.h"
#include "kba/kim_image_ref.h"
#include "kba/registry.h"
#include "kba/runtime.h"
#include "klu/wizards/plugin_exchange_bitmap.h"
#include "platform/win/text.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using kelvo::test::RunProgram;

constexpr int kSide = 24;

std::string DialogWindow() {
  const std::string found = RunProgram("/usr/bin/xdotool", {"search", "--name", "^Color$"}).out;
  return found.substr(0, found.find('\n'));
}

// Runs the host on the files, answers its colour dialog with `key` (photographing it first when
// `screenshot` is given) and answers the host's exit code.
int RunAnswering(const std::vector<std::string>& args, const char* key, const fs::path& screenshot) {
  const pid_t child = kelvo::test::StartTiedProcess(args, {{"QT_QPA_PLATFORM", "xcb"}});
  std::string window;
  for (int i = 0; i < 600 && window.empty(); ++i) {
    window = DialogWindow();
    if (window.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_FALSE(window.empty()) << "the colour dialog did not map";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  if (!screenshot.empty()) {
    fs::create_directories(screenshot.parent_path());
    EXPECT_EQ(RunProgram("/usr/bin/import", {"-window", "root", screenshot.string()}).exit_code, 0);
  }
  RunProgram("/usr/bin/xdotool", {"windowfocus", "--sync", window});
  RunProgram("/usr/bin/xdotool", {"key", key});
  return kelvo::test::WaitForProcessExit(child, std::chrono::seconds(30));
}

// The library started under the application's settings root. It stops in TearDown, after the
// test's images are given back, also when an assertion ends the test early.
class FilterHostColourWindow : public testing::Test {
 protected:
  void SetUp() override {
    KbaSetRegRoot("Software\\KELVO\\Kelvo Lumiva 13");
    KbaInit();
  }
  void TearDown() override { KbaDone(); }
};

TEST_F(FilterHostColourWindow, TheChosenColourReachesTheFilterAndADeclinedDialogNone) {
  const std::wstring list = kp::Utf8ToWide(KELVO_HOST_PLUGINS) + L'\0' + L'\0';
  KbaSaveRegDNTStringW(L"Preferences\\General", L"8bfPluginPathList", list.c_str(), 0);
  const fs::path dir = kelvo::test::MakeTempDir("filterhost-colour");
  const KimImageRef image(KIMCreateImage(kSide, kSide, 24)), mask(KIMCreateImage(kSide, kSide, 8));
  std::fill_n(KIMGetBits(image.Get()), static_cast<size_t>(KIMGetScanBytes(image.Get())) * kSide, 200);
  std::fill_n(KIMGetBits(mask.Get()), static_cast<size_t>(KIMGetScanBytes(mask.Get())) * kSide, 255);
  for (const auto& [name, picture] : {std::pair{"source", image.Get()}, std::pair{"mask", mask.Get()}}) {
    ASSERT_TRUE(PluginExchangeBitmap::SaveImage(kp::Utf8ToWide((dir / name).string()).c_str(), picture));
  }
  const fs::path result = dir / "result";
  const std::vector<std::string> args = {KELVO_FILTERHOST, std::string("pluginPath:") + KELVO_HOST_PLUGINS + "/host_colour.8bf",
                                         "srcPath:" + (dir / "source").string(), "destPath:" + result.string(),
                                         "maskPath:" + (dir / "mask").string()};

  const fs::path shot = kelvo::test::BinDir().parent_path() / "screenshots" / "filterhost_colour_window.png";
  ASSERT_EQ(RunAnswering(args, "Return", shot), 0);
  const KimImageRef painted(PluginExchangeBitmap::LoadImage(kp::Utf8ToWide(result.string()).c_str()));
  ASSERT_TRUE(painted);
  const uint8_t* bits = KIMGetBits(painted.Get());
  for (int i = 0; i < kSide * 3; ++i) ASSERT_EQ(bits[i], 0) << i;

  fs::remove(result);
  EXPECT_EQ(RunAnswering(args, "Escape", {}), 5);
  EXPECT_FALSE(fs::exists(result));
}

}  // namespace
