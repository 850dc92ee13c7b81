// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's display checks on a real desktop: "klu /e" with a camera photo; through the X
// server (xdotool) Ctrl+Shift+H opens the advanced histogram over the photo, which is
// photographed and closed with Escape, and Shift+O turns the blow-out display on, which changes
// the view's pixels (the photo's highlights and shadows are marked), and off again, which brings
// them back. From the main menu (Alt+S) the monitor calibration picture and the filter preset
// manager open and are photographed and closed with Escape. The program runs with user folders
// of its own.
#include <QImage>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/browser/communication_window.h"
#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
using std::chrono::seconds;
using namespace editor_screen;
using window_program::Child;
using window_program::WaitFor;

constexpr int kMinColours = 64;

// Each step builds on the state the one before left on the screen, so the first that fails is
// reported and ends the sequence: further keys would go to the wrong window.
void Steps(const std::string& screenshot, const fs::path& files, std::vector<std::string>& failures) {
  // One working picture, written over by each new grab; the pictures to keep get names of their
  // own in the same folder.
  const std::string shot = fs::path(screenshot).replace_filename("editor_checks_step.png").string();
  std::error_code ignored;
  fs::create_directories(fs::path(shot).parent_path(), ignored);
  kp::ui::qt_host::GrabScreenPng(shot);
  // This first grab only tells the size of the screen, so that the wait below can cover all of it.
  const QImage blank(QString::fromStdString(shot));
  if (!screen_area::Drawn(shot, RECT{0, 0, blank.width(), blank.height()}, kMinColours, kPatience)) {
    failures.push_back("the photo was not drawn");
    return;
  }
  const QImage first(QString::fromStdString(shot));
  // Samples the colour around the photo near the right edge, below the middle: on a 1280 by 800
  // screen at 1220, 640. The search for the photo's box is given this colour as background, so the
  // point must lie outside the photo.
  const QRgb background = first.pixel(first.width() - 60, first.height() * 3 / 4 + 40);
  Box box;
  // At 100 % one photo pixel takes one screen pixel, so the box must be exactly as wide as the
  // photo.
  if (!BoxBecomes(shot, background, [](const Box& b) { return b.Width() == kPhotoWidth; }, box)) {
    failures.push_back("the photo is not shown at 100 %: its box is " + BoxText(box));
    return;
  }
  const auto histogramShown = [&] { return WindowShown("Histogram", files); };
  // Waits for the window to be active and not merely shown, because the Escape that follows goes
  // to the active window.
  if (!Keys({"ctrl+shift+h"}, files) || !WaitFor(kPatience, [&] { return WindowActive("Histogram", files); })) {
    failures.push_back("Ctrl+Shift+H did not open the advanced histogram");
    return;
  }
  PhotographScreen(screenshot, kMinColours, failures);
  if (!Keys({"Escape"}, files) || !WaitFor(kPatience, [&] { return !histogramShown(); })) {
    failures.push_back("Escape did not close the advanced histogram");
    return;
  }

  // Only the photo's own area is compared from here on, so changes elsewhere on the screen don't
  // count.
  const RECT photo{box.left, box.top, box.right, box.bottom};
  const std::string plain = fs::path(screenshot).replace_filename("editor_checks_plain.png").string();
  PhotographScreen(plain, kMinColours, failures);
  // Taken after the histogram has closed, as it would otherwise cover part of the photo.
  const QImage before = screen_area::Of(plain, photo);
  if (!Keys({"shift+o"}, files) || !screen_area::Changes(shot, photo, before, kPatience)) {
    failures.push_back("Shift+O did not mark the photo's clipped parts");
    return;
  }
  PhotographScreen(fs::path(screenshot).replace_filename("editor_checks_blowout.png").string(), 2, failures);
  // The second press must bring back every pixel of the area. Each try grabs the screen anew,
  // since the display may take a moment to change.
  if (!Keys({"shift+o"}, files) ||
      !WaitFor(kPatience, [&] {
        kp::ui::qt_host::GrabScreenPng(shot);
        return screen_area::Of(shot, photo) == before;
      })) {
    failures.push_back("Shift+O again did not bring the photo back");
    return;
  }
  // The letter is the key pressed in the main menu after Alt+S, and the title is how the opened
  // window is recognised.
  const struct {
    const char* key;
    const char* title;
    const char* photograph;
  } dialogs[] = {{"l", "Monitor Calibration", "editor_checks_calibration.png"},
                 {"m", "Filter Preset Manager", "editor_checks_presets.png"}};
  for (const auto& dialog : dialogs) {
    const auto shown = [&] { return WindowShown(dialog.title, files); };
    // The conditions run from left to right and stop at the first failure, so the letter is sent
    // only after Alt+S was pressed.
    if (!Keys({"alt+s"}, files) || !Keys({dialog.key}, files) ||
        !WaitFor(kPatience, [&] { return WindowActive(dialog.title, files); })) {
      failures.push_back(std::string("the main menu did not open ") + dialog.title);
      return;
    }
    PhotographScreen(fs::path(screenshot).replace_filename(dialog.photograph).string(), 2, failures);
    if (!Keys({"Escape"}, files) || !WaitFor(kPatience, [&] { return !shown(); })) {
      failures.push_back(std::string("Escape did not close ") + dialog.title);
      return;
    }
  }
}

// Prepares folders, photo, window manager and desktop connection, runs the editor through Steps
// and takes everything down again. The failures are returned as texts for Main to report.
std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-editor-checks");
  if (root.empty()) return {"no scratch folder"};
  const fs::path files = root / "files";
  fs::create_directories(files);
  std::vector<std::string> failures;
  if (!MakeCameraPhoto(files, "coffee")) return {"ImageMagick, exiftool or djpeg did not make the photo"};
  const std::string klu = (fs::path(KELVO_BIN_DIR) / "klu").string();
  // The window manager starts before the editor and is stopped after it, because the steps ask
  // which window is active.
  Child manager({"openbox"}, {.folder = root});
  const kp::ui::qt_host::Scope desktop;
  {
    Child editor({klu, "/e", (files / "coffee.jpg").string()}, {.folder = files});
    // Waits up to two minutes for the communication window, the sign that the program is up;
    // without it no keys are sent.
    if (!WaitFor(seconds(120), [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; })) {
      failures.push_back("the program's communication window was not found");
    } else {
      Steps(screenshot, files, failures);
    }
    // An editor that doesn't end within ten seconds is only noted on stderr and doesn't count as a
    // failure.
    if (!editor.Stop(seconds(10))) std::fprintf(stderr, "editor_checks_window: the program did not end\n");
  }
  manager.Stop(seconds(10));
  std::error_code ignored;
  // With the error code a folder that can't be removed raises no exception, and the collected
  // failures are still returned.
  fs::remove_all(root, ignored);
  return failures;
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("editor_checks_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_checks_window", Main); }
