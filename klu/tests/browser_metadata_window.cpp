// SPDX-License-Identifier: GPL-3.0-or-later
// Find and replace and the statistics from the browser of the main program on a real desktop:
// "klu /b" on a folder of four photos made at test time, titled and tagged with a camera model
// by exiftool. Through the X server a click and Ctrl+A select the photos, Ctrl+Shift+K opens find
// and replace (photographed with its texts typed), which replaces "red" by "blue" in the titles
// of all the photos; exiftool then reads the new titles from the files. A right click on the
// selection opens the context menu, whose Statistics opens the statistics of the photos; the
// field becomes the camera model and the graph the pie, photographed (the pie's first two
// slices in their colours are looked for on the screen), and Escape closes it.
#include <QImage>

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
#include "platform/ui/user.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::Photograph;
using std::chrono::seconds;
using editor_screen::ActiveTitleStarts;
using editor_screen::ClickAnswered;
using editor_screen::Keys;
using editor_screen::KeysEachAnswered;
using editor_screen::RunTool;
using editor_screen::TypeEachAnswered;
using editor_screen::WindowActive;
using window_program::Child;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kStatisticsTitle[] = "Statistics";
constexpr auto kPatience = seconds(120);
// The browser's second thumbnail cell in the Manager on the 1280 x 1024 screen.
constexpr RECT kCell{433, 180, 573, 270};
constexpr POINT kCellMiddle{(kCell.left + kCell.right) / 2, (kCell.top + kCell.bottom) / 2};
struct Photo {
  const char* name;
  const char* title;
  const char* model;
};
constexpr Photo kPhotos[] = {{"IMG_1000.jpg", "red barn", "Alpha"},
                             {"IMG_1001.jpg", "old red car", "Alpha"},
                             {"IMG_1002.jpg", "Red door", "Alpha"},
                             {"IMG_1003.jpg", "reddish sky", "Beta"}};
constexpr const char* kExpectedTitles[] = {"blue barn", "old blue car", "blue door", "bluedish sky"};

// Whether the window that has the keyboard has a title starting with the text.
bool MakePhotos(const fs::path& photos) {
  fs::create_directories(photos);
  for (const Photo& photo : kPhotos) {
    const std::string path = (photos / photo.name).string();
    if (Child({"convert", "-size", "320x240", "plasma:", path}, {.folder = photos}).ExitCodeWithin(kPatience) != 0 ||
        Child({"exiftool", "-q", "-overwrite_original", std::string("-XMP-dc:Title=") + photo.title,
               std::string("-Model=") + photo.model, "-Make=Kelvo", path},
              {.folder = photos})
                .ExitCodeWithin(kPatience) != 0) {
      return false;
    }
  }
  return true;
}

// The number of pixels of nearly the colour in the picture.
int PixelsOf(const QImage& image, QRgb colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      count += std::abs(qRed(p) - qRed(colour)) < 16 && std::abs(qGreen(p) - qGreen(colour)) < 16 &&
               std::abs(qBlue(p) - qBlue(colour)) < 16;
    }
  }
  return count;
}

void FindAndReplace(const std::string& screenshot, const fs::path& root, const fs::path& photos,
                    std::vector<std::string>& failures) {
  if (!Keys({"ctrl+shift+k"}, root) ||
      !WaitFor(seconds(30), [&] { return ActiveTitleStarts("Find and Replace", root); })) {
    return failures.push_back("Ctrl+Shift+K did not open find and replace");
  }
  // Alt+F and Alt+W reach the two texts by their labels, each key once the one before was
  // answered; Alt+I replaces in all the photos.
  if (!KeysEachAnswered({"alt+f"}, root) || !TypeEachAnswered("red", root) || !KeysEachAnswered({"alt+w"}, root) ||
      !TypeEachAnswered("blue", root)) {
    Keys({"Escape"}, root);
    return failures.push_back("find and replace did not answer the keys of its texts");
  }
  const std::string shot = (root / "step.png").string();
  screen_area::Stands(shot, RECT{0, 0, 1280, 1024}, seconds(10), [](const QImage&) { return true; });
  Photograph(fs::path(screenshot).replace_filename("browser_find_replace.png").string(), failures);
  Keys({"alt+i"}, root);
  if (!WaitFor(kPatience, [&] { return !ActiveTitleStarts("Find and Replace", root); })) {
    Keys({"Escape"}, root);
    return failures.push_back("replace in all files did not close the dialog");
  }
  for (size_t i = 0; i < std::size(kPhotos); ++i) {
    const std::string title = editor_screen::ExifTag(photos / kPhotos[i].name, "XMP-dc:Title");
    if (title != kExpectedTitles[i]) {
      failures.push_back(std::string(kPhotos[i].name) + " is titled \"" + title + "\", not \"" + kExpectedTitles[i] + "\"");
    }
  }
}

void Statistics(const std::string& screenshot, const fs::path& root, std::vector<std::string>& failures) {
  const bool opened = [&] {
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (editor_screen::OpensContextMenu(kCellMiddle, (root / "menu.png").string(), root) && Keys({"a"}, root) &&
          WaitFor(seconds(30), [&] { return WindowActive(kStatisticsTitle, root); })) {
        return true;
      }
      Keys({"Escape", "Escape"}, root);
    }
    return false;
  }();
  if (!opened) return failures.push_back("the context menu's Statistics did not open the statistics");
  // Alt+F, End and Up twice choose the camera model (the third field from the end); Alt+G, Home
  // and Down the pie after the bars.
  if (!KeysEachAnswered({"alt+f", "End", "Up", "Up", "alt+g", "Home", "Down"}, root)) {
    Keys({"Escape"}, root);
    return failures.push_back("the statistics did not answer the keys of the field and the graph");
  }
  const std::string shot = (root / "step.png").string();
  screen_area::Stands(shot, RECT{0, 0, 1280, 1024}, seconds(10), [](const QImage&) { return true; });
  Photograph(screenshot, failures);
  const QImage screen = screen_area::Of(screenshot, RECT{0, 0, 1280, 1024});
  // Three of four photos are of the first model (the red slice), one of the second (green).
  const int red = PixelsOf(screen, qRgb(255, 0, 0)), green = PixelsOf(screen, qRgb(0, 255, 0));
  std::fprintf(stderr, "browser_metadata_window: pie pixels red %d, green %d\n", red, green);
  if (red < 2000 || green < 600 || red < 2 * green) failures.push_back("the pie's slices are not on the screen");
  Keys({"Escape"}, root);
  if (!WaitFor(seconds(30), [&] { return !editor_screen::WindowShown(kStatisticsTitle, root); })) {
    failures.push_back("Escape did not close the statistics");
  }
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-browser-metadata");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "shoot";
  if (!MakePhotos(photos)) return {"ImageMagick and exiftool did not make the photos"};
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", photos.string()}, kTitle, kPatience,
      [&] { return editor_screen::WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        const std::string shot = (root / "step.png").string();
        if (!screen_area::Stands(shot, kCell, kPatience,
                                 [](const QImage& cell) { return screen_area::Colours(cell) > 1000; })) {
          failures.push_back("the browser did not show the photos' thumbnails");
          return;
        }
        if (!ClickAnswered(kCellMiddle, 1, root) || !KeysEachAnswered({"ctrl+a"}, root)) {
          failures.push_back("a click and Ctrl+A did not select the photos");
          return;
        }
        FindAndReplace(screenshot, root, photos, failures);
        Statistics(screenshot, root, failures);
      },
      "browser_metadata_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("browser_metadata_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_metadata_window", Main); }
