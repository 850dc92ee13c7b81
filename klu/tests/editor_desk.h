// SPDX-License-Identifier: GPL-3.0-or-later
// The desk of a real-window program that drives the running editor on the camera photo: where
// its screenshots go, the photo's box and the view's area on the screen, the tool column's
// buttons, clicks on photo pixels, and Save As of the photo to a PNG read back whole.
#pragma once

#include <QImage>
#include <QString>

#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/main_tab_strip.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace editor_screen {

struct EditorDesk {
  std::string screenshot;
  std::filesystem::path files;
  // The screenshot the waits grab, beside the program's own.
  std::string step;
  std::vector<std::string>& failures;
  int minColours = 64;
  QRgb background = 0;
  Box photo;
  RECT view{};

  std::string Shot() const { return Sibling(screenshot, step); }
  void Photograph(const std::string& name) const { PhotographScreen(Sibling(screenshot, name), minColours, failures); }
  // A photograph named after the program's own screenshot, so that the programs sharing a step
  // never write one file at once: "editor_brush.png" and "typed" give "editor_brush_typed.png".
  void PhotographStep(const std::string& what) const {
    Photograph(std::filesystem::path(screenshot).stem().string() + "_" + what + ".png");
  }
  bool Fail(std::string failure) const {
    failures.push_back(std::move(failure));
    return false;
  }
  bool Click(POINT at) const {
    return RunTool({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"}, files);
  }
  bool Run(const std::vector<std::string>& argv) const { return RunTool(argv, files); }
  POINT OnScreen(POINT photoPixel) const { return POINT{photo.left + photoPixel.x, photo.top + photoPixel.y}; }
};

// The photo drawn at 100 %: its box, the view's background and the view's area on the desk.
inline bool ShowsThePhoto(EditorDesk& desk) {
  if (!screen_area::Drawn(desk.Shot(), screen_area::kWholeScreen, desk.minColours, kPatience)) {
    return desk.Fail("the photo was not drawn");
  }
  const QImage first(QString::fromStdString(desk.Shot()));
  desk.background = first.pixel(first.width() - 60, first.height() * 3 / 4 + 40);
  if (!BoxBecomes(
          desk.Shot(), desk.background,
          [](const Box& b) { return b.Width() == kPhotoWidth && b.Height() == kPhotoHeight; }, desk.photo)) {
    return desk.Fail("the photo is not shown at 100 %: its box is " + BoxText(desk.photo));
  }
  desk.view = ViewArea(QImage(QString::fromStdString(desk.Shot())), desk.photo, desk.background);
  return true;
}

// The middle of a button of the tool column (one column) with the buttons and separators above
// it.
inline POINT ToolColumnButton(const EditorDesk& desk, int buttonsAbove, int separatorsAbove) {
  constexpr int kToolBarMargin = 2, kSeparator = 8;
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  const int columnLeft = -frame.left, oneWidth = desk.view.left - columnLeft;
  const int button = oneWidth - 2 * kToolBarMargin;
  return POINT{columnLeft + oneWidth / 2,
               desk.view.top + kToolBarMargin + buttonsAbove * button + separatorsAbove * kSeparator + button / 2};
}

// Save As to the name in the desk's folder; the file read back once whole, as 32-bit pixels.
inline bool SavesAs(const EditorDesk& desk, const std::string& name, QImage& saved) {
  const std::filesystem::path png = desk.files / name;
  const std::string failure = SaveAs(png, desk.files, [&] {
    saved = QImage(QString::fromStdString(png.string()));
    return saved.width() == kPhotoWidth && saved.height() == kPhotoHeight;
  });
  if (!failure.empty()) return desk.Fail(failure);
  saved = saved.convertToFormat(QImage::Format_RGB32);
  return true;
}

// ---- The solid brush's stroke ----
// The solid brush picked in the tool column, its values typed into the option bar and a stroke
// dragged along a line; ImageMagick's round-capped line of the same width and colour over
// djpeg's pixels is what the stroke's file holds outside a band of a pixel around its edge.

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

// The photo at 100 % with djpeg's pixels once it opened.
inline bool OpensWithDjpegPixels(EditorDesk& desk) {
  if (!ShowsThePhoto(desk)) return false;
  const QImage decoded(QString::fromStdString((desk.files / "coffee.ppm").string()));
  if (LargestDifference(QImage(QString::fromStdString(desk.Shot())), desk.photo, decoded) > 0) {
    return desk.Fail("the photo opened differs from djpeg's pixels");
  }
  return true;
}

// The fields of the option bar's row of the most of them, left to right, as their middles: runs of
// the fields' face that the thin strokes of a field's text break for a few pixels at the most.
inline std::vector<POINT> Fields(const QImage& screen, int viewTop) {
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
inline bool TypeInto(EditorDesk& desk, POINT field, int value) {
  std::vector<std::string> keys{"xdotool", "mousemove", std::to_string(field.x), std::to_string(field.y), "click", "1",
                                "key",     "End"};
  for (int i = 0; i < 6; ++i) keys.push_back("BackSpace");
  keys.insert(keys.end(), {"type", "--delay", "20", std::to_string(value)});
  return RunTool(keys, desk.files);
}

// The solid brush's button of the tool column, then its diameter, flow and blur typed into the
// option bar; the pointer over the photo shows the brush's outline.
inline bool PicksTheBrush(EditorDesk& desk) {
  const POINT solidBrush = ToolColumnButton(desk, kButtonsAboveSolidBrush, kSeparatorsAboveSolidBrush);
  if (!desk.Click(solidBrush)) return desk.Fail("xdotool did not click the tool column");
  std::vector<POINT> fields;
  if (!window_program::WaitFor(kPatience, [&] {
        fields = Fields(Grab(desk.Shot()), desk.view.top);
        return static_cast<int>(fields.size()) >= kFieldsShown;
      })) {
    return desk.Fail("a click on the tool column at " + std::to_string(solidBrush.x) + "," +
                     std::to_string(solidBrush.y) + " did not show the solid brush's fields on the option bar");
  }
  desk.PhotographStep("option_bar");
  if (!TypeInto(desk, fields[kDiameterField], kDiameter) || !TypeInto(desk, fields[kFlowField], 100) ||
      !TypeInto(desk, fields[kBlurField], 0)) {
    return desk.Fail("xdotool did not type into the option bar");
  }
  desk.PhotographStep("typed");
  // The outline: a circle of the diameter drawn over the photo around the pointer.
  const POINT at = desk.OnScreen(POINT{300, 120});
  const RECT ring{at.x - kDiameter, at.y - kDiameter, at.x + kDiameter, at.y + kDiameter};
  const QImage still = Area(Grab(desk.Shot()), ring);
  if (!RunTool({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y)}, desk.files) ||
      !screen_area::Changes(desk.Shot(), ring, still, kPatience)) {
    return desk.Fail("the pointer over the photo shows no brush outline");
  }
  desk.PhotographStep("outline");
  return true;
}

// The stroke: pressed at the line's start, moved through its points, released at its end.
inline bool DragsAStroke(EditorDesk& desk) {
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
  desk.PhotographStep("stroke");
  return true;
}

// ImageMagick's round-capped line of the brush's width and colour over djpeg's pixels.
inline QImage ExpectedStroke(const EditorDesk& desk) {
  const std::filesystem::path expected = desk.files / "expected.png";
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
inline int DifferencesOutsideTheEdge(const QImage& saved, const QImage& expected, const QImage& photo, int* painted) {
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


}  // namespace editor_screen
