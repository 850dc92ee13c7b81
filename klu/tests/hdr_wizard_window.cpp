// SPDX-License-Identifier: GPL-3.0-or-later
// The HDR wizard run from the main program's browser on a real desktop: "klu /b" on a folder of
// three exposures that ImageMagick makes from one 16-bit scene (0.8, 1.6 and 3.2 times it,
// clipped to 8 bits; the middle one loses its brightest and darkest parts). Through the X
// server a click and Ctrl+A select them, the Tasks panel's "HDR" task starts the wizard; after
// each Next the program waits for the header band and the page below it to show the next page
// and for the wizard to stand drawn. The order page and the points page, which aligns the
// exposures on its own, are photographed; the blend page's preview shows the blend
// (photographed, the screenshot of this program); Next blends at full size. On the finish page
// a save under /proc, where no file can be made, shows one message and keeps the wizard; "Open
// in the editor" then hands the result over, and the editor's Save As writes it. ImageMagick
// reads the written picture: the size of the exposures, far fewer clipped highlights and
// crushed shadows than the normal exposure, and within a loose PSNR of enfuse's fusion of the
// same files.
#include <QImage>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/screen_area.h"
#include "klu/tests/wizard_screen.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::Keys;
using editor_screen::Photograph;
using editor_screen::RunTool;
using editor_screen::WindowActive;
using window_program::WaitFor;
using wizard_screen::kPatience;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kWizardTitle[] = "HDR";
// The title of the program's message boxes.
constexpr char kBoxTitle[] = "Kelvo";
// The HDR task five lines above the end of the combining tasks, at the place one above the last.
constexpr int kLinesBack = 5;
constexpr POINT kHDRTask{1085, 970};
constexpr int kWidth = 900, kHeight = 600;
const char* const kExposures[][2] = {{"dark.png", "0.8"}, {"normal.png", "1.6"}, {"bright.png", "3.2"}};
// The wizard's header band, where every page shows texts of its own, and its button bar.
constexpr int kHeaderHeight = 90, kButtonBarHeight = 70;

bool MakeExposures(const fs::path& work, const fs::path& folder) {
  fs::create_directories(folder);
  const std::string scene = (work / "scene.png").string();
  const std::string size = std::to_string(kWidth) + "x" + std::to_string(kHeight);
  if (!RunTool({"convert", "-seed", "7", "-size", size, "plasma:fractal", "-seed", "3", "-attenuate", "0.5", "+noise",
                "Gaussian", "-depth", "16", scene},
               work)) {
    return false;
  }
  for (const auto& [name, factor] : kExposures) {
    if (!RunTool({"convert", scene, "-evaluate", "multiply", factor, "-depth", "8", (folder / name).string()}, work))
      return false;
  }
  return true;
}

std::string Output(const std::string& command) { return window_program::CommandOutput({"sh", "-c", command}); }

// The share of pixels whose grey level ImageMagick finds at the white end (or, negated, at
// the black end).
double ClippedShare(const fs::path& image, bool shadows) {
  return std::atof(Output("convert '" + image.string() + "' -colorspace gray " + (shadows ? "-negate " : "") +
                          "-threshold 98% -format '%[fx:mean]' info:")
                       .c_str());
}

struct Session {
  const fs::path& root;
  std::string screenshot;
  std::vector<std::string>& failures;
  bool Fail(const std::string& what) {
    failures.push_back(what);
    return false;
  }
  // Next clicked; true once both the header band and the page below it differ from the page
  // before (the header shows the next page's texts at once, its body only once the page has
  // done its work) and the wizard stands drawn.
  bool NextPage() {
    const RECT wizard = wizard_screen::ActiveWindowRect();
    const std::string shot = (root / "page.png").string();
    const QImage before = screen_area::Now(shot, wizard);
    const int width = before.width(), body = before.height() - kHeaderHeight - kButtonBarHeight;
    const auto header = [&](const QImage& image) { return image.copy(0, 0, width, kHeaderHeight); };
    const auto page = [&](const QImage& image) { return image.copy(0, kHeaderHeight, width, body); };
    return wizard_screen::ClickNext(root) && screen_area::Stands(shot, wizard, kPatience, [&](const QImage& now) {
             return header(now) != header(before) && page(now) != page(before);
           });
  }

  // The finish page's Save As (Alt+S) to a file under /proc, Return on the format page; then
  // the message box answered, and the wizard active again.
  bool FailedSave() {
    if (!Keys({"alt+s"}, root) || !WaitFor(kPatience, [&] { return WindowActive("Save As", root); }))
      return Fail("the finish page's save button (Alt+S) did not open Save As");
    if (!Keys({"ctrl+a"}, root) || !RunTool({"xdotool", "type", "--delay", "10", "/proc/kelvo-hdr.png"}, root) ||
        !Keys({"Return"}, root)) {
      return Fail("xdotool did not type the name");
    }
    const auto formatPage = [&] {
      const std::string name = window_program::CommandOutput({"xdotool", "getactivewindow", "getwindowname"});
      return !name.empty() && name != "Save As\n" && name != std::string(kWizardTitle) + "\n" &&
             name != std::string(kBoxTitle) + "\n";
    };
    if (!WaitFor(kPatience, formatPage) || !Keys({"Return"}, root)) return Fail("no format page to take");
    if (!WaitFor(kPatience, [&] { return WindowActive(kBoxTitle, root); }))
      return Fail("a save that cannot write showed no message");
    if (!Keys({"Return"}, root) || !WaitFor(kPatience, [&] { return WindowActive(kWizardTitle, root); }))
      return Fail("the wizard did not stay after the message");
    return true;
  }
  // "Open in the editor" (Alt+E) closes the wizard; the editor's Save As writes the picture.
  bool ThroughTheEditor(const fs::path& saved) {
    if (!Keys({"alt+e"}, root) || !WaitFor(kPatience, [&] { return !editor_screen::WindowShown(kWizardTitle, root); }))
      return Fail("after one message, Alt+E did not hand the result to the editor and close the wizard");
    if (!WaitFor(kPatience, [&] { return WindowActive(kTitle, root); }))
      return Fail("the main window did not come back");
    if (const std::string failure = editor_screen::SaveAs(saved, root, [&] { return fs::exists(saved); });
        !failure.empty()) {
      return Fail("the editor did not hold the result: " + failure);
    }
    return true;
  }
  bool Steps(const fs::path& saved) {
    if (const std::string failure = wizard_screen::OpenTaskFromListEnd(kLinesBack, kHDRTask, kWizardTitle, root);
        !failure.empty()) {
      return Fail(failure);
    }
    if (!NextPage()) return Fail("Next did not leave the image page");
    Photograph(editor_screen::Sibling(screenshot, "hdr_order_page.png"), failures);
    if (!NextPage()) return Fail("Next did not leave the order page");
    Photograph(editor_screen::Sibling(screenshot, "hdr_points_page.png"), failures);
    if (!NextPage()) return Fail("Next did not leave the points page: the exposures were not aligned");
    Photograph(screenshot, failures);
    if (!NextPage()) return Fail("Next did not leave the blend page");
    return FailedSave() && ThroughTheEditor(saved);
  }
};

void CheckResult(const fs::path& folder, const fs::path& saved, std::vector<std::string>& failures) {
  const std::string size = window_program::CommandOutput({"identify", "-format", "%w %h", saved.string()});
  if (size != std::to_string(kWidth) + " " + std::to_string(kHeight)) failures.push_back("the result is " + size);
  const fs::path normal = folder / "normal.png";
  for (const bool shadows : {false, true}) {
    const double before = ClippedShare(normal, shadows), after = ClippedShare(saved, shadows);
    std::printf("%s clipped: %.4f in the normal exposure, %.4f in the blend\n", shadows ? "shadows" : "highlights",
                before, after);
    if (!(after < before / 2)) failures.push_back(std::string("the blend did not bring back the ") +
                                                   (shadows ? "shadows" : "highlights"));
  }
  const fs::path fused = folder.parent_path() / "enfuse.tif";
  std::string inputs;
  for (const auto& exposure : kExposures) inputs += " '" + (folder / exposure[0]).string() + "'";
  Output("enfuse -o '" + fused.string() + "'" + inputs + " 2>/dev/null");
  const std::string psnr = Output("compare -metric PSNR '" + saved.string() + "' \\( '" + fused.string() +
                                  "' -alpha off -depth 8 \\) null: 2>&1");
  std::printf("the blend against enfuse's fusion: %s dB\n", psnr.c_str());
  if (std::atof(psnr.c_str()) < 15) failures.push_back("the blend is far from enfuse's fusion: " + psnr);
}

std::vector<std::string> Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-hdr-wizard");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "exposures";
  if (!MakeExposures(root, photos)) return {"ImageMagick did not make the exposures"};
  const fs::path saved = root / "blended.png";
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", photos.string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        Session session{root, screenshot, failures};
        if (session.Steps(saved)) CheckResult(photos, saved, failures);
      },
      "hdr_wizard_window");
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("hdr_wizard_window", Run(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "hdr_wizard_window", Main); }
