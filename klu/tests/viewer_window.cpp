// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer on a real desktop under a window manager: "klu /v" with the middle one of three
// photos of a folder (red, green and blue, made by ImageMagick) opens the viewer on that folder
// with the green photo. Through the X server the Right key shows the blue one, the Left key the
// green one again, and the wheel turned down the blue one; the photo shown is told by the colour
// at the middle of the screen. F11 then takes the main window full screen, so the photo, fitted
// to the larger viewer, spans other rows of the screen, and F11 again brings it back to the rows
// it had. The viewer with its photo is photographed, windowed and full screen. The program runs
// with user folders of its own.
#include <QImage>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "klu/browser/communication_window.h"
#include "klu/tests/child_program.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
using window_program::Child;
using window_program::WaitFor;
using std::chrono::seconds;

constexpr int kMinColours = 4;
constexpr unsigned kRightKey = 0xFF53;
constexpr unsigned kLeftKey = 0xFF51;
constexpr int kWheelDown = 5;
constexpr unsigned kF11Key = 0xFFC8;

// The name of a pixel's colour: "red", "green", "blue" or "other".
std::string ColourName(QRgb pixel) {
  const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
  if (r > 150 && g < 80 && b < 80) return "red";
  if (g > 100 && r < 80 && b < 80) return "green";
  if (b > 150 && r < 80 && g < 80) return "blue";
  return "other";
}

// The colour at the middle of the screen: "red", "green", "blue", "other" or "none".
std::string MiddleColour(const std::string& png) {
  const QImage screen(QString::fromStdString(png));
  if (screen.isNull()) return "none";
  return ColourName(screen.pixel(screen.width() / 2, screen.height() / 2));
}

// The first and last rows of the middle column that have the photo's colour.
std::pair<int, int> PhotoRows(const std::string& png, const std::string& colour) {
  const QImage screen(QString::fromStdString(png));
  int first = -1, last = -1;
  for (int y = 0; y < screen.height(); ++y) {
    if (ColourName(screen.pixel(screen.width() / 2, y)) != colour) continue;
    if (first < 0) first = y;
    last = y;
  }
  return {first, last};
}

// Waits until the photo in the middle of the screen has the colour; the last screen is kept.
bool Shows(const std::string& png, const std::string& colour, std::vector<std::string>& failures) {
  std::string seen;
  const bool shown = WaitFor(seconds(60), [&] {
    std::vector<std::string> ignored;
    PhotographScreen(png, 0, ignored);
    seen = MiddleColour(png);
    return seen == colour;
  });
  if (!shown) failures.push_back("the viewer shows " + seen + ", not " + colour);
  return shown;
}

// Waits until the photo's rows in the middle column answer the test; the last screen is kept.
bool RowsBecome(const std::string& png, const std::string& colour, const std::function<bool(std::pair<int, int>)>& ok,
                std::pair<int, int>& rows) {
  return WaitFor(seconds(60), [&] {
    std::vector<std::string> ignored;
    PhotographScreen(png, 0, ignored);
    rows = PhotoRows(png, colour);
    return rows.first >= 0 && ok(rows);
  });
}

std::string RowsText(std::pair<int, int> rows) {
  return std::to_string(rows.first) + ".." + std::to_string(rows.second);
}

// F11 takes the main window full screen: the photo spans other rows. F11 again brings back its
// windowed rows. The full screen is photographed.
void FullScreenAndBack(const std::string& scratch, const std::string& fullShot, const std::string& colour,
                       std::vector<std::string>& failures) {
  std::vector<std::string> ignored;
  PhotographScreen(scratch, 0, ignored);
  const std::pair<int, int> windowed = PhotoRows(scratch, colour);
  std::pair<int, int> rows;
  qt::FakeKey(kF11Key);
  if (!RowsBecome(scratch, colour, [&](std::pair<int, int> r) { return r != windowed; }, rows)) {
    failures.push_back("F11: the photo still spans rows " + RowsText(windowed));
    return;
  }
  // Settled: the same rows on two screens in a row.
  RowsBecome(scratch, colour, [&](std::pair<int, int> r) { return std::exchange(rows, r) == r; }, rows);
  PhotographScreen(fullShot, kMinColours, failures);
  qt::FakeKey(kF11Key);
  if (!RowsBecome(scratch, colour, [&](std::pair<int, int> r) { return r == windowed; }, rows)) {
    failures.push_back("F11 again: the photo spans rows " + RowsText(rows) + ", not " + RowsText(windowed));
  }
}

std::vector<std::string> Steps(const std::string& screenshot) {
  std::vector<std::string> failures;
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-viewer");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "photos";
  fs::create_directories(photos);
  const char* colours[] = {"red", "green", "blue"};
  for (int i = 0; i < 3; ++i) {
    const std::string name = std::string("photo") + std::to_string(i) + ".jpg";
    if (Child({"convert", "-size", "1200x800", std::string("xc:") + colours[i], name}, {.folder = photos})
            .ExitCodeWithin(seconds(60)) != 0) {
      return {"ImageMagick's convert did not make the photos"};
    }
  }
  const std::string klu = (fs::path(KELVO_BIN_DIR) / "klu").string();
  const fs::path scratch = fs::path(screenshot).replace_filename("viewer_window_step.png");

  Child manager({"openbox"}, {.folder = root});
  const qt::Scope desktop;
  {
    Child viewer({klu, "/v", (photos / "photo1.jpg").string()}, {.folder = photos});
    if (!WaitFor(seconds(120), [] { return FindWindowW(kCommWindowClass, nullptr) != nullptr; })) {
      failures.push_back("the program's communication window was not found");
    } else if (Shows(scratch.string(), "green", failures)) {
      PhotographScreen(screenshot, kMinColours, failures);
      const auto middle = [&] {
        const QImage screen(QString::fromStdString(screenshot));
        return POINT{screen.width() / 2, screen.height() / 2};
      }();
      // The pointer rests over the photo, so that the wheel reaches the viewer.
      qt::FakeMouse(middle, 0, false);
      const struct Step {
        const char* what;
        bool wheel;
        unsigned key;
        const char* colour;
      } steps[] = {
          {"the Right key", false, kRightKey, "blue"},
          {"the Left key", false, kLeftKey, "green"},
          {"the wheel turned down", true, 0, "blue"},
      };
      for (const Step& step : steps) {
        if (step.wheel) {
          qt::FakeMouse(middle, kWheelDown, true);
          qt::FakeMouse(middle, kWheelDown, false);
        } else {
          qt::FakeKey(step.key);
        }
        if (!Shows(scratch.string(), step.colour, failures)) {
          failures.back() = std::string(step.what) + ": " + failures.back();
          break;
        }
      }
      if (failures.empty()) {
        const fs::path fullShot = fs::path(screenshot).replace_filename("viewer_full_screen_key.png");
        FullScreenAndBack(scratch.string(), fullShot.string(), "blue", failures);
      }
    }
    if (!viewer.Stop(seconds(10))) std::fprintf(stderr, "viewer_window: the program did not end\n");
  }
  manager.Stop(seconds(10));
  std::error_code ignored;
  fs::remove(scratch, ignored);
  fs::remove_all(root, ignored);
  return failures;
}

int Run(const std::string& screenshot) { return window_program::ReportFailures("viewer_window", Steps(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "viewer_window", Run); }
