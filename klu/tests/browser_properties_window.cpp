// SPDX-License-Identifier: GPL-3.0-or-later
// The image properties of two photos from the browser of the main program on a real desktop:
// "klu /b" on a folder of two photos made at test time. Through the X server a click and Ctrl+A
// select both, and a double click with Shift held (which keeps the selection from the first) on
// the second photo's rating mark opens the image properties on their text page (photographed, with the
// strip of the two photos). The title of each is typed in turn, OK going on to the next photo
// and closing after the last; exiftool then reads each title from its file. Every key and click
// waits for the screen's answer to the one before.
#include <QImage>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/program_folder.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/host_qt.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::Photograph;
using std::chrono::seconds;
using editor_screen::ActiveTitleStarts;
using editor_screen::ClickAnswered;
using editor_screen::KeysEachAnswered;
using editor_screen::RunTool;
using editor_screen::TypeEachAnswered;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kPropertiesTitle[] = "Image Properties";
constexpr auto kPatience = seconds(120);
// The browser's first thumbnail cell in the Manager on the 1280 x 1024 screen, and the rating
// mark in the lower right corner of the second one's picture.
constexpr RECT kCell{270, 180, 410, 270};
constexpr POINT kCellMiddle{(kCell.left + kCell.right) / 2, (kCell.top + kCell.bottom) / 2};
constexpr POINT kRatingMark{587, 286};
// The text page's title field in the properties as the window manager places them.
constexpr POINT kTitleField{660, 481};
constexpr const char* kPhotos[] = {"IMG_200.jpg", "IMG_201.jpg"};
constexpr const char* kTitles[] = {"Quay at noon", "Quay at night"};

bool MakePhotos(const fs::path& photos) {
  fs::create_directories(photos);
  for (const char* name : kPhotos) {
    if (!RunTool({"convert", "-size", "320x240", "plasma:", (photos / name).string()}, photos)) return false;
  }
  return true;
}

// The double click with Shift held on the rating mark, once the screen has answered it.
bool OpenProperties(const fs::path& root) {
  return editor_screen::Answered(
      [&] {
        return RunTool({"xdotool", "mousemove", std::to_string(kRatingMark.x), std::to_string(kRatingMark.y), "keydown",
                        "shift", "click", "--repeat", "2", "1", "keyup", "shift"},
                       root);
      },
      root);
}

void Steps(const std::string& screenshot, const fs::path& root, const fs::path& photos,
           std::vector<std::string>& failures) {
  const std::string shot = (root / "step.png").string();
  if (!screen_area::Stands(shot, kCell, kPatience, [](const QImage& cell) { return screen_area::Colours(cell) > 100; })) {
    return failures.push_back("the browser did not show the photos' thumbnails");
  }
  if (!ClickAnswered(kCellMiddle, 1, root) || !KeysEachAnswered({"ctrl+a"}, root)) {
    return failures.push_back("a click and Ctrl+A did not select the photos");
  }
  // A loaded machine can stretch the two clicks past the double-click time: the double click
  // is sent again while no properties window has come.
  bool opened = false;
  for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
    opened = OpenProperties(root) && WaitFor(seconds(20), [&] { return ActiveTitleStarts(kPropertiesTitle, root); });
  }
  if (!opened) return failures.push_back("a double click on the rating mark did not open the image properties");
  screen_area::Stands(shot, RECT{0, 0, 1280, 1024}, seconds(10), [](const QImage&) { return true; });
  Photograph(screenshot, failures);
  // The text page's title of each photo in turn; OK writes it and shows the next photo, and
  // closes the properties after the last one.
  for (size_t i = 0; i < std::size(kTitles); ++i) {
    if (!ClickAnswered(kTitleField, 1, root) || !TypeEachAnswered(kTitles[i], root)) {
      return failures.push_back("the text page did not answer the keys of the title");
    }
    if (i == 0) Photograph(fs::path(screenshot).replace_filename("browser_properties_typed.png").string(), failures);
    if (!KeysEachAnswered({"Return"}, root)) return failures.push_back("OK was not answered");
  }
  if (!WaitFor(kPatience, [&] { return !editor_screen::WindowShown(kPropertiesTitle, root); })) {
    return failures.push_back("OK on the last photo did not close the image properties");
  }
  for (size_t i = 0; i < std::size(kPhotos); ++i) {
    const std::string title = editor_screen::ExifTag(photos / kPhotos[i], "XMP-dc:Title");
    if (title != kTitles[i]) {
      failures.push_back(std::string(kPhotos[i]) + " is titled \"" + title + "\", not \"" + kTitles[i] + "\"");
    }
  }
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-browser-properties");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "shoot";
  if (!MakePhotos(photos)) return {"ImageMagick did not make the photos"};
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", photos.string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) { Steps(screenshot, root, photos, failures); },
      "browser_properties_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("browser_properties_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_properties_window", Main); }
