// SPDX-License-Identifier: GPL-3.0-or-later
// The solid brush on a real desktop under a window manager, driven through the X server
// (xdotool): "klu /e" with a camera photo, the solid brush picked in the tool column, its
// diameter, flow and blur typed into the option bar's fields, the brush's outline at the pointer
// over the photo, and a stroke dragged along a line. After the stroke, after Ctrl+Z and after
// Ctrl+Y the photo is saved as a PNG through Save As: the stroke's file is ImageMagick's
// round-capped line of the same width and colour over djpeg's pixels outside a band of a pixel
// around ImageMagick's smoothed edge, the undone file is djpeg's pixels exactly, the redone file
// the stroke's again. Each state is photographed. The program runs with user folders of its own.
#include <QImage>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_desk.h"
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

using Desk = EditorDesk;

// The stroke's file, Ctrl+Z and the undone file, Ctrl+Y and the redone file.
bool SavesEachState(Desk& desk) {
  const QImage photo =
      QImage(QString::fromStdString((desk.files / "coffee.ppm").string())).convertToFormat(QImage::Format_RGB32);
  const QImage expected = ExpectedStroke(desk);
  if (expected.size() != photo.size()) return desk.Fail("ImageMagick did not draw the expected stroke");
  QImage stroke, undone, redone;
  if (!SavesAs(desk, "stroke.png", stroke)) return false;
  int painted = 0;
  const int differences = DifferencesOutsideTheEdge(stroke, expected, photo, &painted);
  std::printf("editor_brush_window: %d of the stroke's pixels compared, %d differ outside the edge band\n", painted,
              differences);
  if (differences > 0 || painted < 5000) {
    return desk.Fail("the stroke differs from ImageMagick's line outside the edge band in " +
                     std::to_string(differences) + " pixels (" + std::to_string(painted) + " of the stroke compared)");
  }
  if (!Keys({"ctrl+z"}, desk.files)) return desk.Fail("xdotool did not press Ctrl+Z");
  const POINT middle = desk.OnScreen(kStroke[2]);
  if (!screen_area::Stands(
          desk.Shot(), RECT{middle.x, middle.y, middle.x + 1, middle.y + 1}, kPatience,
          [&](const QImage& now) { return now.pixel(0, 0) == photo.pixel(kStroke[2].x, kStroke[2].y); })) {
    return desk.Fail("Ctrl+Z did not take the stroke away on the screen");
  }
  desk.Photograph("editor_brush_undone.png");
  if (!SavesAs(desk, "undone.png", undone)) return false;
  if (undone != photo) return desk.Fail("the undone file is not djpeg's decoding of the photo");
  if (!Keys({"ctrl+y"}, desk.files)) return desk.Fail("xdotool did not press Ctrl+Y");
  if (!screen_area::Stands(desk.Shot(), RECT{middle.x, middle.y, middle.x + 1, middle.y + 1}, kPatience,
                           [&](const QImage& now) { return now.pixel(0, 0) == kBrushColour; })) {
    return desk.Fail("Ctrl+Y did not bring the stroke back on the screen");
  }
  desk.Photograph("editor_brush_redone.png");
  if (!SavesAs(desk, "redone.png", redone)) return false;
  if (redone != stroke) return desk.Fail("the redone file is not the stroke's");
  return true;
}

std::vector<std::string> Session(const std::string& screenshot) {
  return RunEditorOnPhoto("editor_brush_window", "kelvo-editor-brush", screenshot, nullptr,
                          [&](const fs::path& files, Child&, std::vector<std::string>& failures) {
                            Desk desk{screenshot, files, "editor_brush_step.png", failures};
                            if (!OpensWithDjpegPixels(desk)) return;
                            desk.Photograph(fs::path(screenshot).filename().string());
                            (void)(PicksTheBrush(desk) && DragsAStroke(desk) && SavesEachState(desk));
                          });
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("editor_brush_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_brush_window", Main); }
