// SPDX-License-Identifier: GPL-3.0-or-later
// The noise reduction wizard run from the main program's browser on a real desktop: "klu /b" on
// a folder of five frames that ImageMagick makes from one clean scene, each with its own
// Gaussian noise and the later ones shifted by a few pixels. Through the X server a click and
// Ctrl+A select the frames, the View menu (Alt+V, T) opens the Tasks panel, whose "Reduce noise
// in several photos" task starts the wizard; Next loads the frames, Next on the points page
// aligns them (its crop to the common area turned off), the create-image page shows the combined preview (photographed, the screenshot
// of this program), Next combines at full size and the finish page saves the result. ImageMagick
// measures it against the clean scene: well above one frame's PSNR.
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
using editor_screen::Photograph;
using editor_screen::RunTool;
using wizard_screen::kPatience;
using wizard_screen::Pause;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kWizardTitle[] = "Reduce noise in several photos";
// The place of the noise task (two above the last) once the task list is scrolled to its end
// and back by one line.
constexpr POINT kNoiseTask{1085, 970};
constexpr int kWidth = 900, kHeight = 600;
// The frames' shifts against the first, in pixels.
constexpr int kShifts[][2] = {{0, 0}, {4, -3}, {-5, 2}, {3, 5}, {-2, -4}};
// One frame lies near 27 dB from the scene; five averaged must gain this much at least.
constexpr double kGain = 5.0;

bool MakeFrames(const fs::path& work, const fs::path& folder) {
  fs::create_directories(folder);
  const std::string scene = (work / "scene.png").string();
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  if (!RunTool({"convert", "-seed", "7", "-size", size, "plasma:fractal", "-depth", "8", scene}, work))
    return false;
  int index = 0;
  for (const auto& shift : kShifts) {
    const std::string frame = (folder / ("frame" + std::to_string(index) + ".png")).string();
    const std::string srt = "450,300 1 0 " + std::to_string(450 + shift[0]) + "," + std::to_string(300 + shift[1]);
    if (!RunTool({"convert", scene, "-virtual-pixel", "edge", "-distort", "SRT", srt, "-seed",
                  std::to_string(11 + index), "-attenuate", "0.6", "+noise", "Gaussian", "-depth", "8", frame},
                 work)) {
      return false;
    }
    ++index;
  }
  return true;
}

// The PSNR of the image against the scene over the middle, away from the shifted borders.
double MiddlePsnr(const fs::path& image, const fs::path& scene) {
  const std::string crop = std::to_string(kWidth - 80) + "x" + std::to_string(kHeight - 80) + "+40+40";
  const std::string out = window_program::CommandOutput(
      {"sh", "-c", "compare -metric PSNR \\( '" + image.string() + "' -crop " + crop + " +repage \\) \\( '" +
                       scene.string() + "' -crop " + crop + " +repage \\) null: 2>&1"});
  return std::atof(out.c_str());
}

struct Session {
  const fs::path& root;
  std::string screenshot;
  std::vector<std::string>& failures;
  bool Fail(const std::string& what) {
    failures.push_back(what);
    return false;
  }
  bool Steps(const fs::path& saved) {
    if (const std::string failure = wizard_screen::OpenTaskFromListEnd(1, kNoiseTask, kWizardTitle, root);
        !failure.empty()) {
      return Fail(failure);
    }
    if (!wizard_screen::ClickNext(root)) return Fail("Next did not leave the image page");
    Pause(8000);
    // The points page's crop to the common area off (Alt+C): the result keeps the frames' size.
    if (!editor_screen::Keys({"alt+c"}, root)) return Fail("Alt+C did not reach the points page");
    Pause(2000);
    if (!wizard_screen::ClickNext(root)) return Fail("Next did not leave the points page");
    Pause(6000);
    Photograph(screenshot, failures);
    if (!wizard_screen::ClickNext(root)) return Fail("Next did not leave the create-image page");
    Pause(6000);
    Photograph(editor_screen::Sibling(screenshot, "denoise_wizard_finish.png"), failures);
    if (const std::string failure = wizard_screen::SaveFromFinishPage(saved, kWizardTitle, root); !failure.empty())
      return Fail(failure);
    return true;
  }
};

void CheckResult(const fs::path& work, const fs::path& folder, const fs::path& saved,
                 std::vector<std::string>& failures) {
  const std::string size = window_program::CommandOutput({"identify", "-format", "%w %h", saved.string()});
  if (size != std::to_string(kWidth) + " " + std::to_string(kHeight)) failures.push_back("the result is " + size);
  const double frame = MiddlePsnr(folder / "frame0.png", work / "scene.png");
  const double result = MiddlePsnr(saved, work / "scene.png");
  std::printf("PSNR against the clean scene: one frame %.2f dB, the result %.2f dB\n", frame, result);
  if (!(frame > 10 && result >= frame + kGain)) {
    failures.push_back("the result's PSNR " + std::to_string(result) + " dB does not beat one frame's " +
                       std::to_string(frame) + " dB by " + std::to_string(kGain));
  }
}

std::vector<std::string> Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-denoise");
  if (root.empty()) return {"no scratch folder"};
  const fs::path frames = root / "frames";
  if (!MakeFrames(root, frames)) return {"ImageMagick did not make the frames"};
  const fs::path saved = root / "combined.png";
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", frames.string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        Session session{root, screenshot, failures};
        if (session.Steps(saved)) CheckResult(root, frames, saved, failures);
      },
      "denoise_wizard_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("denoise_wizard_window", Run(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "denoise_wizard_window", Main); }
