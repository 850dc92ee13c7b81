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
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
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
constexpr int kViewWidth = 600, kViewHeight = 400, kShiftX = 24, kShiftY = 8;

std::string Big16(uint32_t v) { return {static_cast<char>(v >> 8), static_cast<char>(v)}; }
std::string Big32(uint32_t v) { return Big16(v >> 16) + Big16(v & 0xFFFF); }

std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The two JPEG files as one multi-picture file: after the first one's start marker an "MPF"
// segment whose big-endian index gives the version and two entries, the first picture the
// base one with its size, the second with its offset from the index's byte order mark.
std::string MultiPicture(const std::string& first, const std::string& second) {
  constexpr uint32_t kIndexFields = 2 + 2 * 12 + 4, kEntries = 2 * 16;
  constexpr uint32_t kSegment = 2 + 4 + 8 + kIndexFields + kEntries;
  const uint32_t firstSize = static_cast<uint32_t>(first.size()) + 2 + kSegment;
  const uint32_t secondOffset = firstSize - (2 + 2 + 2 + 4);
  std::string index = "MM" + Big16(42) + Big32(8) + Big16(2);
  index += Big16(0xB000) + Big16(7) + Big32(4) + "0100";
  index += Big16(0xB002) + Big16(7) + Big32(kEntries) + Big32(8 + kIndexFields);
  index += Big32(0);
  index += Big32(0x20030000) + Big32(firstSize) + Big32(0) + Big32(0);
  index += Big32(0) + Big32(static_cast<uint32_t>(second.size())) + Big32(secondOffset) + Big32(0);
  return first.substr(0, 2) + "\xFF\xE2" + Big16(kSegment) + std::string("MPF\0", 4) + index + first.substr(2) + second;
}

bool MakeStereoFile(const fs::path& work, const fs::path& target) {
  const std::string scene = (work / "scene.png").string();
  const std::string size = std::to_string(kViewWidth) + "x" + std::to_string(kViewHeight);
  if (!RunTool({"convert", "-seed", "3", "-size", "660x440", "plasma:fractal", "-seed", "5", "-attenuate", "2", "+noise",
                "Gaussian", scene},
               work) ||
      !RunTool({"convert", scene, "-crop", size + "+0+0", "+repage", "-quality", "92", "left.jpg"}, work) ||
      !RunTool({"convert", scene, "-crop", size + "+" + std::to_string(kShiftX) + "+" + std::to_string(kShiftY), "+repage",
                "-quality", "92", "right.jpg"},
               work)) {
    return false;
  }
  fs::create_directories(target.parent_path());
  std::ofstream(target, std::ios::binary) << MultiPicture(FileBytes(work / "left.jpg"), FileBytes(work / "right.jpg"));
  // exiftool's reading of the second picture is the right view.
  return window_program::CommandOutput({"exiftool", "-b", "-MPImage2", target.string()}) == FileBytes(work / "right.jpg");
}

struct Session {
  const fs::path& root;
  std::string screenshot;
  std::vector<std::string>& failures;
  bool Fail(const std::string& what) {
    failures.push_back(what);
    return false;
  }
  bool Next() { return wizard_screen::ClickNext(root); }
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
    if (!Next()) return Fail("Next did not leave the image page");
    Pause(4000);
    Photograph(Sibling(screenshot, "anaglyph_points.png"), failures);
    if (!Next()) return Fail("Next did not leave the point page");
    Pause(4000);
    Photograph(screenshot, failures);
    if (!Next()) return Fail("Next did not leave the anaglyph page");
    Pause(4000);
    if (const std::string failure = wizard_screen::SaveFromFinishPage(saved, kWizardTitle, root); !failure.empty()) {
      return Fail(failure);
    }
    return true;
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
  if (!MakeStereoFile(root, root / "photos" / "stereo.mpo")) {
    return {"ImageMagick and exiftool did not make the multi-picture file"};
  }
  const fs::path saved = root / "out" / "stereo_3d.jpg";
  fs::create_directories(saved.parent_path());
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", (root / "photos").string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        Session session{root, screenshot, failures};
        if (session.Steps(saved)) CheckSaved(saved, failures);
      },
      "anaglyph_window");
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("anaglyph_window", Run(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "anaglyph_window", Main); }
