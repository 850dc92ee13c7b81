// SPDX-License-Identifier: GPL-3.0-or-later
// The anaglyph wizard through the program's one-shot start on a real desktop: "klu /anaglyph"
// with a multi-picture file after it. The start runs the wizard alone, on no folder, so its
// image page lists nothing (photographed) and the file after the switch is not read. Through
// the X server the file's folder is typed into the folder picker of the page's browse button,
// which lists the file ticked; Next loads its two views, Next aligns them over the anaglyph
// page's preview (photographed, the screenshot of this program), Next builds the anaglyph full
// size and the finish page saves it as PNG, which ends the wizard and the program. ImageMagick
// reads the saved channels against the views: red the left view's grey (the default half-colour
// method), green and blue the right view, each over the area both views cover.
#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/anaglyph_screen.h"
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
using editor_screen::Sibling;
using anaglyph_screen::kViewHeight;
using anaglyph_screen::kViewWidth;
using window_program::WaitFor;
using wizard_screen::kPatience;
using wizard_screen::Pause;

constexpr char kWizardTitle[] = "Anaglyph";
constexpr char kPicker[] = "Browse for Folder";
// The wizard at (120, 100) in 1000 x 720: its image page's browse button and list, and the
// folder picker's OK button, on the screen.
constexpr POINT kBrowse{1080, 208};
constexpr RECT kList{150, 230, 1090, 700};
constexpr POINT kPickerOk{748, 674};

struct Session : wizard_screen::WizardRun {
  // The image page without a folder lists nothing; the folder typed into the folder picker that
  // its browse button opens (Return in "Look in", then OK) lists the file.
  bool ChooseFolder(const fs::path& folder) {
    const std::string shot = (root / "step.png").string();
    if (!screen_area::Stands(shot, kList, kPatience, [](const QImage&) { return true; }) ||
        screen_area::Colours(screen_area::Of(shot, kList)) > 100) {
      return Fail("the one-shot start's image page did not stand empty");
    }
    Photograph(Sibling(screenshot, "anaglyph_start_empty.png"), failures);
    Click(kBrowse);
    if (!WaitFor(kPatience, [&] { return editor_screen::WindowActive(kPicker, root); })) {
      return Fail("the browse button did not open the folder picker");
    }
    if (!Keys({"ctrl+a"}, root) || !RunTool({"xdotool", "type", "--delay", "10", folder.string()}, root) ||
        !Keys({"Return"}, root)) {
      return Fail("xdotool did not type the folder");
    }
    Pause(1000);
    if (editor_screen::WindowActive(kPicker, root)) Click(kPickerOk);
    if (!screen_area::Drawn(shot, kList, 100, kPatience)) return Fail("the folder picked did not list the file");
    return true;
  }
  void Click(POINT at) {
    RunTool({"xdotool", "mousemove", std::to_string(at.x), std::to_string(at.y), "click", "1"}, root);
  }
  bool Steps(const fs::path& folder, const fs::path& saved) {
    if (!WaitFor(kPatience, [&] { return editor_screen::WindowActive(kWizardTitle, root); })) {
      return Fail("the anaglyph wizard did not take the focus");
    }
    RunTool({"xdotool", "getactivewindow", "windowsize", "1000", "720", "windowmove", "120", "100"}, root);
    Pause(3000);
    if (!ChooseFolder(folder)) return false;
    return anaglyph_screen::PagesToSaved(*this, {}, saved);
  }
};

// ImageMagick's PSNR of one channel of two pictures, in dB ("inf" for equal ones).
double ChannelPsnr(const fs::path& a, const fs::path& b, const char* channel) {
  const std::string out = window_program::CommandOutput({"convert", a.string(), b.string(), "-channel", channel,
                                                          "-metric", "PSNR", "-compare", "-format", "%[distortion]",
                                                          "info:"});
  return out.rfind("inf", 0) == 0 ? 1e9 : std::atof(out.c_str());
}

// The saved anaglyph's channels against the views over the area both cover: the right view's
// corner lies at the left view's (width − saved width, height − saved height). Red is the left
// view's grey, green and blue the right view's own; the views are decoded by two libraries, so
// they agree within a few levels, not exactly.
void CheckSaved(const fs::path& root, const fs::path& saved, std::vector<std::string>& failures) {
  constexpr double kLeastPsnr = 40;
  const std::string size = window_program::CommandOutput({"identify", "-format", "%m %w %h", saved.string()});
  int w = 0, h = 0;
  if (std::sscanf(size.c_str(), "PNG %d %d", &w, &h) != 2 || w <= 0 || h <= 0) {
    failures.push_back("the saved anaglyph is " + size);
    return;
  }
  const std::string area = std::to_string(w) + "x" + std::to_string(h);
  const fs::path grey = root / "expected_grey.png", right = root / "expected_right.png";
  if (!RunTool({"convert", "left.jpg", "-crop", area + "+" + std::to_string(kViewWidth - w) + "+" +
                std::to_string(kViewHeight - h), "+repage", "-grayscale", "Rec601Luma", "-type", "TrueColor",
                grey.string()}, root) ||
      !RunTool({"convert", "right.jpg", "-crop", area + "+0+0", "+repage", right.string()}, root)) {
    failures.push_back("ImageMagick did not cut the expected channels");
    return;
  }
  const double red = ChannelPsnr(saved, grey, "R"), green = ChannelPsnr(saved, right, "G"),
               blue = ChannelPsnr(saved, right, "B");
  std::printf("anaglyph_start_window: %s, PSNR red %.1f, green %.1f, blue %.1f dB\n", size.c_str(), red, green, blue);
  if (red < kLeastPsnr || green < kLeastPsnr || blue < kLeastPsnr) {
    failures.push_back("the saved anaglyph's channels are not the views' mix (" + size + ")");
  }
}

std::vector<std::string> Run(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-anaglyph-start");
  if (root.empty()) return {"no scratch folder"};
  const fs::path folder = root / "photos", stereo = folder / "stereo.mpo";
  if (!anaglyph_screen::MakeStereoFile(root, stereo)) {
    return {"ImageMagick and exiftool did not make the multi-picture file"};
  }
  const fs::path saved = root / "out" / "stereo_3d.png";
  fs::create_directories(saved.parent_path());
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/anaglyph", stereo.string()}, kWizardTitle, kPatience,
      [&] { return editor_screen::WindowShown(kWizardTitle, root); },
      [&](std::vector<std::string>& failures) {
        Session session{{root, screenshot, failures}};
        if (session.Steps(folder, saved)) CheckSaved(root, saved, failures);
      },
      "anaglyph_start_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("anaglyph_start_window", Run(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "anaglyph_start_window", Main); }
