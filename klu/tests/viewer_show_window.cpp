// SPDX-License-Identifier: GPL-3.0-or-later
// The slide show started from the viewer on a real desktop under a window manager: "klu /v"
// with the middle one of three photos of a folder (red, green and blue, made by ImageMagick)
// opens the viewer on the green photo. Through the X server F3 starts the slide show, whose
// window shows the photos over the whole screen, so the photo in the middle of the screen
// spans other rows than in the viewer; Escape ends the show and brings back the viewer with
// the green photo on the rows it had. The slide show is photographed, and the viewer after it.
// The program runs with user folders of its own.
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
constexpr unsigned kF3Key = 0xFFC0;
constexpr unsigned kEscapeKey = 0xFF1B;

// F3 starts the slide show: a photo, whichever it has come to, spans other rows in the middle
// of the screen. Escape brings back the viewer with the green photo on its rows.
void Steps(const std::string& screenshot, const std::string& scratch, std::vector<std::string>& failures) {
  const std::pair<int, int> windowed = SettledRows(scratch, "green");
  qt::FakeKey(kF3Key);
  std::string colour;
  std::pair<int, int> rows;
  const bool shown = MiddleBecomes(
      scratch,
      [&](const std::string& now) {
        if (now != "red" && now != "green" && now != "blue") return false;
        rows = PhotoRows(scratch, now);
        return rows != windowed;
      },
      colour);
  if (!shown) {
    failures.push_back("F3: the middle of the screen shows " + colour + " on rows " + RowsText(rows) +
                       ", as in the viewer");
    return;
  }
  PhotographScreen(fs::path(screenshot).replace_filename("viewer_slide_show.png").string(), kMinColours, failures);
  qt::FakeKey(kEscapeKey);
  if (!RowsBecome(scratch, "green", [&](std::pair<int, int> now) { return now == windowed; }, rows)) {
    failures.push_back("Escape: the green photo spans rows " + RowsText(rows) + ", not the viewer's " +
                       RowsText(windowed));
  }
  PhotographScreen(screenshot, kMinColours, failures);
}

int Run(const std::string& screenshot) {
  return RunOnGreenPhoto((fs::path(KELVO_BIN_DIR) / "klu").string(), "viewer_show_window", screenshot,
                         [&](const std::string& scratch, std::vector<std::string>& failures) {
                           Steps(screenshot, scratch, failures);
                         });
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "viewer_show_window", Run); }
