// SPDX-License-Identifier: GPL-3.0-or-later
// The remove-movement wizard run from the main program's browser on a real desktop: "klu /b" on
// a folder of five shots that ImageMagick makes from one scene with a square crossing it. Through
// the X server a click and Ctrl+A select the shots, the View menu (Alt+V, T) opens the Tasks
// panel, whose "Remove moving objects" task starts the wizard; Next loads the shots, Next on the
// points page (the shots already line up) leads to the create-image page, whose preview shows
// the scene without the square (photographed, the screenshot of this program). In manual mode a
// rectangle dragged from the middle of the picture to beyond its lower left corner opens the
// choice of shots (photographed), whose first entry Return takes: the first shot's square comes
// back there. Next builds the picture at full size and the finish page saves it. ImageMagick
// reads the result: the size of the shots, equal to the median of the shots away from the
// rectangle, the first square present and the others gone.
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/wizard_screen.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::Keys;
using editor_screen::Photograph;
using editor_screen::RunTool;
using window_program::WaitFor;
using wizard_screen::kPatience;
using wizard_screen::Pause;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kWizardTitle[] = "Remove moving objects";
constexpr char kChoiceTitle[] = "Take this place from";
// The place of the task one above the last once the task list is scrolled to its end.
constexpr POINT kRemoveTask{1085, 970};
// With the wizard at (120, 100) in 1000 x 720: a point in the middle of the fitted picture and
// one beyond its lower left corner.
constexpr POINT kPictureMiddle{620, 420};
constexpr POINT kBeyondLowerLeft{150, 690};
constexpr int kWidth = 900, kHeight = 600;
constexpr int kShots = 5;
// The square of shot k: 80 x 160 pixels from (40 + 170 k, 260).
int SquareLeft(int k) { return 40 + 170 * k; }

bool MakeShots(const fs::path& work, const fs::path& folder) {
  fs::create_directories(folder);
  const std::string scene = (work / "scene.png").string();
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  if (!RunTool({"convert", "-seed", "5", "-size", size, "plasma:fractal", "-blur", "0x2", "-depth", "8", scene}, work))
    return false;
  for (int k = 0; k < kShots; ++k) {
    const std::string square =
        "rectangle " + std::to_string(SquareLeft(k)) + ",260 " + std::to_string(SquareLeft(k) + 80) + ",420";
    const std::string shot = (folder / ("shot" + std::to_string(k) + ".png")).string();
    if (!RunTool({"convert", scene, "-fill", "rgb(250,20,200)", "-draw", square, "-depth", "8", shot}, work))
      return false;
  }
  return true;
}

std::string Output(const std::string& command) { return window_program::CommandOutput({"sh", "-c", command}); }

// ImageMagick's colour of one pixel of the image as "r,g,b".
std::string PixelOf(const fs::path& image, int x, int y) {
  return Output("convert '" + image.string() + "' -format '%[fx:int(255*u.r)],%[fx:int(255*u.g)],%[fx:int(255*u.b)]' " +
                "-crop 1x1+" + std::to_string(x) + "+" + std::to_string(y) + " info:");
}

struct Session {
  const fs::path& root;
  std::string screenshot;
  std::vector<std::string>& failures;
  bool Fail(const std::string& what) {
    failures.push_back(what);
    return false;
  }
  bool Drag(POINT from, POINT to) {
    return RunTool({"xdotool", "mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1",
                    "mousemove", std::to_string((from.x + to.x) / 2), std::to_string((from.y + to.y) / 2), "mousemove",
                    std::to_string(to.x), std::to_string(to.y), "mouseup", "1"},
                   root);
  }
  bool ManualRectangle() {
    if (!Keys({"alt+m"}, root)) return Fail("Alt+M did not reach the create-image page");
    Pause(1000);
    if (!Drag(kPictureMiddle, kBeyondLowerLeft) ||
        !WaitFor(kPatience, [&] { return editor_screen::WindowActive(kChoiceTitle, root); })) {
      return Fail("a rectangle dragged in manual mode did not open the choice of shots");
    }
    Pause(2000);
    Photograph(editor_screen::Sibling(screenshot, "remove_movement_choice.png"), failures);
    if (!Keys({"Return"}, root) ||
        !WaitFor(kPatience, [&] { return editor_screen::WindowActive(kWizardTitle, root); })) {
      return Fail("Return did not take the first shot");
    }
    return true;
  }
  bool Steps(const fs::path& saved) {
    if (const std::string failure = wizard_screen::OpenTaskFromListEnd(0, kRemoveTask, kWizardTitle, root);
        !failure.empty()) {
      return Fail(failure);
    }
    if (!wizard_screen::ClickNext(root)) return Fail("Next did not leave the image page");
    Pause(8000);
    if (!wizard_screen::ClickNext(root)) return Fail("Next did not leave the points page");
    Pause(6000);
    Photograph(screenshot, failures);
    if (!ManualRectangle()) return false;
    Pause(2000);
    Photograph(editor_screen::Sibling(screenshot, "remove_movement_manual.png"), failures);
    if (!wizard_screen::ClickNext(root)) return Fail("Next did not leave the create-image page");
    Pause(6000);
    if (const std::string failure = wizard_screen::SaveFromFinishPage(saved, kWizardTitle, root); !failure.empty())
      return Fail(failure);
    return true;
  }
};

void CheckResult(const fs::path& folder, const fs::path& saved, std::vector<std::string>& failures) {
  const std::string size = window_program::CommandOutput({"identify", "-format", "%w %h", saved.string()});
  if (size != std::to_string(kWidth) + " " + std::to_string(kHeight)) failures.push_back("the result is " + size);
  std::string shots;
  for (int k = 0; k < kShots; ++k) shots += " '" + (folder / ("shot" + std::to_string(k) + ".png")).string() + "'";
  const fs::path median = folder.parent_path() / "median.png";
  Output("convert" + shots + " -evaluate-sequence median '" + median.string() + "'");
  // Away from the rectangle, which starts near the middle of the picture.
  const std::string right = "340x600+560+0";
  const std::string psnr =
      Output("compare -metric PSNR \\( '" + saved.string() + "' -crop " + right + " +repage \\) \\( '" +
             median.string() + "' -crop " + right + " +repage \\) null: 2>&1");
  std::printf("the right part against the median of the shots: %s dB\n", psnr.c_str());
  if (psnr != "inf" && std::atof(psnr.c_str()) < 40) failures.push_back("the result differs from the median: " + psnr);
  const std::string magenta = "250,20,200";
  if (PixelOf(saved, SquareLeft(0) + 40, 400) != magenta) {
    failures.push_back("the first shot's square is not where the rectangle took it: " + PixelOf(saved, 80, 400));
  }
  for (int k = 1; k < kShots; ++k) {
    if (PixelOf(saved, SquareLeft(k) + 40, 280) == magenta)
      failures.push_back("the square of shot " + std::to_string(k) + " remains");
  }
}

std::vector<std::string> Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-remove-movement");
  if (root.empty()) return {"no scratch folder"};
  const fs::path shots = root / "shots";
  if (!MakeShots(root, shots)) return {"ImageMagick did not make the shots"};
  const fs::path saved = root / "without.png";
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", shots.string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        Session session{root, screenshot, failures};
        if (session.Steps(saved)) CheckResult(shots, saved, failures);
      },
      "remove_movement_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("remove_movement_window", Run(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "remove_movement_window", Main); }
