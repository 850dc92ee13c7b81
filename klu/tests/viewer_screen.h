// SPDX-License-Identifier: GPL-3.0-or-later
// What the viewer's real-window programs read from the screen: the colour of the flat photo
// (red, green or blue, made by ImageMagick) in the middle of the screen or of a window, and
// the rows its middle column spans, each waited for on photographs taken one after another.
#pragma once

#include <QImage>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "klu/browser/communication_window.h"
#include "klu/tests/child_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace viewer_screen {

// How long the screen is watched for one change.
constexpr std::chrono::seconds kPatience{60};

// The name of a pixel's colour: "red", "green", "blue" or "other".
inline std::string ColourName(QRgb pixel) {
  const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
  if (r > 150 && g < 80 && b < 80) return "red";
  if (g > 100 && r < 80 && b < 80) return "green";
  if (b > 150 && r < 80 && g < 80) return "blue";
  return "other";
}

// The colour at the middle of the screen: "red", "green", "blue", "other" or "none".
inline std::string MiddleColour(const std::string& png) {
  const QImage screen(QString::fromStdString(png));
  if (screen.isNull()) return "none";
  return ColourName(screen.pixel(screen.width() / 2, screen.height() / 2));
}

// The first and last rows of the middle column that have the photo's colour.
inline std::pair<int, int> PhotoRows(const std::string& png, const std::string& colour) {
  const QImage screen(QString::fromStdString(png));
  int first = -1, last = -1;
  for (int y = 0; y < screen.height(); ++y) {
    if (ColourName(screen.pixel(screen.width() / 2, y)) != colour) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first, last};
}

inline std::string RowsText(std::pair<int, int> rows) {
  return std::to_string(rows.first) + ".." + std::to_string(rows.second);
}

// Photographs the screen into `png` until the colour at its middle answers the test; answers
// whether it did within the patience, the last colour seen in `seen`.
inline bool MiddleBecomes(const std::string& png, const std::function<bool(const std::string&)>& ok,
                          std::string& seen) {
  return window_program::WaitFor(kPatience, [&] {
    std::vector<std::string> ignored;
    PhotographScreen(png, 0, ignored);
    seen = MiddleColour(png);
    return ok(seen);
  });
}

// Waits until the photo in the middle of the screen has the colour; the last screen is kept.
inline bool Shows(const std::string& png, const std::string& colour, std::vector<std::string>& failures) {
  std::string seen;
  const bool shown = MiddleBecomes(png, [&](const std::string& now) { return now == colour; }, seen);
  if (!shown) failures.push_back("the viewer shows " + seen + ", not " + colour);
  return shown;
}

// Waits until the photo's rows in the middle column answer the test; the last screen is kept.
inline bool RowsBecome(const std::string& png, const std::string& colour,
                       const std::function<bool(std::pair<int, int>)>& ok, std::pair<int, int>& rows) {
  return window_program::WaitFor(kPatience, [&] {
    std::vector<std::string> ignored;
    PhotographScreen(png, 0, ignored);
    rows = PhotoRows(png, colour);
    return rows.first >= 0 && ok(rows);
  });
}

// Waits until the photo's rows stay the same on two photographs in a row; answers them.
inline std::pair<int, int> SettledRows(const std::string& png, const std::string& colour) {
  std::pair<int, int> rows{-2, -2};
  RowsBecome(png, colour, [&](std::pair<int, int> now) { return std::exchange(rows, now) == now; }, rows);
  return rows;
}

// Three flat photos photo0.jpg (red), photo1.jpg (green) and photo2.jpg (blue) of 1200 by 800
// made by ImageMagick in `folder`; false when convert fails.
inline bool MakeColourPhotos(const std::filesystem::path& folder) {
  const char* colours[] = {"red", "green", "blue"};
  for (int i = 0; i < 3; ++i) {
    const std::string name = std::string("photo") + std::to_string(i) + ".jpg";
    if (window_program::Child({"convert", "-size", "1200x800", std::string("xc:") + colours[i], name},
                              {.folder = folder})
            .ExitCodeWithin(std::chrono::seconds(60)) != 0) {
      return false;
    }
  }
  return true;
}

// The program `name`'s run under a window manager: the suite's program `klu` started as
// "klu /v" on the green one of the colour photos, in a folder below user folders of this
// program's own; once the viewer shows the green photo `steps` run with the photograph the
// waits take (beside `screenshot`). Reports the failures under `name` and answers the exit
// status; the program and the folders go at the end.
inline int RunOnGreenPhoto(const std::string& klu, const std::string& name, const std::string& screenshot,
                           const std::function<void(const std::string&, std::vector<std::string>&)>& steps) {
  namespace fs = std::filesystem;
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-" + name);
  if (root.empty()) return window_program::ReportFailures(name.c_str(), {"no scratch folder"});
  const std::string scratch = fs::path(screenshot).replace_filename(name + "_step.png").string();
  std::vector<std::string> failures;
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  if (!MakeColourPhotos(photos)) failures.push_back("ImageMagick's convert did not make the photos");
  window_program::Child manager({"openbox"}, {.folder = root});
  const kp::ui::qt_host::Scope desktop;
  if (failures.empty()) {
    window_program::Child viewer({klu, "/v", (photos / "photo1.jpg").string()}, {.folder = photos});
    if (!window_program::WaitFor(std::chrono::seconds(120),
                                 [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; })) {
      failures.push_back("the program's communication window was not found");
    } else if (Shows(scratch, "green", failures)) {
      steps(scratch, failures);
    }
    if (!viewer.Stop(std::chrono::seconds(10))) std::fprintf(stderr, "%s: the program did not end\n", name.c_str());
  }
  manager.Stop(std::chrono::seconds(10));
  std::error_code ignored;
  fs::remove(scratch, ignored);
  fs::remove_all(root, ignored);
  return window_program::ReportFailures(name.c_str(), failures);
}

}  // namespace viewer_screen
