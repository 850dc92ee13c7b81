// SPDX-License-Identifier: GPL-3.0-or-later
// A batch run from the browser of the main program on a real desktop: "klu /b" on a folder of
// twenty large photos (ImageMagick's plasma, rolled differently for each), one of them damaged, with a chain stored as
// the filter dialog's last used one by the engine's driver (fit into 1920 by 1920, PNG, into a
// new folder). Through the X server a click and Ctrl+A select the photos, a right click opens
// the context menu, whose Filters sub-menu opens the batch filter dialog (photographed); Alt+A
// applies the chain to all, the question on the damaged photo is answered with Ignore (skip),
// (photographed while it asks), and once the nineteen results stand the dialog, which keeps the
// skipped photo listed, is photographed again and closed. Each result
// equals the driver's result of the same photo byte for byte and ImageMagick's mogrify within a
// small difference; the photos themselves are left as they were. The program runs with user
// folders of its own.
#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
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
using editor_screen::Keys;
using editor_screen::RunTool;
using window_program::Child;
using window_program::WaitFor;

constexpr char kTitle[] = "Kelvo Lumiva 13 x64";
// The caption of the program's questions.
constexpr char kQuestionTitle[] = "Kelvo";
// The progress window of the run.
constexpr char kProgressTitle[] = "Applying filters";
constexpr char kRegistryRoot[] = "Software\\KELVO\\Kelvo Lumiva 13";
constexpr int kPhotos = 20, kDamaged = 7;
// The stored chain, completed by the folder its results go to.
constexpr char kChain[] = "Size PSNoCropWidth=1920 PSNoCropHeight=1920 | Format PFPalette=100 | Path PPFolderR=1 PPFolder=";
constexpr auto kPatience = seconds(120);
// The browser's second thumbnail cell in the Manager on the 1280 x 1024 screen.
constexpr RECT kCell{433, 180, 573, 270};
constexpr POINT kCellMiddle{(kCell.left + kCell.right) / 2, (kCell.top + kCell.bottom) / 2};

std::string PhotoName(int i) { return "IMG_" + std::to_string(1000 + i); }

std::vector<std::string> FileNames(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// How many shown windows carry the whole title.
int WindowsTitled(const std::string& title) {
  const std::string found = window_program::CommandOutput({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
  return static_cast<int>(std::count(found.begin(), found.end(), '\n'));
}

bool FilterDialogShown() {
  return !window_program::CommandOutput({"xdotool", "search", "--onlyvisible", "--name", "^Filters"}).empty();
}

void Click(POINT at, int button) {
  kp::ui::qt_host::FakeMouse(at, button, true);
  kp::ui::qt_host::FakeMouse(at, button, false);
}

// Twenty plasma photos larger than the box, one of them damaged: a JPEG's first bytes only.
bool MakePhotos(const fs::path& photos) {
  fs::create_directories(photos);
  // One plasma, rolled by another offset for each photo: twenty plasmas took minutes on a
  // loaded machine.
  std::vector<std::string> make = {"convert", "-size", "2400x1600", "plasma:", "-write", "mpr:plasma", "+delete"};
  for (int i = 0; i < kPhotos; ++i) {
    make.insert(make.end(), {"(", "mpr:plasma", "-roll", "+" + std::to_string(i * 113) + "+" + std::to_string(i * 71), ")"});
  }
  make.insert(make.end(), {"-quality", "90", "-scene", "1000", "+adjoin", (photos / "IMG_%d.jpg").string()});
  if (Child(make, {.folder = photos}).ExitCodeWithin(kPatience * 2) != 0) return false;
  std::ofstream(photos / (PhotoName(kDamaged) + ".jpg"), std::ios::binary | std::ios::trunc)
      << std::string("\xFF\xD8\xFF\xE0 damaged", 12);
  return FileNames(photos).size() == kPhotos;
}

// The largest and mean difference of two pictures' red, green and blue samples; -1 when they
// differ in size or one cannot be read.
struct Difference {
  int largest = -1;
  double mean = 0;
};
Difference Compare(const fs::path& a, const fs::path& b) {
  const QImage one(QString::fromStdString(a.string())), two(QString::fromStdString(b.string()));
  Difference d;
  if (one.isNull() || one.size() != two.size()) return d;
  d.largest = 0;
  double sum = 0;
  for (int y = 0; y < one.height(); ++y) {
    for (int x = 0; x < one.width(); ++x) {
      const QRgb p = one.pixel(x, y), q = two.pixel(x, y);
      for (const int diff : {std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) {
        d.largest = std::max(d.largest, diff);
        sum += diff;
      }
    }
  }
  d.mean = sum / (3.0 * one.width() * one.height());
  return d;
}

void CheckResults(const fs::path& root, const fs::path& photos, const fs::path& out, std::vector<std::string>& failures) {
  const fs::path driven = root / "driven", magick = root / "magick";
  fs::create_directories(magick);
  std::vector<std::string> drive = {(fs::path(KELVO_TEST_DIR) / "filter_chain_driver").string(), "--chain",
                                    kChain + driven.string()};
  std::vector<std::string> mogrify = {"mogrify", "-path", magick.string(), "-resize", "1920x1920", "-format", "png"};
  std::vector<std::string> expected;
  for (int i = 0; i < kPhotos; ++i) {
    const std::string photo = (photos / (PhotoName(i) + ".jpg")).string();
    drive.push_back(photo);
    if (i == kDamaged) continue;
    mogrify.push_back(photo);
    expected.push_back(PhotoName(i) + ".png");
  }
  // The driver reports the damaged photo as failed: its exit status is not the check.
  Child(drive, {.folder = root}).ExitCodeWithin(kPatience);
  if (!RunTool(mogrify, root)) failures.push_back("mogrify did not make its references");
  if (FileNames(out) != expected) {
    failures.push_back("the new folder holds " + std::to_string(FileNames(out).size()) + " files, not the 19 PNGs");
  }
  int largest = 0;
  double mean = 0;
  for (const std::string& name : expected) {
    if (!fs::exists(out / name)) continue;
    if (Bytes(out / name) != Bytes(driven / name)) failures.push_back(name + " differs from the driver's result");
    const Difference d = Compare(out / name, magick / name);
    if (d.largest < 0) failures.push_back(name + " is not mogrify's size");
    largest = std::max(largest, d.largest);
    mean = std::max(mean, d.mean);
  }
  std::fprintf(stderr, "browser_batch_window: against mogrify, largest difference %d, largest mean %.3f\n", largest,
               mean);
  // The photos' rolled seams are hard edges, where two Lanczos resamplers differ most.
  if (largest > 32 || mean > 1.0) failures.push_back("the results are far from mogrify's");
  if (FileNames(photos).size() != kPhotos) failures.push_back("the photos' folder changed");
}

void Steps(const std::string& screenshot, const fs::path& root, const fs::path& photos, const fs::path& out,
           std::vector<std::string>& failures) {
  const std::string shot = (root / "step.png").string();
  if (!screen_area::Stands(shot, kCell, kPatience, [](const QImage& cell) { return screen_area::Colours(cell) > 1000; })) {
    return failures.push_back("the browser did not show the photos' thumbnails");
  }
  // A click gives the browser the keyboard, Ctrl+A selects every photo; a right click on a
  // selected photo opens the selection's context menu, Filters (i) and Batch filter (b).
  Click(kCellMiddle, 1);
  if (!Keys({"ctrl+a"}, root)) return failures.push_back("xdotool did not press Ctrl+A");
  const bool opened = [&] {
    for (int attempt = 0; attempt < 3; ++attempt) {
      Click(kCellMiddle, 3);
      if (!WaitFor(seconds(10), [&] { return WindowsTitled(kTitle) >= 1; })) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(500));
      Keys({"i"}, root);
      Keys({"b"}, root);
      if (WaitFor(seconds(30), FilterDialogShown)) return true;
      Keys({"Escape", "Escape"}, root);
    }
    return false;
  }();
  if (!opened) return failures.push_back("the context menu's Filters sub-menu did not open the batch filter dialog");
  // The dialog shows the first photo before and after; then Alt+A applies the chain to all.
  screen_area::Stands(shot, RECT{0, 0, 1280, 1024}, seconds(30), [](const QImage&) { return true; });
  Photograph(fs::path(screenshot).replace_filename("browser_batch_dialog.png").string(), failures);
  if (!Keys({"alt+a"}, root)) return failures.push_back("xdotool did not press Alt+A");
  // The question on the damaged photo: Ignore skips the photo.
  if (!WaitFor(kPatience * 2, [] { return WindowsTitled(kQuestionTitle) >= 1; })) {
    failures.push_back("no question came on the damaged photo");
  } else {
    screen_area::Stands(shot, RECT{0, 0, 1280, 1024}, seconds(30), [](const QImage&) { return true; });
    Photograph(fs::path(screenshot).replace_filename("browser_batch_question.png").string(), failures);
    Keys({"alt+i"}, root);
  }
  const size_t written = kPhotos - 1;
  if (!WaitFor(kPatience * 2, [&] {
        return FileNames(out).size() >= written && WindowsTitled(kQuestionTitle) == 0 &&
               WindowsTitled(kProgressTitle) == 0;
      })) {
    failures.push_back("the run did not write its results");
  }
  screen_area::Stands(shot, RECT{0, 0, 1280, 1024}, seconds(30), [](const QImage&) { return true; });
  Photograph(screenshot, failures);
  Keys({"Escape"}, root);
  if (!WaitFor(kPatience, [] { return !FilterDialogShown(); })) failures.push_back("Escape did not close the dialog");
  CheckResults(root, photos, out, failures);
}

std::vector<std::string> Session(const std::string& screenshot) {
  const fs::path root = window_program::TakeOwnUserFolders("kelvo-browser-batch");
  if (root.empty()) return {"no scratch folder"};
  const fs::path photos = root / "shoot", out = root / "developed";
  if (!MakePhotos(photos)) return {"ImageMagick did not make the photos"};
  // The chain waits as the filter dialog's last used one in the program's own settings.
  const std::string chain = kChain + out.string();
  if (!RunTool({(fs::path(KELVO_TEST_DIR) / "filter_chain_driver").string(), "--chain", chain, "--root", kRegistryRoot,
                "--store", "Dialogs\\Filter2\\LastUsed"},
               root)) {
    return {"the driver did not store the chain"};
  }
  return window_program::RunKluOnDesktop(
      root, fs::path(KELVO_BIN_DIR) / "klu", {"/b", photos.string()}, kTitle, kPatience,
      [] { return WindowsTitled(kTitle) >= 1; },
      [&](std::vector<std::string>& failures) { Steps(screenshot, root, photos, out, failures); },
      "browser_batch_window");
}

int Main(const std::string& screenshot) {
  return window_program::ReportFailures("browser_batch_window", Session(screenshot));
}

}  // namespace

int main(int argc, char** argv) { return RunScreenshotProgram(argc, argv, "browser_batch_window", Main); }
