// SPDX-License-Identifier: GPL-3.0-or-later
// The anaglyph wizard run from the main program's browser on a real desktop: "klu /b" on a folder
// of one multi-picture file, joined here from two JPEG files that ImageMagick cuts from one noisy
// scene, the second view 24 pixels further right and 8 down. Through the X server a click
// selects the file, the View menu (Alt+V, T) opens the Tasks panel, whose "Anaglyph" task starts
// the wizard with the file ticked; Next loads its two views; the point page finds matching
// points across them (photographed); Next aligns the anaglyph over the preview (photographed,
// the screenshot of this program); Next builds it full size and the finish page saves it
// (Alt+S, a path typed into Save As, Return on the format page), which ends the wizard.
// ImageMagick's identify reads the saved size: the area both views cover.
#include <QImage>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/anaglyph_screen.h"
#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/wizard_screen.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::ClickAnswered;
using editor_screen::RunTool;
using editor_screen::Sibling;
using editor_screen::WindowActive;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kWizardTitle[] = "Anaglyph";
using wizard_screen::kPatience;
using wizard_screen::Pause;
// The task list shows its second task only in part: one step of its scroll bar brings it up to
// the first task's place.
constexpr POINT kTaskListDown{1264, 1006};
constexpr POINT kAnaglyphTask{1085, 992};
using anaglyph_screen::kShiftX;
using anaglyph_screen::kShiftY;
using anaglyph_screen::kViewHeight;
using anaglyph_screen::kViewWidth;

struct Session : wizard_screen::WizardRun {
  bool OpenWizard() {
    if (const std::string failure = wizard_screen::OpenCombiningTasks(root, false); !failure.empty()) return Fail(failure);
    if (!ClickAnswered(kTaskListDown, 1, root)) return Fail("the task list did not scroll");
    RunTool({"xdotool", "mousemove", std::to_string(kAnaglyphTask.x), std::to_string(kAnaglyphTask.y), "click", "1"}, root);
    if (!WaitFor(kPatience, [&] { return WindowActive(kWizardTitle, root); })) {
      return Fail("the Tasks panel's Anaglyph task did not open the anaglyph wizard");
    }
    return true;
  }
  bool Steps(const fs::path& saved) {
    if (!OpenWizard()) return false;
    RunTool({"xdotool", "getactivewindow", "windowsize", "1000", "720", "windowmove", "120", "100"}, root);
    Pause(3000);
    return anaglyph_screen::PagesToSaved(*this, Sibling(screenshot, "anaglyph_points.png"), saved);
  }
};

// The area both views cover, within a pixel of the shift (the alignment is found in the
// previews, two thirds of the full size).
void CheckSaved(const fs::path& saved, std::vector<std::string>& failures) {
  const std::string size = window_program::CommandOutput({"identify", "-format", "%m %w %h", saved.string()});
  int w = 0, h = 0;
  if (std::sscanf(size.c_str(), "JPEG %d %d", &w, &h) != 2 || std::abs(w - (kViewWidth - kShiftX)) > 1 ||
      std::abs(h - (kViewHeight - kShiftY)) > 1) {
    failures.push_back("the saved anaglyph is " + size);
  }
}

std::vector<std::string> Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-anaglyph");
  if (root.empty()) return {"no scratch folder"};
  if (!anaglyph_screen::MakeStereoFile(root, root / "photos" / "stereo.mpo")) {
    return {"ImageMagick and exiftool did not make the multi-picture file"};
  }
  const fs::path saved = root / "out" / "stereo_3d.jpg";
  fs::create_directories(saved.parent_path());
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", (root / "photos").string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        Session session{{root, screenshot, failures}};
        if (session.Steps(saved)) CheckSaved(saved, failures);
      },
      "anaglyph_window");
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("anaglyph_window", Run(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "anaglyph_window", Main); }
