// SPDX-License-Identifier: GPL-3.0-or-later
// The image editor on a real desktop under a window manager: "klu /e" with a camera photo
// (scikit-image's coffee picture made a JPEG with EXIF by ImageMagick and exiftool) opens it in
// an editor tab, shown at 100 % in the middle of the view with the pixels djpeg decodes from the
// file. Through the X server (xdotool) Ctrl+Shift with the wheel turned up zooms in about the
// pointer to 200 %, so the photo spans twice the columns, and again to 400 %, where it fills
// the view; Ctrl with the wheel turned down then scrolls the view by a line. Ctrl+N opens the
// new picture dialog, whose OK shows a white picture that no file holds; Alt+F4 then asks
// whether to save it, and Cancel (Escape) keeps the program and the picture; the tab's close
// box asks again, and No closes the last tab, which ends the program. Each state is photographed. The program
// runs with user folders of its own.
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/main_tab_strip.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
using namespace editor_screen;
using window_program::Child;
using window_program::WaitFor;

constexpr int kMinColours = 64;

// Whether the screen's middle pixel is white, as the new picture is in the view's middle.
bool MiddleIsWhite(const std::string& png) {
  kp::ui::qt_host::GrabScreenPng(png);
  const QImage screen(QString::fromStdString(png));
  return !screen.isNull() && screen.pixel(screen.width() / 2, screen.height() / 2) == qRgb(255, 255, 255);
}

// The middle of the first tab's close box on the screen, the main window maximised over it.
POINT FirstCloseBox() {
  namespace strip = main_tab_strip;
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  return POINT{-frame.left + strip::kTabLeft + strip::kTabWidth - strip::kCloseBoxInset - strip::kCloseBoxSize / 2,
               -frame.top + strip::kTabTop + strip::kCloseBoxInset + strip::kCloseBoxSize / 2};
}

void Steps(const std::string& screenshot, const fs::path& files, std::vector<std::string>& failures) {
  const std::string shot = fs::path(screenshot).replace_filename("editor_window_step.png").string();
  std::error_code ignored;  // a missing folder shows as a grab that fails
  fs::create_directories(fs::path(shot).parent_path(), ignored);
  // The view's background, once the photo is drawn: its lower right part, away from the photo
  // and every bar.
  kp::ui::qt_host::GrabScreenPng(shot);
  const QImage blank(QString::fromStdString(shot));
  if (!screen_area::Drawn(shot, RECT{0, 0, blank.width(), blank.height()}, kMinColours, kPatience)) {
    failures.push_back("the photo was not drawn");
    return;
  }
  const QImage first(QString::fromStdString(shot));
  const QRgb background = first.pixel(first.width() - 60, first.height() * 3 / 4 + 40);
  Box box;
  if (!BoxBecomes(shot, background, [](const Box& b) { return b.Width() == kPhotoWidth && b.Height() == kPhotoHeight; }, box)) {
    failures.push_back("the photo is not shown at 100 %: its box is " + BoxText(box));
    return;
  }
  PhotographScreen(screenshot, kMinColours, failures);
  const QImage decoded(QString::fromStdString((files / "coffee.ppm").string()));
  const int difference = LargestDifference(QImage(QString::fromStdString(screenshot)), box, decoded);
  if (difference > 0) failures.push_back("the photo differs from djpeg's pixels by " + std::to_string(difference));

  // Ctrl+Shift and the wheel up: 200 % about the pointer, in the middle of the photo.
  const POINT middle{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
  if (!Wheel(middle, "ctrl+shift", 4, files)) failures.push_back("xdotool did not turn the wheel");
  if (!BoxBecomes(shot, background, [](const Box& b) { return b.Width() == 2 * kPhotoWidth; }, box)) {
    failures.push_back("the wheel did not zoom to 200 %: the photo's box is " + BoxText(box));
    return;
  }
  PhotographScreen(fs::path(screenshot).replace_filename("editor_window_200.png").string(), kMinColours, failures);
  // Again: 400 %, larger than the view, which scrolls.
  const Box at200 = box;
  if (!Wheel(middle, "ctrl+shift", 4, files)) failures.push_back("xdotool did not turn the wheel");
  if (!BoxBecomes(shot, background, [&](const Box& b) { return b.Width() > at200.Width(); }, box)) {
    failures.push_back("the second wheel turn did not zoom in: the photo's box is " + BoxText(box));
    return;
  }
  const std::string zoomed = fs::path(screenshot).replace_filename("editor_window_400.png").string();
  PhotographScreen(zoomed, kMinColours, failures);
  // Ctrl and the wheel down: a line down; the view's pixels move up.
  const RECT area{middle.x - 100, middle.y - 100, middle.x + 100, middle.y + 100};
  const QImage before = screen_area::Of(zoomed, area);
  if (!Wheel(middle, "ctrl", 5, files)) failures.push_back("xdotool did not turn the wheel");
  if (!screen_area::Changes(shot, area, before, kPatience)) failures.push_back("Ctrl and the wheel did not scroll");
  PhotographScreen(fs::path(screenshot).replace_filename("editor_window_scrolled.png").string(), kMinColours,
                   failures);
}

// A new picture from Ctrl+N, then the questions before it is dropped: the program's close,
// answered Cancel, and the tab's close box, answered No, which ends the program.
void NewPictureSteps(const std::string& screenshot, const fs::path& files, Child& editor,
                     std::vector<std::string>& failures) {
  const std::string shot = fs::path(screenshot).replace_filename("editor_window_step.png").string();
  const auto photograph = [&](const char* name) {
    PhotographScreen(fs::path(screenshot).replace_filename(name).string(), kMinColours, failures);
  };
  const auto questionShown = [&] { return WindowShown("Kelvo", files); };
  if (!Keys({"ctrl+n"}, files) || !WaitFor(kPatience, [&] { return WindowActive("New Image", files); })) {
    failures.push_back("Ctrl+N did not open the new picture dialog");
    return;
  }
  photograph("editor_window_new.png");
  if (!Keys({"Return"}, files) ||
      !WaitFor(kPatience, [&] { return !WindowShown("New Image", files) && MiddleIsWhite(shot); })) {
    failures.push_back("OK in the new picture dialog did not show a white picture");
    return;
  }
  photograph("editor_window_untitled.png");

  // Alt+F4 is the window manager's: the window sees Alt go down and never up.
  if (!Keys({"alt+F4"}, files) || !WaitFor(kPatience, [&] { return WindowActive("Kelvo", files); })) {
    failures.push_back("closing the program did not ask about the unsaved picture");
    return;
  }
  photograph("editor_window_question.png");
  if (!Keys({"Escape"}, files) || !WaitFor(kPatience, [&] { return !questionShown(); }) || !MiddleIsWhite(shot)) {
    failures.push_back("Cancel did not keep the program with its picture");
    return;
  }

  const POINT box = FirstCloseBox();
  if (!RunTool({"xdotool", "mousemove", std::to_string(box.x), std::to_string(box.y), "click", "1"}, files) ||
      !WaitFor(kPatience, questionShown)) {
    failures.push_back("closing the tab did not ask about the unsaved picture");
    return;
  }
  photograph("editor_window_tab_question.png");
  // The last tab closes and the program ends with it.
  if (!Keys({"n"}, files) || editor.ExitCodeWithin(kPatience) != 0) {
    failures.push_back("No did not close the tab");
  }
}

std::vector<std::string> Session(const std::string& screenshot) {
  return RunEditorOnPhoto("editor_window", "kelvo-editor", screenshot, nullptr,
                          [&](const fs::path& files, Child& editor, std::vector<std::string>& failures) {
                            Steps(screenshot, files, failures);
                            if (failures.empty()) NewPictureSteps(screenshot, files, editor, failures);
                          });
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("editor_window", Session(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_window", Main); }
