// SPDX-License-Identifier: GPL-3.0-or-later
// The import inside the main program on a real desktop: "klu /a:<card>" starts in acquire mode
// on a card folder whose photos lie below DCIM, made at test time by ImageMagick and dated by
// exiftool. Once the browser has opened its start folder, the import dialog shows with the
// card's photos (photographed); Alt+T through the X server transfers them into the pictures
// folder and closes the dialog.
// Every copy is compared byte for byte with its original (cmp) and keeps the photo's date
// (exiftool), and the browser, which showed the empty pictures folder, then shows the folder
// the photos went to, thumbnails and all (photographed). Exits 0 only when every check passes.
#include <QImage>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "klu/tests/child_program.h"
#include "klu/tests/editor_screen.h"
#include "klu/tests/folder_entries.h"
#include "klu/tests/klu_desktop_session.h"
#include "klu/tests/screen_area.h"
#include "platform/ui/tests/screenshot_program.h"

namespace {

namespace fs = std::filesystem;
using editor_screen::Keys;
using editor_screen::RunTool;
using editor_screen::WindowActive;
using editor_screen::WindowShown;
using std::chrono::seconds;
using window_program::Child;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kImportTitle[] = "Import Photos";
constexpr char kPhotoDate[] = "2024:06:01 09:30:00";
constexpr auto kPatience = seconds(120);
// The browser's second thumbnail cell in the Manager on the 1280 x 1024 screen.
constexpr RECT kCell{433, 180, 573, 270};
constexpr RECT kScreen{0, 0, 1280, 1024};
constexpr const char* kPhotos[] = {"IMG_0001.JPG", "IMG_0002.JPG", "IMG_0003.JPG"};

bool MakeCard(const fs::path& card) {
  const fs::path photos = card / "DCIM" / "100KELVO";
  fs::create_directories(photos);
  fs::create_directories(card / "MISC");
  for (const char* name : kPhotos) {
    const std::string path = (photos / name).string();
    if (Child({"convert", "-size", "320x240", "plasma:", path}, {.folder = card}).ExitCodeWithin(kPatience) != 0 ||
        Child({"exiftool", "-q", "-overwrite_original", std::string("-DateTimeOriginal=") + kPhotoDate, path},
              {.folder = card})
                .ExitCodeWithin(kPatience) != 0) {
      return false;
    }
  }
  return true;
}

// Each photo of the card has a whole copy below the home folder that keeps its date.
void CheckCopies(const fs::path& card, const fs::path& home, std::vector<std::string>& failures) {
  for (const char* name : kPhotos) {
    const fs::path original = card / "DCIM" / "100KELVO" / name, copy = folder_entries::FindBelow(home, name);
    if (copy.empty()) {
      failures.push_back(std::string(name) + " was not imported");
    } else if (!RunTool({"cmp", original.string(), copy.string()}, card)) {
      failures.push_back(copy.string() + " differs from its original");
    } else if (editor_screen::ExifTag(copy, "DateTimeOriginal") != kPhotoDate) {
      failures.push_back(copy.string() + " lost the photo's date");
    }
  }
}

void Import(const std::string& screenshot, const fs::path& root, const fs::path& card,
            std::vector<std::string>& failures) {
  if (!WaitFor(kPatience, [&] { return WindowActive(kImportTitle, root); })) {
    return failures.push_back("the start on the card did not open the import dialog");
  }
  const std::string shot = (root / "step.png").string();
  screen_area::Stands(shot, kScreen, seconds(10), [](const QImage&) { return true; });
  editor_screen::Photograph(screenshot, failures);
  Keys({"alt+t"}, root);
  if (!WaitFor(kPatience, [&] { return !WindowShown(kImportTitle, root); })) {
    Keys({"Escape"}, root);
    return failures.push_back("Alt+T did not transfer the photos and close the dialog");
  }
  const fs::path home = root / "home";
  CheckCopies(card, home, failures);
  const fs::path folder = folder_entries::FindBelow(home, kPhotos[0]).parent_path();
  if (folder.empty()) return;
  // The browser's folder before the import held no photos; the imported folder shows their
  // thumbnails.
  if (!screen_area::Stands(shot, kCell, kPatience,
                           [](const QImage& cell) { return screen_area::Colours(cell) > 1000; })) {
    failures.push_back("the browser did not show the thumbnails of the imported folder");
  }
  screen_area::Stands(shot, kScreen, seconds(10), [](const QImage&) { return true; });
  editor_screen::Photograph(fs::path(screenshot).replace_filename("import_start_browser.png").string(), failures);
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-import-start");
  if (root.empty()) return {"no scratch folder"};
  const fs::path card = root / "card";
  if (!MakeCard(card)) return {"ImageMagick and exiftool did not make the card's photos"};
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/a:" + card.string()}, kTitle, kPatience,
      [&] { return WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) { Import(screenshot, root, card, failures); }, "import_start_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("import_start_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "import_start_window", Main); }
