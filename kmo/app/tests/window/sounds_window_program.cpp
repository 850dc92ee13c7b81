// SPDX-License-Identifier: GPL-3.0-or-later
// The slideshow maker's sounds page on a real desktop under a window manager (openbox): kmo
// starts with a list file of two photos, two clicks on Next reach the sounds page, and its Add
// button opens the open dialog, in which the path of a 45-second WAV file that sox wrote is
// typed. The page then lists the sound, and the project saved through Save holds it with the
// length the suite's sound program measured, as xmllint reads it. The screen is photographed
// on the sounds page with its sound.
#include <QImage>
#include <chrono>
#include <filesystem>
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
// The middle of the Save button and of the sounds page's Add button, from the frame's lower
// left corner.
constexpr POINT kSaveFromCorner{97, 25};
constexpr POINT kAddFromCorner{70, 67};

class SoundsRun : public kmo_window::ScreenRun {
 public:
  explicit SoundsRun(std::string screenshot)
      : ScreenRun("kmo_sounds_window", "kmo-sounds", std::move(screenshot), kPatience, kSettle) {}

 private:
  void Steps() override {
    const std::vector<fs::path> photos = {root_ / "first.jpg", root_ / "second.jpg"};
    for (const fs::path& photo : photos) {
      Child maker({"convert", "-size", "320x240", "gradient:orange-navy", photo.string()});
      if (maker.ExitCodeWithin(kPatience) != 0) return Fail("ImageMagick wrote no photo");
    }
    const fs::path sound = root_ / "tide.wav";
    Child sox({"sox", "-n", "-r", "8000", "-c", "1", sound.string(), "synth", "45", "sine", "440"});
    if (sox.ExitCodeWithin(kPatience) != 0) return Fail("sox wrote no sound");
    const fs::path list = fs::path(std::getenv("TMPDIR")) / "KmoFL5B1.tmp";
    kmo_window::WriteFileList(list, photos);
    Child openbox({"openbox", "--sm-disable"});
    if (!openbox.Started()) return Fail("openbox did not start");
    if (!kmo_window::WindowManagerReady(kPatience)) return Fail("the window manager did not take the screen");
    Child kmo({std::string(KELVO_BIN_DIR) + "/kmo", "-filelist:" + list.string()}, {.folder = root_});
    if (!kmo.Started()) return Fail("kmo did not start");
    if (!FindWizard(kTitle)) return;
    const QImage projectPage = SettledWindow();
    if (projectPage.isNull()) return Fail("the project page did not settle");
    const QImage picturesPage = Next(projectPage);
    if (picturesPage.isNull()) return Fail("Next did not take the wizard to the pictures page");
    const QImage soundsPage = Next(picturesPage);
    if (soundsPage.isNull()) return Fail("Next did not take the wizard to the sounds page");
    PhotographScreen(Screenshot("kmo_sounds_window_empty.png"), 50, failures_);
    if (!ThroughFileDialog(kAddFromCorner, "Open", sound.string())) return;
    const QImage withSound = window_program::SettledRegion(
        kPatience, kSettle, [&] { return GrabWindow(); }, [&](const QImage& now) { return now != soundsPage; });
    if (withSound.isNull()) Fail("the sounds page did not change after the sound was added");
    PhotographScreen(screenshot_, 50, failures_);
    const fs::path project = root_ / "trip.kmo";
    if (!ThroughFileDialog(kSaveFromCorner, "Save As", (root_ / "trip").string())) return;
    if (!WaitFor(kPatience, [&] { return SoundLengths(project) == "45.0000\n"; })) {
      Fail("the saved project does not hold the 45-second sound: " + SoundLengths(project));
    }
    kp::ui::qt_host::FakeKey(kKeyF4, kKeyAlt);
    const int code = kmo.ExitCodeWithin(kPatience);
    if (code != 0) Fail("kmo ended with " + std::to_string(code) + " after Alt+F4");
  }

  // The sounds' lengths in the project file, as xmllint reads them from iconv's UTF-8.
  static std::string SoundLengths(const fs::path& file) {
    return window_program::CommandOutput({"sh", "-c",
                                          "iconv -f UTF-16LE -t UTF-8 \"$0\" | xmllint --xpath "
                                          "'string(//soundfile/@dSoundLength)' -",
                                          file.string()});
  }
};

int Run(const std::string& screenshot) {
  const kp::ui::qt_host::Scope host;
  return SoundsRun(screenshot).Run();
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "kmo_sounds_window", Run); }
