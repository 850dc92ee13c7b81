// SPDX-License-Identifier: GPL-3.0-or-later
// The image alignment wizard run from the main program's browser on a real desktop: "klu /b" on
// a folder of three photos that ImageMagick makes from one noisy scene, the second turned by 1.5
// degrees and shifted, the third shifted. Through the X server a click and Ctrl+A select the
// photos, the View menu (Alt+V, T) opens the Tasks panel, whose "Align photos" task starts the
// wizard with the photos ticked; Next loads them; the points page aligns them (photographed, the
// screenshot of this program); Next leads to the finish page and Finish saves every photo with
// the suffix "_align" beside the first one. identify reads the saved files: JPEG, each cropped
// to the area all three cover.
#include <QImage>

#include <cstdio>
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
using editor_screen::ClickAnswered;
using editor_screen::Photograph;
using editor_screen::RunTool;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kWizardTitle[] = "Align photos";
using wizard_screen::kPatience;
using wizard_screen::Pause;
// The place of the last task once the task list is scrolled to its end.
constexpr POINT kLastTask{1085, 992};
// The first photo of the points page's list once the wizard stands at (120, 100) in 1000 x 720.
constexpr POINT kSecondPhoto{1010, 290};
constexpr int kWidth = 900, kHeight = 600;

bool MakePhotos(const fs::path& work, const fs::path& folder) {
  fs::create_directories(folder);
  const std::string scene = (work / "scene.png").string();
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  return RunTool({"convert", "-seed", "7", "-size", size, "plasma:fractal", "-seed", "3", "-attenuate", "1.5", "+noise",
                  "Gaussian", "-depth", "8", scene},
                 work) &&
         RunTool({"convert", scene, "-quality", "92", (folder / "a.jpg").string()}, work) &&
         RunTool({"convert", scene, "-virtual-pixel", "white", "-distort", "SRT", "450.5,300.5 1 1.5 470.5,288.5",
                  "-quality", "92", (folder / "b.jpg").string()},
                 work) &&
         RunTool({"convert", scene, "-virtual-pixel", "white", "-distort", "SRT", "450.5,300.5 1 0 438.5,309.5",
                  "-quality", "92", (folder / "c.jpg").string()},
                 work);
}

struct Session {
  const fs::path& root;
  std::string screenshot;
  std::vector<std::string>& failures;
  bool Fail(const std::string& what) {
    failures.push_back(what);
    return false;
  }
  bool Steps() {
    if (const std::string failure = wizard_screen::OpenTaskFromListEnd(0, kLastTask, kWizardTitle, root);
        !failure.empty()) {
      return Fail(failure);
    }
    if (!wizard_screen::ClickNext(root)) return Fail("Next did not leave the image page");
    Pause(8000);
    Photograph(screenshot, failures);
    // The overlay of the second photo over the reference.
    ClickAnswered(kSecondPhoto, 1, root);
    Pause(3000);
    Photograph(editor_screen::Sibling(screenshot, "align_wizard_overlay.png"), failures);
    if (!wizard_screen::ClickNext(root)) return Fail("Next did not leave the points page");
    Pause(2000);
    Photograph(editor_screen::Sibling(screenshot, "align_wizard_finish.png"), failures);
    // Finish stands where Next stood.
    if (!wizard_screen::ClickNext(root)) return Fail("Finish was not clicked");
    return true;
  }
};

// Every photo saved beside the first as JPEG, all of one size a little smaller than the photos.
void CheckSaved(const fs::path& folder, std::vector<std::string>& failures) {
  std::string first;
  for (const char* name : {"a_align.jpg", "b_align.jpg", "c_align.jpg"}) {
    const fs::path saved = folder / name;
    if (!WaitFor(kPatience, [&] { return fs::exists(saved); })) {
      failures.push_back(std::string(name) + " was not saved");
      continue;
    }
    const std::string size = window_program::CommandOutput({"identify", "-format", "%m %w %h", saved.string()});
    int w = 0, h = 0;
    if (std::sscanf(size.c_str(), "JPEG %d %d", &w, &h) != 2 || w >= kWidth - 20 || w < kWidth - 60 ||
        h >= kHeight - 15 || h < kHeight - 60) {
      failures.push_back(std::string(name) + " is " + size);
    }
    if (first.empty()) first = size;
    if (size != first) failures.push_back(std::string(name) + " is " + size + ", the first " + first);
  }
}

std::vector<std::string> Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-align");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "photos";
  if (!MakePhotos(root, photos)) return {"ImageMagick did not make the photos"};
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", photos.string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        Session session{root, screenshot, failures};
        if (session.Steps()) CheckSaved(photos, failures);
      },
      "align_wizard_window");
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("align_wizard_window", Run(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "align_wizard_window", Main); }
