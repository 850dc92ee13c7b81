// SPDX-License-Identifier: GPL-3.0-or-later
// A copy of 300 photos from the browser of the main program on a real desktop into a folder that
// already holds older versions of some of them: "klu /b" on the card folder of photos made by
// ImageMagick; through the X server a click and Ctrl+A select them, and the key c in the File
// menu (Alt+F), Copy to folder, takes the target, a folder on a small disk of the program's own.
// The question on the first taken name shows below the copy's painted progress window
// (photographed) and takes the keyboard. The disk is frozen, so that the copy stands still at
// its next write; Alt+A, "Replace all", answers the question for every taken name, the progress
// window's pause button is clicked and the disk thawed: the paused copy writes nothing, its
// window with both bars is photographed, and the button resumes it. Once the copy has ended
// rsync's dry run finds no difference between the card and the target. The program runs with
// user folders of its own.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/freezable_disk.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::ClickAnswered;
using editor_screen::Keys;
using editor_screen::KeysEachAnswered;
using editor_screen::Photograph;
using editor_screen::WindowActive;
using editor_screen::RunTool;
using std::chrono::seconds;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kTargetTitle[] = "Copy to Folder";
constexpr char kQuestionTitle[] = "Replace File";
constexpr char kProgressTitle[] = "^\\([0-9]+ %.*\\) Copying$";
constexpr char kPausedTitle[] = "^\\([0-9]+ % - paused\\) Copying$";
// The middle of the progress window's pause button from the window's top-left corner.
constexpr POINT kPauseButton{273, 207};
constexpr int kPhotos = 300;
// Every tenth photo is in the target folder already, in an older, smaller version.
constexpr int kTakenEvery = 10;
constexpr auto kPatience = seconds(120);
// The browser's second thumbnail cell in the Manager on the 1280 x 1024 screen.
constexpr RECT kCell{433, 180, 573, 270};
constexpr POINT kCellMiddle{(kCell.left + kCell.right) / 2, (kCell.top + kCell.bottom) / 2};

std::string PhotoName(int i) {
  std::string number = std::to_string(i);
  return "IMG_" + std::string(4 - number.size(), '0') + number + ".jpg";
}

// One ImageMagick run makes the photos, each of its own random plasma; `size` sets their pixels.
bool MakePhotos(const fs::path& folder, const std::string& size, int every) {
  fs::create_directories(folder);
  std::vector<std::string> convert{"convert", "-size", size};
  for (int i = 0; i < kPhotos; i += every) convert.push_back("plasma:");
  convert.insert(convert.end(), {"-quality", "85", "+adjoin", "tmp_%d.jpg"});
  if (!RunTool(convert, folder)) return false;
  std::error_code error;
  for (int i = 0, n = 0; i < kPhotos; i += every, ++n) {
    fs::rename(folder / ("tmp_" + std::to_string(n) + ".jpg"), folder / PhotoName(i), error);
    if (error) return false;
  }
  return true;
}

// Whether a shown window's whole title matches the extended regular expression.
bool TitleShown(const std::string& pattern, const fs::path& folder) {
  return RunTool({"xdotool", "search", "--onlyvisible", "--name", pattern}, folder);
}

// rsync's itemised dry run of the card onto the target (folder times aside): empty when both
// hold the same files with the same sizes, times and modes.
std::string Differences(const fs::path& card, const fs::path& target) {
  return window_program::CommandOutput(
      {"rsync", "-an", "--omit-dir-times", "--itemize-changes", card.string() + "/", target.string() + "/"});
}

// The target folder typed into the dialog's field and confirmed. On a loaded machine the dialog
// can be active before its field takes keys: keys typed then are lost, and Return copied to the
// folder the field held. Return goes once the typed text shows (more pixels changed than a
// caret's blink changes); the text is typed again, over the field's whole text, while the dialog
// stays and shows none of it.
bool TypeTarget(const fs::path& root, const fs::path& target) {
  constexpr int kTypedPixels = 200;
  const std::string shot = (root / "step.png").string();
  for (int attempt = 0; attempt < 3 && WindowActive(kTargetTitle, root); ++attempt) {
    const QImage before = screen_area::Now(shot, screen_area::kWholeScreen);
    if (!Keys({"ctrl+a"}, root) || !RunTool({"xdotool", "type", "--delay", "10", target.string()}, root)) return false;
    const bool shown = screen_area::Stands(shot, screen_area::kWholeScreen, seconds(20), [&](const QImage& now) {
      return screen_area::ChangedPixels(before, now) > kTypedPixels;
    });
    if (shown) return Keys({"Return"}, root);
  }
  return false;
}

// The photos selected and the copy to the target started by the browser's Copy to folder, picked
// by its key in the File menu.
bool StartCopy(const fs::path& root, const fs::path& target, std::vector<std::string>& failures) {
  const std::string shot = (root / "step.png").string();
  if (!screen_area::Stands(shot, kCell, kPatience, [](const QImage& cell) { return screen_area::Colours(cell) > 100; })) {
    failures.push_back("the browser did not show the photos' thumbnails");
    return false;
  }
  if (!ClickAnswered(kCellMiddle, 1, root) || !KeysEachAnswered({"ctrl+a"}, root)) {
    failures.push_back("a click and Ctrl+A did not select the photos");
    return false;
  }
  if (!KeysEachAnswered({"alt+f"}, root) || !Keys({"c"}, root) ||
      !WaitFor(seconds(60), [&] { return WindowActive(kTargetTitle, root); })) {
    failures.push_back("the key c in the File menu (Alt+F) did not open " + std::string(kTargetTitle));
    return false;
  }
  if (!TypeTarget(root, target)) {
    failures.push_back("the target folder typed into " + std::string(kTargetTitle) + " did not show");
    return false;
  }
  return true;
}

// The number of entries in the folder (half-written copies under hidden names included).
size_t EntriesIn(const fs::path& folder) {
  std::error_code error;
  return static_cast<size_t>(std::distance(fs::directory_iterator(folder, error), fs::directory_iterator()));
}

// A click through the X server on the progress window's pause button, at its place in the
// window wherever the window stands.
bool ClickPauseButton(const fs::path& folder) {
  const std::string place =
      window_program::CommandOutput({"xdotool", "search", "--onlyvisible", "--name", kProgressTitle,
                                     "getwindowgeometry", "--shell"});
  int x = -1, y = -1;
  if (std::sscanf(place.c_str(), "WINDOW=%*d X=%d Y=%d", &x, &y) != 2) return false;
  return RunTool({"xdotool", "mousemove", std::to_string(x + kPauseButton.x), std::to_string(y + kPauseButton.y),
                  "click", "1"},
                 folder);
}

// Paused through the X server while the frozen target disk holds the copy at a write, the copy
// writes nothing until it is resumed; the progress window with both bars is photographed.
void PauseAndResume(const std::string& screenshot, const fs::path& root, const fs::path& target,
                    window_program::FreezableDisk& disk, std::vector<std::string>& failures) {
  const bool clicked = ClickPauseButton(root);
  disk.Thaw();
  if (!clicked || !WaitFor(kPatience, [&] { return TitleShown(kPausedTitle, root); })) {
    return failures.push_back("the pause button did not pause the copy");
  }
  const size_t paused = EntriesIn(target);
  std::this_thread::sleep_for(seconds(2));
  if (EntriesIn(target) != paused || !TitleShown(kPausedTitle, root)) {
    failures.push_back("the paused copy went on writing into the target");
  }
  if (paused >= kPhotos) failures.push_back("the copy had ended before it was paused");
  Photograph(editor_screen::Sibling(screenshot, "browser_copy_paused.png"), failures);
  if (!ClickPauseButton(root) || !WaitFor(kPatience, [&] { return !TitleShown(kPausedTitle, root); })) {
    failures.push_back("the pause button did not resume the copy");
  }
}

void Steps(const std::string& screenshot, const fs::path& root, const fs::path& card,
           std::vector<std::string>& failures) {
  window_program::FreezableDisk disk(root / "disk");
  if (!disk.Ready()) return failures.push_back("no ext4 image could be mounted as the target disk");
  const fs::path target = root / "disk" / "photos";
  if (!MakePhotos(target, "80x60", kTakenEvery)) return failures.push_back("ImageMagick did not make the older photos");
  if (!StartCopy(root, target, failures)) return;
  const std::string question = "^" + std::string(kQuestionTitle) + "$";
  if (!WaitFor(kPatience, [&] { return TitleShown(question, root); })) {
    return failures.push_back("the copy asked nothing on the taken name " + PhotoName(0));
  }
  if (!WaitFor(kPatience, [&] { return WindowActive(kQuestionTitle, root); })) {
    return failures.push_back("the question on the taken name did not take the keyboard");
  }
  Photograph(screenshot, failures);
  // Once answered the copy stands still at its first write on the frozen disk.
  if (!disk.Freeze()) return failures.push_back("the target disk could not be frozen");
  if (!Keys({"alt+a"}, root) || !WaitFor(kPatience, [&] { return !TitleShown(question, root); })) {
    return failures.push_back("Replace all (Alt+A) did not answer the question");
  }
  PauseAndResume(screenshot, root, target, disk, failures);
  if (!WaitFor(kPatience, [&] { return !TitleShown(kProgressTitle, root); })) {
    return failures.push_back("the copy did not end");
  }
  if (TitleShown(question, root)) failures.push_back("the copy asked again after Replace all");
  const std::string differences = Differences(card, target);
  if (!differences.empty()) failures.push_back("rsync finds the target differs from the card:\n" + differences);
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-browser-copy");
  if (root.empty()) return {"no scratch folder"};
  const fs::path card = root / "card";
  if (!MakePhotos(card, "160x120", 1)) return {"ImageMagick did not make the photos"};
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", card.string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) { Steps(screenshot, root, card, failures); }, "browser_copy_window");
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("browser_copy_window", Session(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_copy_window", Main); }
