// SPDX-License-Identifier: GPL-3.0-or-later
// The panorama wizard run from the main program's browser on a real desktop: "klu /b" on a
// folder of four overlapping photos that nona renders from one wide picture (the first tagged
// by exiftool). Through the X server a click and Ctrl+A select the photos, the View menu (Alt+V,
// T) opens the Tasks panel, whose "Panorama" task starts the wizard. Next takes the
// ticked photos through the arrange page and merges them on the merge page; the overlaps page
// shows the red overlaps and the blue horizon (photographed). The horizon's right handle, found
// on the screen, is dragged up and the stitched panorama comes back with the line tilted
// (photographed); a click in the first overlap opens the manual correction (photographed),
// where a point is dragged and OK stitches again. Next shows the crop page (photographed) and
// renders the panorama; the finish page saves it (Alt+S, a path typed into Save As, Return on
// the format page). ImageMagick's identify reads the saved size, exiftool the first photo's
// camera. The program runs with user folders of its own.
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/panorama_photos.h"
#include "klu/tests/screen_area.h"
#include "klu/tests/wizard_screen.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::Photograph;
using editor_screen::RunTool;
using editor_screen::Sibling;
using editor_screen::WindowActive;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kWizardTitle[] = "Panorama";
constexpr char kCorrectTitle[] = "Correct the matched points";
using wizard_screen::ActiveWindowRect;
using wizard_screen::kPatience;
using wizard_screen::Pause;
// The Tasks panel's first photo-combining task, on the 1280 x 1024 screen.
constexpr POINT kPanoramaTask{1085, 992};

constexpr QRgb kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF, kRed = 0xFFFF0000;
constexpr QRgb kFirstMarker = 0xFF800000;

bool Drag(POINT from, POINT to, const fs::path& root) {
  const POINT half{(from.x + to.x) / 2, (from.y + to.y) / 2};
  return RunTool({"xdotool", "mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1", "sleep",
                  "0.3", "mousemove", std::to_string(half.x), std::to_string(half.y), "sleep", "0.3", "mousemove",
                  std::to_string(to.x), std::to_string(to.y), "sleep", "0.3", "mouseup", "1"},
                 root);
}

// The horizon's handles on a photograph of the area: 6 x 6 white squares with blue on their
// left, in screen coordinates, left to right.
std::vector<POINT> Handles(const QImage& area, const RECT& where) {
  std::vector<POINT> found;
  for (int y = 0; y + 6 < area.height(); ++y) {
    for (int x = 1; x + 6 < area.width(); ++x) {
      if (area.pixel(x - 1, y) != kBlue) continue;
      bool white = true;
      for (int j = 0; j < 6 && white; ++j)
        for (int i = 0; i < 6 && white; ++i) white = area.pixel(x + i, y + j) == kWhite;
      if (!white) continue;
      const POINT centre{where.left + x + 3, where.top + y + 3};
      bool known = false;
      for (const POINT& p : found) known = known || (std::abs(p.x - centre.x) < 10 && std::abs(p.y - centre.y) < 10);
      if (!known) found.push_back(centre);
    }
  }
  std::sort(found.begin(), found.end(), [](POINT a, POINT b) { return a.x < b.x; });
  return found;
}

// The first run of at least `length` pixels of the colour, row by row: its left end and length.
std::optional<std::pair<POINT, int>> RunOf(const QImage& area, const RECT& where, QRgb colour, int length) {
  for (int y = 0; y < area.height(); ++y) {
    for (int x = 0, run = 0; x < area.width(); ++x) {
      run = area.pixel(x, y) == colour ? run + 1 : 0;
      if (run == length) {
        int end = x;
        while (end + 1 < area.width() && area.pixel(end + 1, y) == colour) ++end;
        return std::make_pair(POINT{where.left + x - length + 1, where.top + y}, end - x + length);
      }
    }
  }
  return std::nullopt;
}

struct Run {
  const fs::path& root;
  std::string screenshot;
  std::vector<std::string>& failures;
  std::string shot() const { return (root / "step.png").string(); }
  bool Fail(const std::string& what) {
    failures.push_back(what);
    return false;
  }
  bool Next() const { return wizard_screen::ClickNext(root); }
};

bool OpenWizard(Run& run) {
  if (const std::string failure = wizard_screen::OpenCombiningTasks(run.root, true); !failure.empty()) {
    return run.Fail(failure);
  }
  RunTool({"xdotool", "mousemove", std::to_string(kPanoramaTask.x), std::to_string(kPanoramaTask.y), "click", "1"},
          run.root);
  if (!WaitFor(kPatience, [&] { return WindowActive(kWizardTitle, run.root); })) {
    return run.Fail("the Tasks panel's Panorama task did not open the panorama wizard");
  }
  // Larger, so that the views show the panorama large enough to handle.
  RunTool({"xdotool", "getactivewindow", "windowsize", "1100", "800", "windowmove", "90", "100"}, run.root);
  Pause(1500);
  return true;
}

// Waits until the wizard shows at least `count` of the horizon's handles; answers them.
std::vector<POINT> WaitForHandles(Run& run, size_t count) {
  std::vector<POINT> handles;
  WaitFor(kPatience, [&] {
    const RECT wizard = ActiveWindowRect();
    handles = Handles(screen_area::Now(run.shot(), wizard), wizard);
    return handles.size() >= count;
  });
  return handles;
}

bool CheckOverlaps(Run& run) {
  // The image page loads the ticked photos, the arrange page lays them in a row, the merge page
  // merges them on its Next.
  for (const char* page : {"image", "arrange", "merge"}) {
    if (!run.Next()) return run.Fail(std::string("Next did not leave the ") + page + " page");
    Pause(2500);
  }
  const std::vector<POINT> handles = WaitForHandles(run, 2);
  if (handles.size() != 2) return run.Fail("the overlaps page showed no horizon with two handles");
  Pause(1000);
  Photograph(Sibling(run.screenshot, "browser_panorama_overlaps.png"), run.failures);
  const POINT right = handles[1];
  if (!Drag(right, POINT{right.x, right.y - 40}, run.root)) return run.Fail("xdotool did not drag the handle");
  Pause(3000);
  // The left end goes down as far as the right one went up (the right one may now stand at the
  // view's edge, half hidden).
  const std::vector<POINT> tilted = WaitForHandles(run, 1);
  if (tilted.empty() || tilted.front().y < handles.front().y + 25) {
    return run.Fail("dragging the right handle up did not tilt the horizon");
  }
  Photograph(Sibling(run.screenshot, "browser_panorama_tilted.png"), run.failures);
  // The release stitches again, which takes longer on a loaded machine: the outlines come back
  // when it is done.
  const RECT wizard = ActiveWindowRect();
  std::optional<std::pair<POINT, int>> overlap;
  WaitFor(kPatience, [&] {
    overlap = RunOf(screen_area::Now(run.shot(), wizard), wizard, kRed, 12);
    return overlap.has_value();
  });
  if (!overlap) return run.Fail("the overlaps page outlined no overlap in red");
  const POINT inside{overlap->first.x + overlap->second / 2, overlap->first.y + 5};
  RunTool({"xdotool", "mousemove", std::to_string(inside.x), std::to_string(inside.y), "click", "1"}, run.root);
  if (!WaitFor(kPatience, [&] { return WindowActive(kCorrectTitle, run.root); })) {
    return run.Fail("a click in the overlap did not open the manual correction");
  }
  Pause(1500);
  Photograph(Sibling(run.screenshot, "browser_panorama_correct.png"), run.failures);
  const RECT dialog = ActiveWindowRect();
  const auto marker = RunOf(screen_area::Now(run.shot(), dialog), dialog, kFirstMarker, 3);
  if (!marker) return run.Fail("the manual correction showed no marker of the first point");
  const POINT on{marker->first.x + marker->second / 2, marker->first.y + marker->second / 2};
  Drag(on, POINT{on.x + 4, on.y + 3}, run.root);
  Pause();
  // OK, at its place in the dialog's template of 400 x 230 units (Return would press the
  // focused zoom button).
  const POINT ok{dialog.left + (dialog.right - dialog.left) * 314 / 400,
                 dialog.top + (dialog.bottom - dialog.top) * 214 / 230};
  if (!RunTool({"xdotool", "mousemove", std::to_string(ok.x), std::to_string(ok.y), "click", "1"}, run.root) ||
      !WaitFor(kPatience, [&] { return WindowActive(kWizardTitle, run.root); })) {
    return run.Fail("OK did not close the manual correction");
  }
  return true;
}

bool CropRenderAndSave(Run& run, const fs::path& saved) {
  Pause(3000);
  if (!run.Next()) return run.Fail("Next did not leave the overlaps page");
  Pause(3000);
  Photograph(run.screenshot, run.failures);
  if (!run.Next()) return run.Fail("Next did not leave the crop page");
  Pause(3000);
  if (const std::string failure = wizard_screen::SaveFromFinishPage(saved, kWizardTitle, run.root); !failure.empty()) {
    return run.Fail(failure);
  }
  return true;
}

void CheckSaved(const fs::path& saved, std::vector<std::string>& failures) {
  std::string size;
  int w = 0, h = 0;
  if (!OutputOf({"identify", "-format", "%w %h", saved.string()}, size) || std::sscanf(size.c_str(), "%d %d", &w, &h) != 2) {
    return failures.push_back("identify could not read the saved panorama");
  }
  // Four frames 25 degrees apart: far wider than one, no taller.
  if (w < 2 * 400 || h > 300) failures.push_back("the saved panorama is " + size);
  std::string camera;
  const std::string expected = std::string(panorama_photos::kMake) + "\n" + panorama_photos::kModel + "\n";
  if (!OutputOf({"exiftool", "-s3", "-Make", "-Model", saved.string()}, camera) || camera != expected) {
    failures.push_back("the saved panorama lacks the first photo's camera: " + camera);
  }
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-browser-panorama");
  if (root.empty()) return {"no scratch folder"};
  if (!panorama_photos::MakePhotos(root)) return {"ImageMagick, nona or exiftool did not make the photos"};
  const fs::path saved = root / "out" / "panorama.jpg";
  fs::create_directories(saved.parent_path());
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", (root / "photos").string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        Run run{root, screenshot, failures};
        if (OpenWizard(run) && CheckOverlaps(run) && CropRenderAndSave(run, saved)) CheckSaved(saved, failures);
      },
      "browser_panorama_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("browser_panorama_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_panorama_window", Main); }
