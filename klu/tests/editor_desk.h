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
  bool Fail(std::string failure) const {
    failures.push_back(std::move(failure));
    return false;
  }
  bool Click(POINT at) const {
    return RunTool({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"}, files);
  }
  POINT OnScreen(POINT photoPixel) const { return POINT{photo.left + photoPixel.x, photo.top + photoPixel.y}; }
};

// The photo drawn at 100 %: its box, the view's background and the view's area on the desk.
inline bool ShowsThePhoto(EditorDesk& desk) {
  if (!screen_area::Drawn(desk.Shot(), RECT{0, 0, 1280, 1024}, desk.minColours, kPatience)) {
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

}  // namespace editor_screen
