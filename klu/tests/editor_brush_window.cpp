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

// The face of the option bar's fields in the suite's first-run (dark) scheme.
constexpr QRgb kFieldFace = qRgb(0x32, 0x32, 0x32);
constexpr int kFieldMinimum = 20, kTextStroke = 5;
// The solid brush's place in the tool column (the buttons and separators above it).
constexpr int kButtonsAboveSolidBrush = 12, kSeparatorsAboveSolidBrush = 2;
// The option bar's fields of the solid brush, left to right: diameter, opacity, flow, blur,
// spacing and the blend mode's combo box.
constexpr int kDiameterField = 0, kFlowField = 2, kBlurField = 3, kFieldsShown = 6;
constexpr int kDiameter = 31;
constexpr QRgb kBrushColour = qRgb(255, 102, 0);
// The stroke in photo pixels, and the points between on the same line, 60 pixels apart: a
// whole number of spacing steps (20 % of the diameter, 6 pixels), so that a dab lands on the
// line's end as ImageMagick's round cap does.
constexpr POINT kStroke[] = {{150, 150}, {198, 186}, {246, 222}, {294, 258}, {342, 294}};

using Desk = EditorDesk;

// The photo at 100 % with djpeg's pixels once it opened.
bool Opens(Desk& desk) {
  if (!ShowsThePhoto(desk)) return false;
  const QImage decoded(QString::fromStdString((desk.files / "coffee.ppm").string()));
  if (LargestDifference(QImage(QString::fromStdString(desk.Shot())), desk.photo, decoded) > 0) {
    return desk.Fail("the photo opened differs from djpeg's pixels");
  }
  return true;
}

// The fields of the option bar's row of the most of them, left to right, as their middles: runs of
// the fields' face that the thin strokes of a field's text break for a few pixels at the most.
std::vector<POINT> Fields(const QImage& screen, int viewTop) {
  std::vector<POINT> best;
  int firstRow = -1, lastRow = -1;
  for (int y = main_tab_strip::kModuleOnScreen.top; y < viewTop; ++y) {
    std::vector<POINT> row;
    int first = -1, last = -1;
    for (int x = 0; x <= screen.width(); ++x) {
      const bool face = x < screen.width() && screen.pixel(x, y) == kFieldFace;
      if (face) {
        if (first < 0) first = x;
        last = x;
        continue;
      }
      if (first >= 0 && (x - last > kTextStroke || x == screen.width())) {
        if (last - first + 1 >= kFieldMinimum) row.push_back(POINT{(first + last) / 2, y});
        first = -1;
      }
    }
    if (row.size() > best.size()) {
      best = row;
      firstRow = y;
    }
    if (row.size() == best.size() && !best.empty()) lastRow = y;
  }
  // The fields' middle row, between the first and the last row that shows them all.
  for (POINT& field : best) field.y = (firstRow + lastRow) / 2;
  return best;
}

// A click on the field, its text taken away and the value typed.
bool TypeInto(Desk& desk, POINT field, int value) {
  std::vector<std::string> keys{"xdotool", "mousemove", std::to_string(field.x), std::to_string(field.y), "click", "1",
                                "key",     "End"};
  for (int i = 0; i < 6; ++i) keys.push_back("BackSpace");
  keys.insert(keys.end(), {"type", "--delay", "20", std::to_string(value)});
  return RunTool(keys, desk.files);
}

// The solid brush's button of the tool column, then its diameter, flow and blur typed into the
// option bar; the pointer over the photo shows the brush's outline.
bool PicksTheBrush(Desk& desk) {
  const POINT solidBrush = ToolColumnButton(desk, kButtonsAboveSolidBrush, kSeparatorsAboveSolidBrush);
  if (!desk.Click(solidBrush)) return desk.Fail("xdotool did not click the tool column");
  std::vector<POINT> fields;
  if (!WaitFor(kPatience, [&] {
        fields = Fields(Grab(desk.Shot()), desk.view.top);
        return static_cast<int>(fields.size()) >= kFieldsShown;
      })) {
    return desk.Fail("a click on the tool column at " + std::to_string(solidBrush.x) + "," +
                     std::to_string(solidBrush.y) + " did not show the solid brush's fields on the option bar");
  }
  desk.Photograph("editor_brush_option_bar.png");
  if (!TypeInto(desk, fields[kDiameterField], kDiameter) || !TypeInto(desk, fields[kFlowField], 100) ||
      !TypeInto(desk, fields[kBlurField], 0)) {
    return desk.Fail("xdotool did not type into the option bar");
  }
  desk.Photograph("editor_brush_typed.png");
  // The outline: a circle of the diameter drawn over the photo around the pointer.
  const POINT at = desk.OnScreen(POINT{300, 120});
  const RECT ring{at.x - kDiameter, at.y - kDiameter, at.x + kDiameter, at.y + kDiameter};
  const QImage still = Area(Grab(desk.Shot()), ring);
  if (!RunTool({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y)}, desk.files) ||
      !screen_area::Changes(desk.Shot(), ring, still, kPatience)) {
    return desk.Fail("the pointer over the photo shows no brush outline");
  }
  desk.Photograph("editor_brush_outline.png");
  return true;
}

// The stroke: pressed at the line's start, moved through its points, released at its end.
bool DragsAStroke(Desk& desk) {
  const POINT start = desk.OnScreen(kStroke[0]);
  std::vector<std::string> drag{"xdotool",   "mousemove", std::to_string(start.x), std::to_string(start.y),
                                "mousedown", "1"};
  for (const POINT p : kStroke) {
    const POINT s = desk.OnScreen(p);
    drag.insert(drag.end(), {"mousemove", std::to_string(s.x), std::to_string(s.y)});
  }
  drag.insert(drag.end(), {"mouseup", "1"});
  const POINT middle = desk.OnScreen(kStroke[2]);
  const RECT mark{middle.x - 3, middle.y - 3, middle.x + 3, middle.y + 3};
  if (!RunTool(drag, desk.files)) return desk.Fail("xdotool did not drag the stroke");
  if (!screen_area::Stands(desk.Shot(), mark, kPatience,
                           [&](const QImage& now) { return now.pixel(3, 3) == kBrushColour; })) {
    return desk.Fail("the stroke did not show in the brush's colour");
  }
  desk.Photograph("editor_brush_stroke.png");
  return true;
}

// ImageMagick's round-capped line of the brush's width and colour over djpeg's pixels.
QImage ExpectedStroke(const Desk& desk) {
  const fs::path expected = desk.files / "expected.png";
  const std::string line = "stroke-linecap round line " + std::to_string(kStroke[0].x) + "," +
                           std::to_string(kStroke[0].y) + " " + std::to_string(std::end(kStroke)[-1].x) + "," +
                           std::to_string(std::end(kStroke)[-1].y);
  if (!RunTool({"convert", "coffee.ppm", "-fill", "none", "-stroke", "#FF6600", "-strokewidth",
                std::to_string(kDiameter), "-draw", line, "-depth", "8", expected.string()},
               desk.files)) {
    return QImage();
  }
  return QImage(QString::fromStdString(expected.string())).convertToFormat(QImage::Format_RGB32);
}

// The pixels outside a pixel's band around ImageMagick's smoothed edge that differ; how many
// pixels of the brush's colour were compared goes into `painted`.
int DifferencesOutsideTheEdge(const QImage& saved, const QImage& expected, const QImage& photo, int* painted) {
  const auto pure = [&](int x, int y) {
    const QRgb e = expected.pixel(x, y);
    return e == kBrushColour || e == photo.pixel(x, y);
  };
  int differences = 0;
  *painted = 0;
  for (int y = 1; y < expected.height() - 1; ++y) {
    for (int x = 1; x < expected.width() - 1; ++x) {
      bool band = false;
      for (int j = -1; j <= 1 && !band; ++j) {
        for (int i = -1; i <= 1 && !band; ++i) band = !pure(x + i, y + j);
      }
      if (band) continue;
      if (saved.pixel(x, y) != expected.pixel(x, y)) ++differences;
      if (expected.pixel(x, y) == kBrushColour && expected.pixel(x, y) != photo.pixel(x, y)) ++*painted;
    }
  }
  return differences;
}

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
                            if (!Opens(desk)) return;
                            desk.Photograph(fs::path(screenshot).filename().string());
                            (void)(PicksTheBrush(desk) && DragsAStroke(desk) && SavesEachState(desk));
                          });
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("editor_brush_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_brush_window", Main); }
