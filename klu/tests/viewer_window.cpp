// SPDX-License-Identifier: GPL-3.0-or-later
// The viewer on a real desktop under a window manager: "klu /v" with the middle one of three
// photos of a folder (red, green and blue, made by ImageMagick) opens the viewer on that folder
// with the green photo. Through the X server the Right key shows the blue one, the Left key the
// green one again, and the wheel turned down the blue one; the photo shown is told by the colour
// at the middle of the screen. F11 then takes the main window full screen, so the photo, fitted
// to the larger viewer, spans other rows of the screen, and F11 again brings it back to the rows
// it had; Ctrl+F, the viewer's own full screen, which the viewer in its tab hands over to the
// main window, does the same. The viewer with its photo is photographed, windowed and full
// screen. The program runs with user folders of its own.
#include <QImage>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "klu/tests/viewer_screen.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
namespace qt = kp::ui::qt_host;
using namespace viewer_screen;

constexpr int kMinColours = 4;
constexpr unsigned kRightKey = 0xFF53;
constexpr unsigned kLeftKey = 0xFF51;
constexpr int kWheelDown = 5;
constexpr unsigned kF11Key = 0xFFC8;
constexpr unsigned kFKey = 0x66;
constexpr unsigned kControlKey = 0xFFE3;

// A key that takes the viewer full screen and back, with the key held down with it (0: none).
struct FullScreenKey {
  const char* what;
  unsigned key;
  unsigned held;
  const char* shot;
};

// The key takes the viewer full screen: the photo spans other rows. The key again brings back
// its windowed rows. The full screen is photographed.
void FullScreenAndBack(const std::string& scratch, const FullScreenKey& key, const std::string& fullShot,
                       const std::string& colour, std::vector<std::string>& failures) {
  std::vector<std::string> ignored;
  PhotographScreen(scratch, 0, ignored);
  const std::pair<int, int> windowed = PhotoRows(scratch, colour);
  std::pair<int, int> rows;
  qt::FakeKey(key.key, key.held);
  if (!RowsBecome(scratch, colour, [&](std::pair<int, int> r) { return r != windowed; }, rows)) {
    failures.push_back(std::string(key.what) + ": the photo still spans rows " + RowsText(windowed));
    return;
  }
  SettledRows(scratch, colour);
  PhotographScreen(fullShot, kMinColours, failures);
  qt::FakeKey(key.key, key.held);
  if (!RowsBecome(scratch, colour, [&](std::pair<int, int> r) { return r == windowed; }, rows)) {
    failures.push_back(std::string(key.what) + " again: the photo spans rows " + RowsText(rows) + ", not " +
                       RowsText(windowed));
  }
}

// The arrow keys and the wheel step through the photos; each full-screen key takes the viewer
// full screen and back.
void Steps(const std::string& screenshot, const std::string& scratch, std::vector<std::string>& failures) {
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
    if (!Shows(scratch, step.colour, failures)) {
      failures.back() = std::string(step.what) + ": " + failures.back();
      return;
    }
  }
  // F11 is the main window's full screen; Ctrl+F the viewer's own, which a viewer in a tab of
  // the main window hands over to the main window.
  const FullScreenKey keys[] = {
      {"F11", kF11Key, 0, "viewer_full_screen_key.png"},
      {"Ctrl+F", kFKey, kControlKey, "viewer_own_full_screen_key.png"},
  };
  for (const FullScreenKey& key : keys) {
    if (!failures.empty()) return;
    const fs::path fullShot = fs::path(screenshot).replace_filename(key.shot);
    FullScreenAndBack(scratch, key, fullShot.string(), "blue", failures);
  }
}

int Run(const std::string& screenshot) {
  return RunOnGreenPhoto((fs::path(KELVO_BIN_DIR) / "klu").string(), "viewer_window", screenshot,
                         [&](const std::string& scratch, std::vector<std::string>& failures) {
                           Steps(screenshot, scratch, failures);
                         });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "viewer_window", Run); }
