// SPDX-License-Identifier: GPL-3.0-or-later
// The batch assignment from the browser of the main program on a real desktop: "klu /b" on a
// folder of three photos made at test time with their dates taken. Through the X server a click
// and Ctrl+A select the photos and Ctrl+K opens Assign information (photographed); the title is
// ticked and typed, four stars and the first colour label picked, a keyword made on the keyword
// page and put into the list to add, the date page shifts the time by an hour, and OK writes
// the photos: exiftool reads the title, the rating, the label, the keyword and the shifted
// dates from every one of them. The program runs with user folders of its own.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::Photograph;
const auto Tag = editor_screen::ExifTag;
using std::chrono::seconds;
using editor_screen::ClickAnswered;
using editor_screen::Keys;
using editor_screen::KeysEachAnswered;
using editor_screen::RunTool;
using editor_screen::TypeEachAnswered;
using window_program::Child;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kDialogTitle[] = "Assign information";
constexpr int kPhotos = 3;
constexpr auto kPatience = seconds(120);
// The browser's second thumbnail cell in the Manager on the 1280 x 1024 screen.
constexpr RECT kCell{433, 180, 573, 270};
// On the dialog's text page as the window manager places it: the rating's fifth cell (four
// stars) and the colour label's first named square.
constexpr POINT kFourStars{204, 358};
constexpr POINT kFirstLabel{162, 381};
// On the keyword page: the keyword tree's fifth row, below the four entries of a new store,
// where a keyword made at the top level lands.
constexpr POINT kNewKeyword{70, 233};
constexpr POINT kCellMiddle{(kCell.left + kCell.right) / 2, (kCell.top + kCell.bottom) / 2};

bool Shown(const std::string& title) {
  return !window_program::CommandOutput({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}).empty();
}

fs::path PhotoPath(const fs::path& photos, int i) { return photos / ("IMG_" + std::to_string(100 + i) + ".jpg"); }

bool MakePhotos(const fs::path& photos) {
  fs::create_directories(photos);
  for (int i = 0; i < kPhotos; ++i) {
    const std::string path = PhotoPath(photos, i).string();
    if (!RunTool({"convert", "-size", "320x240", "plasma:", path}, photos) ||
        !RunTool({"exiftool", "-q", "-overwrite_original", "-AllDates=2024:05:03 10:0" + std::to_string(i) + ":00", path},
                 photos)) {
      return false;
    }
  }
  return true;
}

void Steps(const std::string& screenshot, const fs::path& root, const fs::path& photos,
           std::vector<std::string>& failures) {
  const std::string shot = (root / "step.png").string();
  if (!screen_area::Stands(shot, kCell, kPatience, [](const QImage& cell) { return screen_area::Colours(cell) > 100; })) {
    return failures.push_back("the browser did not show the photos' thumbnails");
  }
  // Every key and click waits for the screen's answer to the one before.
  if (!ClickAnswered(kCellMiddle, 1, root) || !KeysEachAnswered({"ctrl+a"}, root)) {
    return failures.push_back("a click and Ctrl+A did not select the photos");
  }
  if (!Keys({"ctrl+k"}, root) || !WaitFor(seconds(60), [&] { return editor_screen::WindowActive(kDialogTitle, root); })) {
    return failures.push_back("Ctrl+K did not open " + std::string(kDialogTitle));
  }
  screen_area::Stands(shot, RECT{0, 0, 1280, 1024}, seconds(10), [](const QImage&) { return true; });
  // The text page: the title ticked and typed, the rating ticked and four stars picked, the
  // colour label ticked and its first label picked.
  if (!KeysEachAnswered({"alt+t", "Tab"}, root) || !TypeEachAnswered("Harbour at dusk", root) ||
      !KeysEachAnswered({"alt+r", "alt+b"}, root) || !ClickAnswered(kFourStars, 1, root) ||
      !ClickAnswered(kFirstLabel, 1, root)) {
    return failures.push_back("the text page did not answer its keys and clicks");
  }
  Photograph(screenshot, failures);
  // The keyword page: a new keyword made in the tree and put into the list to add by a double
  // click on it.
  if (!KeysEachAnswered({"ctrl+Tab", "alt+n"}, root) || !TypeEachAnswered("harbour", root) ||
      !KeysEachAnswered({"alt+c"}, root)) {
    return failures.push_back("the keyword page did not answer the keys that make the keyword");
  }
  const bool added = editor_screen::Answered(
      [&] {
        return RunTool({"xdotool", "mousemove", std::to_string(kNewKeyword.x), std::to_string(kNewKeyword.y), "click",
                        "--repeat", "2", "1"},
                       root);
      },
      root);
  if (!added) return failures.push_back("the double click on the new keyword was not answered");
  Photograph(fs::path(screenshot).replace_filename("browser_assign_keywords.png").string(), failures);
  // The date page (the third tab): the time shifted by an hour.
  if (!KeysEachAnswered({"ctrl+Tab", "alt+t", "Tab", "1"}, root)) {
    return failures.push_back("the date page did not answer its keys");
  }
  Photograph(fs::path(screenshot).replace_filename("browser_assign_dates.png").string(), failures);
  if (!Keys({"Return"}, root) || !WaitFor(kPatience, [] { return !Shown(kDialogTitle); })) {
    return failures.push_back("OK did not end the assignment");
  }
  for (int i = 0; i < kPhotos; ++i) {
    const fs::path photo = PhotoPath(photos, i);
    const std::string name = photo.filename().string();
    const std::string shifted = "2024:05:03 11:0" + std::to_string(i) + ":00";
    if (Tag(photo, "XMP-dc:Title") != "Harbour at dusk") failures.push_back(name + ": title " + Tag(photo, "XMP-dc:Title"));
    if (Tag(photo, "XMP-xmp:Rating") != "4") failures.push_back(name + ": rating " + Tag(photo, "XMP-xmp:Rating"));
    if (Tag(photo, "XMP-xmp:Label") != "Red") failures.push_back(name + ": label " + Tag(photo, "XMP-xmp:Label"));
    if (Tag(photo, "XMP-dc:Subject") != "harbour") failures.push_back(name + ": keywords " + Tag(photo, "XMP-dc:Subject"));
    for (const char* tag : {"DateTimeOriginal", "CreateDate"}) {
      if (Tag(photo, tag) != shifted) failures.push_back(name + ": " + tag + " " + Tag(photo, tag));
    }
    if (Tag(photo, "ModifyDate") != "2024:05:03 10:0" + std::to_string(i) + ":00") {
      failures.push_back(name + ": the modification date moved");
    }
  }
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-browser-assign");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "shoot";
  if (!MakePhotos(photos)) return {"ImageMagick and exiftool did not make the photos"};
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", photos.string()}, kTitle, kPatience, [] { return Shown(kTitle); },
      [&](std::vector<std::string>& failures) { Steps(screenshot, root, photos, failures); }, "browser_assign_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("browser_assign_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_assign_window", Main); }
