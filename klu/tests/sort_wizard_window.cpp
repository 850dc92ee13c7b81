// SPDX-License-Identifier: GPL-3.0-or-later
// The sort wizard run from the main program's browser on a real desktop: "klu /b" on a folder
// tree of four small photos whose capture dates exiftool wrote. Through the X server a click on
// the first thumbnail and Ctrl+O open the wizard; on the location page Alt+M chooses the year /
// month / day structure and the target folder is typed into its combo (photographed, with the
// browse and token buttons' pictures; the browse button's blue folder is found on the screen);
// Next leaves it; on the file-type page Alt+L lifts the minimum size the photos lie below; Next
// scans the tree and the folder page shows it (photographed); Finish copies, Return answers the
// closing message. The copies are compared with diff -r against exiftool's own date sort of the
// same tree. The program runs with user folders of its own.
#include <QImage>

#include <chrono>
#include <filesystem>
#include <string>
#include <utility>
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
using editor_screen::KeysEachAnswered;
using editor_screen::Photograph;
using editor_screen::RunTool;
using editor_screen::Sibling;
using editor_screen::WindowActive;
using editor_screen::WindowShown;
using window_program::WaitFor;
using wizard_screen::kPatience;
using wizard_screen::Pause;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
constexpr char kWizardTitle[] = "Sorting Photos";

// The photos below the source folder with their capture times: two on one day, one in a
// sub-folder and one two folders down, a day of the year before.
const std::vector<std::pair<std::string, std::string>> kPhotos = {
    {"IMG_0001.JPG", "2010:07:14 10:00:00"},
    {"IMG_0002.JPG", "2010:07:14 23:59:59"},
    {"trip/IMG_0003.JPG", "2011:01:02 08:00:00"},
    {"trip/day two/IMG_0004.JPG", "2009:12:31 12:00:00"}};

// Small photos (far below the file-type page's default minimum of 100 kB), each of its own
// colour so that no two have the same contents.
bool MakePhotos(const fs::path& source) {
  const char* colours[] = {"red", "green", "blue", "orange"};
  for (size_t k = 0; k < kPhotos.size(); ++k) {
    const fs::path photo = source / kPhotos[k].first;
    fs::create_directories(photo.parent_path());
    if (!RunTool({"convert", "-size", "160x120", std::string("gradient:white-") + colours[k], photo.string()}, source) ||
        !RunTool({"exiftool", "-q", "-overwrite_original", "-DateTimeOriginal=" + kPhotos[k].second, photo.string()},
                 source)) {
      return false;
    }
  }
  return true;
}

size_t FilesBelow(const fs::path& folder) {
  std::error_code error;
  size_t count = 0;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    count += it->is_regular_file() ? 1 : 0;
  }
  return count;
}

// The pixels of the browse button's blue folder: nothing else on the location page is blue.
int BluePixels(const QImage& area) {
  int count = 0;
  for (int y = 0; y < area.height(); ++y) {
    for (int x = 0; x < area.width(); ++x) {
      const QRgb pixel = area.pixel(x, y);
      count += qBlue(pixel) >= 0x90 && qRed(pixel) < 0x60 ? 1 : 0;
    }
  }
  return count;
}

// The wizard's Next (or Finish) button clicked, once the screen has answered the click.
bool Next(const fs::path& root) {
  return editor_screen::Answered([&] { return wizard_screen::ClickNext(root); }, root);
}

struct Run {
  const fs::path& root;
  std::string screenshot;
  std::vector<std::string>& failures;
  bool Fail(const std::string& what) {
    failures.push_back(what);
    return false;
  }
};

bool OpenWizard(Run& run) {
  const std::string shot = (run.root / "step.png").string();
  if (!screen_area::Stands(shot, wizard_screen::kCell, kPatience,
                           [](const QImage& cell) { return screen_area::Colours(cell) > 10; })) {
    return run.Fail("the browser did not show the photos' thumbnails");
  }
  if (!editor_screen::ClickAnswered(wizard_screen::kCellMiddle, 1, run.root) || !Keys({"ctrl+o"}, run.root) ||
      !WaitFor(kPatience, [&] { return WindowActive(kWizardTitle, run.root); })) {
    return run.Fail("Ctrl+O did not open the sort wizard");
  }
  Pause(1500);
  return true;
}

// The year / month / day structure (Alt+M), then two Shift+Tabs past the browse button to the
// target combo, whose text is replaced by the target folder.
bool ChooseLocation(Run& run, const fs::path& target) {
  if (!KeysEachAnswered({"alt+m"}, run.root) || !Keys({"shift+Tab", "shift+Tab", "ctrl+a"}, run.root) ||
      !RunTool({"xdotool", "type", "--delay", "10", target.string()}, run.root)) {
    return run.Fail("xdotool did not choose the structure and type the target");
  }
  Pause(1000);
  Photograph(Sibling(run.screenshot, "sort_wizard_location.png"), run.failures);
  // On a loaded machine the page may still be drawing: the picture is waited for.
  if (!WaitFor(kPatience, [&] {
        return BluePixels(screen_area::Now((run.root / "step.png").string(), wizard_screen::ActiveWindowRect())) >= 10;
      })) {
    run.Fail("the browse button shows no picture");
  }
  return Next(run.root) || run.Fail("Next did not leave the location page");
}

// The photos found anywhere below the program's folders but their source: where a copy went
// that did not reach the target.
std::string CopiesOutside(const fs::path& root, const fs::path& source) {
  std::error_code error;
  std::string found;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    if (it->path() == source) it.disable_recursion_pending();
    if (it->is_regular_file() && it->path().extension() == ".JPG") found += " " + it->path().string();
  }
  return found.empty() ? " none" : found;
}

bool SortThroughPages(Run& run, const fs::path& target) {
  if (!KeysEachAnswered({"alt+l"}, run.root)) return run.Fail("Alt+L did not lift the minimum size");
  // Next scans the tree; the folder page stands once it shows it.
  if (!Next(run.root)) return run.Fail("Next did not leave the file-type page");
  Photograph(run.screenshot, run.failures);
  if (!wizard_screen::ClickNext(run.root)) return run.Fail("xdotool did not click Finish");
  if (!WaitFor(kPatience, [&] { return FilesBelow(target) == kPhotos.size(); })) {
    return run.Fail("Finish did not copy the " + std::to_string(kPhotos.size()) + " photos, copied " +
                    std::to_string(FilesBelow(target)) + "; photos outside the source:" +
                    CopiesOutside(run.root, run.root / "photos"));
  }
  // The closing message over the wizard, answered; then the wizard is gone.
  if (!WaitFor(kPatience, [&] { return !WindowActive(kWizardTitle, run.root); }) || !Keys({"Return"}, run.root) ||
      !WaitFor(kPatience, [&] { return !WindowShown(kWizardTitle, run.root); })) {
    return run.Fail("the closing message did not end the wizard");
  }
  return true;
}

void CheckAgainstExiftool(const fs::path& source, const fs::path& target, const fs::path& oracle,
                          std::vector<std::string>& failures) {
  if (!RunTool({"exiftool", "-q", "-o", ".", "-Directory<DateTimeOriginal", "-d", oracle.string() + "/%Y/%m/%Y-%m-%d",
                "-r", source.string()},
               source)) {
    return failures.push_back("exiftool did not sort the photos");
  }
  const std::vector<std::string> diff{"diff", "-r", oracle.string(), target.string()};
  if (FilesBelow(oracle) != kPhotos.size() || !RunTool(diff, source)) {
    failures.push_back("the sorted copies differ from exiftool's sort: " + window_program::CommandOutput(diff));
  }
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-sort-wizard");
  if (root.empty()) return {"no scratch folder"};
  const fs::path source = root / "photos", target = root / "sorted", oracle = root / "oracle";
  if (!MakePhotos(source)) return {"ImageMagick or exiftool did not make the photos"};
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", source.string()}, kTitle, kPatience,
      [&] { return WindowShown(kTitle, root); },
      [&](std::vector<std::string>& failures) {
        Run run{root, screenshot, failures};
        if (OpenWizard(run) && ChooseLocation(run, target) && SortThroughPages(run, target)) {
          CheckAgainstExiftool(source, target, oracle, failures);
        }
      },
      "sort_wizard_window");
}

int Main(const std::string& screenshot) { return window_program::ReportFailures("sort_wizard_window", Session(screenshot)); }

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "sort_wizard_window", Main); }
