// SPDX-License-Identifier: GPL-3.0-or-later
// The red-eye tool on a real desktop under a window manager, driven through the X server
// (xdotool): "klu /e" with a camera photo into which ImageMagick drew an eye (a pale eyeball, a
// red pupil and a highlight), the red-eye tool picked in the tool column, a click near the
// pupil: the once-only notice comes, and once it is answered the pupil is no longer red on the
// screen, outlined by the tool. Save As writes a PNG whose pupil is grey and whose pixels away
// from the corrected square are djpeg's. Each state is photographed. The program runs with
// user folders of its own.
#include <QImage>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_desk.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
using namespace editor_screen;
using window_program::Child;
using window_program::WaitFor;

// The red-eye tool's place in the tool column (the buttons and separators above it).
constexpr int kButtonsAboveRedEye = 7, kSeparatorsAboveRedEye = 1;
// The eye in photo pixels: the pupil's centre and radius.
constexpr POINT kPupil{450, 140};
constexpr int kPupilRadius = 11;
// How far from the pupil the correction may reach: its square is four times the pupil wide.
constexpr int kReach = 4 * kPupilRadius + 8;
// The caption of the suite's once-only notices: the application's name.
constexpr char kNoticeTitle[] = "Kelvo Lumiva 13";

bool Reddish(QRgb c) { return qRed(c) - qGreen(c) > 60; }

// The eye drawn into the camera photo, and djpeg's pixels of the result beside it.
bool DrawsTheEye(const fs::path& files) {
  const auto circle = [](int r) {
    return "circle " + std::to_string(kPupil.x) + "," + std::to_string(kPupil.y) + " " + std::to_string(kPupil.x + r) +
           "," + std::to_string(kPupil.y);
  };
  const std::string highlight = "circle " + std::to_string(kPupil.x - 3) + "," + std::to_string(kPupil.y - 3) + " " +
                                std::to_string(kPupil.x - 2) + "," + std::to_string(kPupil.y - 3);
  return RunTool({"convert", "coffee.jpg", "-fill", "#E6DCD2", "-draw", circle(2 * kPupilRadius + 4), "-fill",
                  "#C41E1A", "-draw", circle(kPupilRadius), "-fill", "#FFFFFF", "-draw", highlight, "-quality", "95",
                  "coffee.jpg"},
                 files) &&
         RunTool({"djpeg", "-pnm", "-outfile", "coffee.ppm", "coffee.jpg"}, files);
}

using Desk = EditorDesk;

// The photo at 100 % with its red pupil on the screen.
bool Opens(Desk& desk) {
  if (!ShowsThePhoto(desk)) return false;
  const POINT pupil = desk.OnScreen(kPupil);
  if (!Reddish(Grab(desk.Shot()).pixel(pupil.x + 2, pupil.y + 2))) return desk.Fail("the red pupil is not shown");
  return true;
}

// The red-eye tool's button, then a click beside the pupil: the notice, answered with Return,
// and the pupil grey on the screen.
bool CorrectsTheEye(Desk& desk) {
  const POINT redEye = ToolColumnButton(desk, kButtonsAboveRedEye, kSeparatorsAboveRedEye);
  if (!desk.Click(redEye)) return desk.Fail("xdotool did not click the tool column");
  // The tool's own cursor over the photo, then the click a few pixels off the pupil's centre.
  const POINT at = desk.OnScreen(POINT{kPupil.x + 3, kPupil.y + 2});
  if (!desk.Click(at)) return desk.Fail("xdotool did not click beside the pupil");
  if (!WaitFor(kPatience, [&] { return WindowActive(kNoticeTitle, desk.files); })) {
    return desk.Fail("the first correction did not bring the notice (was the red-eye tool at " +
                     std::to_string(redEye.x) + "," + std::to_string(redEye.y) + " chosen?)");
  }
  desk.Photograph("editor_red_eye_notice.png");
  if (!Keys({"Return"}, desk.files) ||
      !WaitFor(kPatience, [&] { return !WindowShown(kNoticeTitle, desk.files); })) {
    return desk.Fail("Return did not close the notice");
  }
  const POINT pupil = desk.OnScreen(kPupil);
  if (!screen_area::Stands(desk.Shot(), RECT{pupil.x + 2, pupil.y + 2, pupil.x + 3, pupil.y + 3}, kPatience,
                           [](const QImage& now) { return !Reddish(now.pixel(0, 0)); })) {
    return desk.Fail("the pupil is still red on the screen");
  }
  desk.Photograph("editor_red_eye_corrected.png");
  return true;
}

// Save As: the pupil grey in the file, every pixel away from the corrected square djpeg's.
bool SavesTheCorrection(Desk& desk) {
  QImage saved;
  if (!SavesAs(desk, "corrected.png", saved)) return false;
  const QImage photo =
      QImage(QString::fromStdString((desk.files / "coffee.ppm").string())).convertToFormat(QImage::Format_RGB32);
  int red = 0, elsewhere = 0;
  for (int y = 0; y < kPhotoHeight; ++y) {
    for (int x = 0; x < kPhotoWidth; ++x) {
      const double d = std::hypot(x - kPupil.x, y - kPupil.y);
      if (d <= kPupilRadius - 2 && Reddish(saved.pixel(x, y))) ++red;
      if (std::abs(x - kPupil.x) > kReach || std::abs(y - kPupil.y) > kReach) {
        elsewhere += saved.pixel(x, y) != photo.pixel(x, y) ? 1 : 0;
      }
    }
  }
  std::printf("editor_red_eye_window: %d red pupil pixels left, %d pixels changed away from the eye\n", red, elsewhere);
  if (red > 0) return desk.Fail(std::to_string(red) + " pixels of the saved pupil are still red");
  if (elsewhere > 0) return desk.Fail(std::to_string(elsewhere) + " pixels away from the eye changed");
  return true;
}

std::vector<std::string> Session(const std::string& screenshot) {
  return RunEditorOnPhoto("editor_red_eye_window", "kelvo-editor-red-eye", screenshot, DrawsTheEye,
                          [&](const fs::path& files, Child&, std::vector<std::string>& failures) {
                            Desk desk{screenshot, files, "editor_red_eye_step.png", failures};
                            if (!Opens(desk)) return;
                            desk.Photograph(fs::path(screenshot).filename().string());
                            (void)(CorrectsTheEye(desk) && SavesTheCorrection(desk));
                          });
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("editor_red_eye_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "editor_red_eye_window", Main); }
