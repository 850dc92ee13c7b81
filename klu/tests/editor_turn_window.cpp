// SPDX-License-Identifier: GPL-3.0-or-later
// A quarter turn in the running editor on a real desktop, driven through the X server
// (xdotool): "klu /e" with a camera photo, Ctrl+R turns it clockwise, and Save As through the
// file dialog writes a PNG whose pixels equal ImageMagick's "-rotate 90" of djpeg's decoding.
// Each state is photographed. The program runs with user folders of its own.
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

bool Turns(const std::string& screenshot, const fs::path& files, std::vector<std::string>& failures) {
  const std::string shot = Sibling(screenshot, "editor_turn_step.png");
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
  PhotographScreen(screenshot, kMinColours, failures);
  if (!Keys({"ctrl+r"}, files)) return fail("xdotool did not press Ctrl+R");
  // The turned photo is higher than wide.
  if (!BoxBecomes(
          shot, background, [](const Box& b) { return b.Height() > b.Width() && b.Width() > 100; }, box)) {
    return fail("Ctrl+R did not turn the photo: its box is " + BoxText(box));
  }
  PhotographScreen(Sibling(screenshot, "editor_turn_turned.png"), kMinColours, failures);
  if (!RunTool({"convert", "coffee.ppm", "-rotate", "90", "expected.png"}, files)) {
    return fail("ImageMagick did not turn the photo");
  }
  const fs::path png = files / "coffee_turned.png";
  if (!SaveAsEquals(png, files / "expected.png", files)) {
    return fail("Save As did not write ImageMagick's turned pixels: " + png.string());
  }
  return true;
}

std::vector<std::string> Session(const std::string& screenshot) {
  return RunEditorOnPhoto(
      "editor_turn_window", "kelvo-editor-turn", screenshot, nullptr,
      [&](const fs::path& files, Child&, std::vector<std::string>& failures) { Turns(screenshot, files, failures); });
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("editor_turn_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_turn_window", Main); }
