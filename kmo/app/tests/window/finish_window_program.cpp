// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's disc build on a real desktop under a window manager (openbox): kmo
// started with a list file of two photos (a stand-in sound program on its search path) goes
// through its pages to the finish page. Its "Save the VIDEO_TS folder" button (Alt+V) opens
// the render window, which Esc cancels: the wizard is back in front, and no folder browser
// follows since nothing was built. Pressed again, the render window builds the disc with its
// progress; the folder browser's OK (Return in its folder field) copies the VIDEO_TS folder
// into the home folder, the box says so, and lsdvd reads the copy as a PAL title of the
// slideshow's 12 s. The screen is photographed on the finish page, during the build, in the
// folder browser and on the box.
#include <QImage>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_region.h"
#include "kmo/app/tests/window/wizard_on_screen.h"
#include "kmo/engine/tests/sound_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"

namespace fs = std::filesystem;

namespace {

using window_program::Child;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Reel";
constexpr char kRender[] = "Building the disc";
constexpr char kBrowser[] = "Browse for Folder";
constexpr auto kPatience = std::chrono::seconds(120);
constexpr auto kSettle = std::chrono::milliseconds(1500);
constexpr unsigned kKeyAlt = 0xFFE9, kKeyEscape = 0xFF1B, kKeyV = 'v';

class FinishRun : public kmo_window::ScreenRun {
 public:
  explicit FinishRun(std::string screenshot)
      : ScreenRun("kmo_finish_window", "kmo-finish", std::move(screenshot), kPatience, kSettle) {}

 private:
  void Steps() override {
    const std::vector<fs::path> photos = {root_ / "lake.jpg", root_ / "hills.jpg"};
    for (const fs::path& photo : photos) {
      Child maker({"convert", "-size", "320x240", "gradient:orange-navy", photo.string()});
      if (maker.ExitCodeWithin(kPatience) != 0) return Fail("ImageMagick wrote no photo");
    }
    const fs::path list = fs::path(std::getenv("TMPDIR")) / "KmoFL7A4.tmp";
    kmo_window::WriteFileList(list, photos);
    kmo_test::InstallSoundProgram(root_ / "tools");
    Child openbox({"openbox", "--sm-disable"});
    if (!openbox.Started()) return Fail("openbox did not start");
    if (!kmo_window::WindowManagerReady(kPatience)) return Fail("the window manager did not take the screen");
    Child kmo({std::string(KELVO_BIN_DIR) + "/kmo", "-filelist:" + list.string()},
              {.environment = {{"PATH", std::getenv("PATH")}}, .folder = root_});
    if (!kmo.Started()) return Fail("kmo did not start");
    if (!FindWizard(kTitle)) return;
    QImage page = SettledWindow();
    for (int k = 0; k < 3 && !page.isNull(); ++k) page = Next(page);
    if (page.isNull()) return Fail("Next did not take the wizard to the finish page");
    PhotographScreen(Screenshot("kmo_finish_window_page.png"), 50, failures_);

    kp::ui::qt_host::FakeKey(kKeyV, kKeyAlt);
    if (!WaitFor(kPatience, [] { return !window_program::WindowWithTitle(kRender).empty(); })) {
      return Fail("Alt+V opened no render window");
    }
    // The render window's Cancel is enabled once the build runs, and an Esc that comes before is
    // refused: Esc is pressed again while the window stays.
    const auto ended = [] {
      kp::ui::qt_host::FakeKey(kKeyEscape);
      return WaitFor(std::chrono::seconds(2), [] { return window_program::WindowWithTitle(kRender).empty(); });
    };
    if (!WaitFor(kPatience, ended)) return Fail("Esc did not end the render window");
    if (WaitFor(std::chrono::seconds(3), [] { return !window_program::WindowWithTitle(kBrowser).empty(); })) {
      return Fail("a cancelled build went on to the folder browser");
    }

    kp::ui::qt_host::FakeKey(kKeyV, kKeyAlt);
    if (!WaitFor(kPatience, [] { return !window_program::WindowWithTitle(kRender).empty(); })) {
      return Fail("Alt+V opened no render window again");
    }
    PhotographScreen(Screenshot("kmo_finish_window_build.png"), 50, failures_);
    if (!CopyVideoFolderHome(Screenshot("kmo_finish_window_browser.png"))) return;
    const fs::path copy = fs::path(std::getenv("HOME")) / "VIDEO_TS";
    if (!fs::exists(copy / "VIDEO_TS.IFO")) Fail("the home folder holds no copied VIDEO_TS folder");
    const std::string lsdvd = window_program::CommandOutput({"lsdvd", "-v", "-Ox", copy.parent_path().string()});
    std::smatch length;
    const bool oneTitle = std::regex_search(lsdvd, length, std::regex("<length>([0-9.]+)</length>")) &&
                          std::abs(std::stod(length[1]) - 12.0) < 0.5 &&
                          lsdvd.find("<format>PAL</format>") != std::string::npos;
    if (!oneTitle) Fail("lsdvd does not read the copy as a PAL title of 12 s: " + lsdvd.substr(0, 600));
    kmo.Stop(std::chrono::seconds(10));
  }
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  return FinishRun(screenshot).Run();
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "kmo_finish_window", Run); }
