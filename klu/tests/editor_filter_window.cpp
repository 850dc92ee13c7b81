// SPDX-License-Identifier: GPL-3.0-or-later
// Filters in the running editor on a real desktop, driven through the X server (xdotool):
// "klu /e" with a camera photo; the Filters menu's Negative changes the photo and Save As
// writes ImageMagick's "-negate" of djpeg's decoding; Ctrl+6 opens the Gaussian blur's live
// dialog, whose result shows in the view (photographed), Return applies it, and Save As writes
// the filter engine's own blur of the photo, as the engine's driver program writes it. After
// each filter Ctrl+Z brings the photo back and Ctrl+Y the filter's result: one step each. F10 in
// the live dialog opens the same filter modal, whose OK writes the same blur again. The program runs with user folders of its own.
#include <QImage>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
using namespace editor_screen;
using std::chrono::seconds;
using window_program::Child;
using window_program::WaitFor;

constexpr int kMinColours = 64;

bool Filters(const std::string& screenshot, const fs::path& files, std::vector<std::string>& failures) {
  const std::string shot = Sibling(screenshot, "editor_filter_step.png");
  const auto fail = [&](std::string failure) {
    failures.push_back(std::move(failure));
    return false;
  };
  if (!screen_area::Drawn(shot, RECT{0, 0, 1280, 1024}, kMinColours, kPatience)) return fail("the photo was not drawn");
  const QImage first(QString::fromStdString(shot));
  const QRgb background = first.pixel(first.width() - 60, first.height() * 3 / 4 + 40);
  Box box;
  if (!BoxBecomes(
          shot, background, [](const Box& b) { return b.Width() == kPhotoWidth && b.Height() == kPhotoHeight; }, box)) {
    return fail("the photo is not shown at 100 %: its box is " + BoxText(box));
  }
  const RECT photo{box.left, box.top, box.right + 1, box.bottom + 1};
  const QImage original = screen_area::Now(shot, photo);

  if (!Keys({"alt+i"}, files) || !Keys({"n"}, files) || !screen_area::Changes(shot, photo, original, kPatience)) {
    return fail("the Filters menu's Negative did not change the photo");
  }
  PhotographScreen(Sibling(screenshot, "editor_filter_negative.png"), kMinColours, failures);
  if (!RunTool({"convert", "coffee.ppm", "-negate", "negated.png"}, files)) return fail("ImageMagick did not negate");
  if (!SaveAsEquals(files / "coffee_negative.png", files / "negated.png", files)) {
    return fail("Save As did not write ImageMagick's negated pixels");
  }
  const auto shows = [&](const QImage& picture) {
    return WaitFor(kPatience, [&] { return screen_area::Now(shot, photo) == picture; });
  };
  // Each filter is one step: undo brings the photo back, redo the filter's result.
  const auto undoRedo = [&](const QImage& filtered, const char* what) {
    if (!Keys({"ctrl+z"}, files) || !shows(original)) return fail(std::string("Ctrl+Z did not undo ") + what);
    if (!Keys({"ctrl+y"}, files) || !shows(filtered)) return fail(std::string("Ctrl+Y did not redo ") + what);
    return true;
  };
  if (!undoRedo(screen_area::Now(shot, photo), "the negative")) return false;
  if (!Keys({"ctrl+z"}, files) || !shows(original)) return fail("Ctrl+Z did not bring the photo back");

  // One filter's dialog takes its page's caption as its title.
  const auto dialogShown = [&] { return WindowShown("Blur", files); };
  if (!Keys({"ctrl+6"}, files) || !WaitFor(kPatience, dialogShown)) return fail("Ctrl+6 did not open the live dialog");
  if (!screen_area::Changes(shot, photo, original, kPatience)) return fail("the live blur did not reach the view");
  PhotographScreen(screenshot, kMinColours, failures);
  if (!WaitFor(kPatience, [&] { return WindowActive("Blur", files); }) || !Keys({"Return"}, files) ||
      !WaitFor(kPatience, [&] { return !dialogShown(); })) {
    return fail("Return did not apply the live dialog");
  }
  const QImage blurred = screen_area::Now(shot, photo);
  if (!undoRedo(blurred, "the blur")) return false;
  if (!RunTool({"convert", "coffee.ppm", "coffee_source.png"}, files) ||
      !RunTool({KELVO_FILTER_DRIVER, "--chain", "Blur | Path PPFolderR=1 PPFolder=" + (files / "driver").string(),
                "coffee_source.png"},
               files)) {
    return fail("the filter driver did not blur the photo");
  }
  if (!SaveAsEquals(files / "coffee_blurred.png", files / "driver" / "coffee_source.png", files)) {
    return fail("Save As did not write the driver's blurred pixels");
  }
  // F10 in the live dialog opens the same filter modal, whose OK applies it as well.
  const auto modalShown = [&] {
    return RunTool({"xdotool", "search", "--onlyvisible", "--name", "^Blur - "}, files);
  };
  if (!Keys({"ctrl+z"}, files) || !shows(original)) return fail("Ctrl+Z did not undo the blur");
  if (!Keys({"ctrl+6"}, files) || !WaitFor(kPatience, dialogShown)) return fail("Ctrl+6 did not open the live dialog");
  // Under load the dialog shows before it takes the keyboard: F10 goes to it only after that.
  if (!WaitFor(kPatience, [&] { return WindowActive("Blur", files); })) return fail("the live dialog took no keys");
  if (!Keys({"F10"}, files) || !WaitFor(kPatience, modalShown)) {
    PhotographScreen(Sibling(screenshot, "editor_filter_no_modal.png"), kMinColours, failures);
    return fail("F10 did not open the modal dialog");
  }
  PhotographScreen(Sibling(screenshot, "editor_filter_modal.png"), kMinColours, failures);
  if (!Keys({"Return"}, files) || !WaitFor(kPatience, [&] { return !modalShown(); }) || !shows(blurred)) {
    return fail("Return in the modal dialog did not apply the blur");
  }
  if (!SaveAsEquals(files / "coffee_modal.png", files / "driver" / "coffee_source.png", files)) {
    return fail("Save As after the modal blur did not write the driver's blurred pixels");
  }
  return true;
}

std::vector<std::string> Session(const std::string& screenshot) {
  return RunEditorOnPhoto(
      "editor_filter_window", "kelvo-editor-filter", screenshot, nullptr,
      [&](const fs::path& files, Child&, std::vector<std::string>& failures) { Filters(screenshot, files, failures); });
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("editor_filter_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_filter_window", Main); }
