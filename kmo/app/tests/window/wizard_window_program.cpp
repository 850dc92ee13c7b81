// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker on a real desktop under a window manager (openbox), started as the main
// application starts it: `kmo -filelist:"$TMPDIR/KmoFL..."` with a list file of two photos that
// ImageMagick wrote. The wizard opens on its project page and the list file is gone; a click on
// Next takes the wizard to the pictures page, whose list then shows the two photos. Save and a
// name typed into the save dialog write the project file, which iconv and xmllint read with its
// two pictures; Alt+F4 ends the program with exit code 0. Started again without a list, kmo
// opens that file through Open and the open dialog, and Next shows the same pictures page as
// before. The screen is photographed on each page.
#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_region.h"
#include "kmo/app/tests/window/wizard_on_screen.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"

namespace fs = std::filesystem;

namespace {

using window_program::Child;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Reel";
constexpr auto kPatience = std::chrono::seconds(60);
constexpr auto kSettle = std::chrono::milliseconds(1500);
constexpr unsigned kKeyF4 = 0xFFC1, kKeyAlt = 0xFFE9;
// The middle of the Open and Save buttons, from the frame's lower left corner.
constexpr POINT kOpenFromCorner{55, 25};
constexpr POINT kSaveFromCorner{97, 25};

class WizardRun : public kmo_window::ScreenRun {
 public:
  explicit WizardRun(std::string screenshot)
      : ScreenRun("kmo_wizard_window", "kmo-wizard", std::move(screenshot), kPatience, kSettle) {}

 private:
  void Steps() override {
    const std::vector<fs::path> photos = {root_ / "first photo.jpg", root_ / "second.jpg"};
    for (const fs::path& photo : photos) {
      Child maker({"convert", "-size", "320x240", "gradient:orange-navy", photo.string()});
      if (maker.ExitCodeWithin(kPatience) != 0) return Fail("ImageMagick wrote no photo");
    }
    const fs::path list = fs::path(std::getenv("TMPDIR")) / "KmoFL7A3.tmp";
    kmo_window::WriteFileList(list, photos);
    Child openbox({"openbox", "--sm-disable"});
    if (!openbox.Started()) return Fail("openbox did not start");
    if (!kmo_window::WindowManagerReady(kPatience)) return Fail("the window manager did not take the screen");
    Child kmo({std::string(KELVO_BIN_DIR) + "/kmo", "-filelist:" + list.string()}, {.folder = root_});
    if (!kmo.Started()) return Fail("kmo did not start");
    if (!FindWizard(kTitle)) return;
    if (!WaitFor(kPatience, [&] { return !fs::exists(list); })) Fail("the list file was not deleted");
    const QImage projectPage = SettledWindow();
    if (projectPage.isNull()) return Fail("the project page did not settle");
    PhotographScreen(Screenshot("kmo_wizard_window_project.png"), 50, failures_);
    const QImage picturesPage = Next(projectPage);
    if (picturesPage.isNull()) return Fail("Next did not take the wizard to the pictures page");
    PhotographScreen(screenshot_, 50, failures_);
    const fs::path project = root_ / "trip.kmo";
    if (!ThroughFileDialog(kSaveFromCorner, "Save As", (root_ / "trip").string())) return;
    if (!WaitFor(kPatience, [&] { return PicturesInFile(project) == "2\n"; })) {
      Fail("the saved project does not hold the two pictures: " + PicturesInFile(project));
    }
    Quit(kmo);

    Child again({std::string(KELVO_BIN_DIR) + "/kmo"}, {.folder = root_});
    if (!again.Started()) return Fail("kmo did not start again");
    if (!FindWizard(kTitle)) return;
    const QImage emptyProject = SettledWindow();
    if (emptyProject.isNull()) return Fail("the project page did not settle again");
    if (!ThroughFileDialog(kOpenFromCorner, "Open", project.string())) return;
    const QImage opened = Next(emptyProject);
    if (opened != picturesPage) Fail("the opened project's pictures page differs from the saved one's");
    PhotographScreen(Screenshot("kmo_wizard_window_opened.png"), 50, failures_);
    Quit(again);
  }

  // How many pictures the project file holds, as xmllint counts them in iconv's UTF-8.
  static std::string PicturesInFile(const fs::path& file) {
    return window_program::CommandOutput(
        {"sh", "-c", "iconv -f UTF-16LE -t UTF-8 \"$0\" | xmllint --xpath 'count(//imagefile)' -", file.string()});
  }

  void Quit(Child& kmo) {
    kp::ui::qt_host::FakeKey(kKeyF4, kKeyAlt);
    const int code = kmo.ExitCodeWithin(kPatience);
    if (code != 0) Fail("kmo ended with " + std::to_string(code) + " after Alt+F4");
  }
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  return WizardRun(screenshot).Run();
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "kmo_wizard_window", Run); }
